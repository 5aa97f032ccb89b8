// The main window: the checklist, the gauge, the status cells and the home-made title bar.
#pragma once

#include "BatchQueue.h"
#include "Buttons.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "DigestCore.h"
#include "ExtCtrls.h"
#include "FlatControls.h"
#include "Forms.h"
#include "Hasher.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// "Korvane[V 2.0 Build 0123]": the title strip's text, set before any window exists.
extern const std::string AppTitle;

class TMainForm : public TForm {
public:
    // The form's controls, in the order of its layout.
    TShape* Shape1 = nullptr;
    TImage* Image2 = nullptr;
    TSpeedButton* sbClose = nullptr;
    TSpeedButton* sbMin = nullptr;
    TSpeedButton* sbScroll = nullptr;
    TLabel* titleLb = nullptr;
    TImage* titleImg = nullptr;
    TListView* checkLv = nullptr;
    TFlatSpeedButton* openFsb = nullptr;
    TFlatCheckBox* ontopFcb = nullptr;
    TFlatSpeedButton* saveFsb = nullptr;
    TFlatSpeedButton* aboutFsb = nullptr;
    TFlatGauge* stepFg = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* nOpenFiles = nullptr;
    TMenuItem* nSaveMD5Value = nullptr;
    TMenuItem* nClearAll = nullptr;
    TMenuItem* nClearSelected = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* nExit = nullptr;
    TMenuItem* N2 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TShape* Shape4 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TFlatHint* FlatHint1 = nullptr;
    TFlatSpeedButton* helpFsb = nullptr;
    // Checking digest lists, beside digesting.
    TOpenDialog* CheckDialog = nullptr;
    TMenuItem* nCheckMD5List = nullptr;
    TMenuItem* nCheckClipboard = nullptr;
    TMenuItem* N3 = nullptr;
    // The algorithm new rows are digested in: one of the submenu's radio items.
    TMenuItem* nDigestWith = nullptr;
    TMenuItem* nDigestMD5 = nullptr;
    TMenuItem* nDigestSHA1 = nullptr;
    TMenuItem* nDigestSHA256 = nullptr;
    TMenuItem* nDigestSHA512 = nullptr;
    TMenuItem* nDigestBLAKE2b = nullptr;

    explicit TMainForm(TComponent* Owner);
    ~TMainForm() override;

    void FormCreate(TObject* Sender);
    void titleImgMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void titleImgMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void titleImgMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void titleLbMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void titleLbMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void titleLbMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sbCloseClick(TObject* Sender);
    void sbMinClick(TObject* Sender);
    void sbScrollClick(TObject* Sender);
    void ontopFcbClick(TObject* Sender);
    void openFsbClick(TObject* Sender);
    void saveFsbClick(TObject* Sender);
    void helpFsbClick(TObject* Sender);
    void aboutFsbClick(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);
    void nOpenFilesClick(TObject* Sender);
    void nSaveMD5ValueClick(TObject* Sender);
    void nClearAllClick(TObject* Sender);
    void nClearSelectedClick(TObject* Sender);
    void nExitClick(TObject* Sender);
    void nCheckMD5ListClick(TObject* Sender);
    void nCheckClipboardClick(TObject* Sender);

    void Dispatch(TMessage& Message) override;
    void WMDropFiles(TMessage& Message);
    // Checks the lists that the message carries, together.
    void WMCheckLists(TMessage& Message);
    // One check batch: a row per MD5 line of the list, each file digested and compared.
    void CheckList(const std::string& listPath);
    // One check batch of every list that can be read, in turn: one count and one verdict.
    void CheckLists(const std::vector<std::string>& listPaths);
    // Digests each folder that the message carries, in turn, as a batch of its own.
    void WMDigestFolders(TMessage& Message);
    // One folder batch: every regular file below `root`, in byte order of the path, the rows
    // coming as a walk off the window's thread finds them.
    void DigestFolder(const std::string& root);

    // 0 with the file's digest text in FDigestText, or -1 when the file was not digested.
    int DigestFile(const char* path);
    void SetStayOnTop(TForm* form, bool onTop);

    const char* DigestText() const { return FDigestText; }

    // A row a batch appended, held weakly: a removed row is never touched.
    std::weak_ptr<TListItem> AppendRow(const std::string& caption);
    // For tests: called with the caption before each row a batch appends, to throw there as an
    // allocation would once memory runs out. Empty in the program.
    static std::function<void(const std::string& caption)> AppendRowSeam;
    static bool RowStands(const std::weak_ptr<TListItem>& row);
    // The algorithm of the digest `row` holds; nullopt for a row whose file was not digested.
    // The digest's length tells it but for 128 digits (SHA-512 or BLAKE2b), which is why whoever
    // lands a digest other than MD5 notes the algorithm that made it.
    std::optional<digestcore::Algorithm> RowAlgorithm(const TListItem& row) const;
    void NoteRowAlgorithm(const std::weak_ptr<TListItem>& row, digestcore::Algorithm algorithm);
    // The algorithm checked under "Digest With", which a batch of new rows takes as it starts.
    digestcore::Algorithm DigestAlgorithm() const;
    // Checks the algorithm's item; false, with nothing changed, for one the menu does not offer.
    bool SetDigestAlgorithm(digestcore::Algorithm algorithm);
    // The digest into the row, as its first sub-item; it is the last digest the window took.
    // A row's digest changes only here, so that the digest column's header can follow.
    void LandDigest(const std::weak_ptr<TListItem>& row, const char* digest);
    // The right cell's tooltip, which tells of a check's skipped lines, goes with its verdict.
    void ClearVerdictHint();
    // Runs `batch` to its end, or, inside a running batch, puts it first in line.
    void RunBatch(std::unique_ptr<digestcore::Batch> batch);
    // The batches' readers, for the tests and benchmarks that look at them.
    const digestcore::BatchQueue& Batches() const { return *FBatches; }

private:
    TEventBindings Events();
    void BindControls();
    void CreateBatches();
    void OfferStayOnTop();
    // The result column comes with the first checked row and goes with Clear All; the
    // layout's columns are kept to go back to.
    void ShowCheckColumn();
    void HideCheckColumn();
    std::vector<TListColumn> FLayoutColumns;
    // The digest column's header: "MD5" while every digest is MD5, else the one algorithm the
    // rows share, or "Digest".
    void ShowDigestHeader();
    // The counts of the rows' digests by algorithm follow a row's from `before` to `after`.
    void CountRowDigest(std::optional<digestcore::Algorithm> before,
                        std::optional<digestcore::Algorithm> after);
    // The row is about to be removed, or every row is.
    void ForgetRow(TListItem& row);
    void ForgetRows();
    // The one algorithm of every row's digest (MD5 when none has one), nullopt for several.
    std::optional<digestcore::Algorithm> SavedAlgorithm() const;
    // The saved list's text, for a list in `listFolder` (nullopt: every file named alone).
    std::string ListText(const std::optional<std::string>& listFolder) const;
    // A row's tooltip and description: a checked row's outcome, or a digest the column cuts.
    void RowInfoTip(const TListItem& row, std::string& tip) const;
    static constexpr std::size_t AlgorithmCount =
        static_cast<std::size_t>(digestcore::Algorithm::Blake2b) + 1;
    std::array<std::size_t, AlgorithmCount> FDigestRows{};
    // The rows whose 128 digits are BLAKE2b's rather than SHA-512's, the one length that does
    // not tell. Rows of every other algorithm cost nothing here.
    std::set<std::weak_ptr<TListItem>, std::owner_less<>> FBlake2bRows;

    bool FRolledUp{};
    bool FDragging{};
    int FDragX{};
    int FDragY{};
    char FDigestText[digestcore::DigestTextSize]{};
    std::unique_ptr<digestcore::BatchHost> FBatchHost;
    std::unique_ptr<digestcore::BatchQueue> FBatches;
};

extern TMainForm* MainForm;

// A count as the status cells write it: "3 Files", the word staying plural also for 1.
std::string FilesText(long long count);
// A batch that stopped on an error: "Stopped, 3 Files Not Read".
std::string StoppedText(std::size_t unreached);

// A digest pasted from a download page or a package manager, as lowercase hex, and the
// algorithms it may be in: both SHA-512 and BLAKE2b for 128 digits that no prefix names.
struct TPastedDigest {
    std::string Hex;
    digestcore::Algorithms Kinds;
    bool operator==(const TPastedDigest&) const = default;
};

// The one digest that `text` holds: 32, 40, 56, 64, 96 or 128 hexadecimal digits in either case,
// blanks around them, perhaps after a prefix that names its algorithm ("sha256:", "SHA-256:",
// "md5:", "b2:"), which must agree with the digest's length; nullopt for any other text.
std::optional<TPastedDigest> DigestInText(const std::string& text);

// The executable's folder without its final '/', the root staying "/".
std::string SaveDialogInitialDir(const std::string& exeName);

// The Save dialog's first folder: the executable's folder when the user may write there, else
// the user's home folder.
std::string SaveDialogStartDir(const std::string& exeName);

// Where the package installs the user manual for a program at `exeName`: the folder above the
// program's, then share/doc/korvane/manual.html. Empty when the path has no such folder.
std::string InstalledManual(const std::string& exeName);
