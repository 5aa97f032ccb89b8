/*
 * Builds the main window and routes its messages. The constructor loads the layout with a table of
 * handlers, fills the control pointers by name, then makes the batch queue; later steps
 * dereference those pointers, so that order matters. Dropped names, check lists and folders arrive
 * as messages, which Dispatch hands to their handlers. The free functions at the end supply the
 * Save dialog's first folder and the count text that the status cells share.
 */
#include "FrmMain_Unit1.h"

#include "CheckLists.h"
#include "Folders.h"
#include "Version.h"

// The pieces are joined at compile time, so the version macro has to be a string literal.
const std::string AppTitle = "Korvane[" KORVANE_VERSION_TEXT "]";

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
    LoadLayout("MainForm", Events());
    BindControls();
    CreateBatches();
    // checkLv is null until BindControls has run. The handler holds a bare `this`, so it must not
    // be called once the form is gone.
    checkLv->OnInfoTip = [this](TObject*, TListItem* row, std::string& tip) {
        RowInfoTip(*row, tip);
    };
    FRolledUp = false;
}

// The readers stop before the window they report to goes.
TMainForm::~TMainForm() {
    // Reset by hand, so that the queue ends while FBatchHost and the row records are still alive.
    // Batches() dereferences this pointer and must not be called afterwards.
    FBatches.reset();
}

// The handler names the layout may use.
TEventBindings TMainForm::Events() {
    TEventBindings e;
    // The signature decides the table: a handler here takes the sender alone. The text is the key
    // the layout uses, so renaming a method leaves its key as it is.
    e.Notify = {
        {"FormCreate", Method(this, &TMainForm::FormCreate)},
        {"sbCloseClick", Method(this, &TMainForm::sbCloseClick)},
        {"sbMinClick", Method(this, &TMainForm::sbMinClick)},
        {"sbScrollClick", Method(this, &TMainForm::sbScrollClick)},
        {"ontopFcbClick", Method(this, &TMainForm::ontopFcbClick)},
        {"openFsbClick", Method(this, &TMainForm::openFsbClick)},
        {"saveFsbClick", Method(this, &TMainForm::saveFsbClick)},
        {"helpFsbClick", Method(this, &TMainForm::helpFsbClick)},
        {"aboutFsbClick", Method(this, &TMainForm::aboutFsbClick)},
        {"PopupMenu1Popup", Method(this, &TMainForm::PopupMenu1Popup)},
        {"nOpenFilesClick", Method(this, &TMainForm::nOpenFilesClick)},
        {"nSaveMD5ValueClick", Method(this, &TMainForm::nSaveMD5ValueClick)},
        {"nClearAllClick", Method(this, &TMainForm::nClearAllClick)},
        {"nClearSelectedClick", Method(this, &TMainForm::nClearSelectedClick)},
        {"nExitClick", Method(this, &TMainForm::nExitClick)},
        {"nCheckMD5ListClick", Method(this, &TMainForm::nCheckMD5ListClick)},
        {"nCheckClipboardClick", Method(this, &TMainForm::nCheckClipboardClick)},
    };
    e.Mouse = {
        {"titleImgMouseDown", Method(this, &TMainForm::titleImgMouseDown)},
        {"titleImgMouseUp", Method(this, &TMainForm::titleImgMouseUp)},
        {"titleLbMouseDown", Method(this, &TMainForm::titleLbMouseDown)},
        {"titleLbMouseUp", Method(this, &TMainForm::titleLbMouseUp)},
    };
    // Moves have a table of their own because their handlers get no button.
    e.MouseMove = {
        {"titleImgMouseMove", Method(this, &TMainForm::titleImgMouseMove)},
        {"titleLbMouseMove", Method(this, &TMainForm::titleLbMouseMove)},
    };
    return e;
}

// A control pointer added to the class needs its line here, or it stays null and its first use
// crashes.
void TMainForm::BindControls() {
    Bind(Shape1, "Shape1");
    Bind(Image2, "Image2");
    Bind(sbClose, "sbClose");
    Bind(sbMin, "sbMin");
    Bind(sbScroll, "sbScroll");
    Bind(titleLb, "titleLb");
    Bind(titleImg, "titleImg");
    Bind(checkLv, "checkLv");
    Bind(openFsb, "openFsb");
    Bind(ontopFcb, "ontopFcb");
    Bind(saveFsb, "saveFsb");
    Bind(aboutFsb, "aboutFsb");
    Bind(stepFg, "stepFg");
    Bind(OpenDialog, "OpenDialog");
    Bind(SaveDialog, "SaveDialog");
    Bind(PopupMenu1, "PopupMenu1");
    Bind(nOpenFiles, "nOpenFiles");
    Bind(nSaveMD5Value, "nSaveMD5Value");
    Bind(nClearAll, "nClearAll");
    Bind(nClearSelected, "nClearSelected");
    Bind(N1, "N1");
    Bind(nExit, "nExit");
    Bind(N2, "N2");
    Bind(Shape2, "Shape2");
    Bind(Shape3, "Shape3");
    Bind(Shape4, "Shape4");
    Bind(Label1, "Label1");
    Bind(Label2, "Label2");
    Bind(Label3, "Label3");
    Bind(FlatHint1, "FlatHint1");
    Bind(helpFsb, "helpFsb");
    Bind(CheckDialog, "CheckDialog");
    Bind(nCheckMD5List, "nCheckMD5List");
    Bind(nCheckClipboard, "nCheckClipboard");
    Bind(N3, "N3");
    Bind(nDigestWith, "nDigestWith");
    Bind(nDigestMD5, "nDigestMD5");
    Bind(nDigestSHA1, "nDigestSHA1");
    Bind(nDigestSHA256, "nDigestSHA256");
    Bind(nDigestSHA512, "nDigestSHA512");
    Bind(nDigestBLAKE2b, "nDigestBLAKE2b");
}

void TMainForm::FormCreate(TObject*) {
    titleLb->SetCaption(AppTitle);
    // The set is assigned whole, so it replaces options set earlier instead of adding to them.
    OpenDialog->Options = {TOpenOption::ofAllowMultiSelect, TOpenOption::ofDontAddToRecent};
    SaveDialog->InitialDir = SaveDialogStartDir(Application->ExeName());
    SaveDialog->Options = {TOpenOption::ofOverwritePrompt};
    // From here on a drop reaches the window as WM_DROPFILES, which Dispatch passes to
    // WMDropFiles.
    DragAcceptFiles(Handle(), TRUE);
    OfferStayOnTop();
}

void TMainForm::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_DROPFILES)
        WMDropFiles(Message);
    else if (Message.Msg == WM_CHECKLISTS)
        WMCheckLists(Message);
    else if (Message.Msg == WM_DIGESTFOLDERS)
        WMDigestFolders(Message);
    else
        TForm::Dispatch(Message);
}

// The executable's folder without its final '/', except that the root stays "/".
std::string SaveDialogInitialDir(const std::string& exeName) {
    const auto slash = exeName.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/usr/bin/korvane" gives "/usr/bin". For "/korvane" the slash is at 0 and the cut would be
    // empty, hence the special case.
    return slash == 0 ? std::string("/") : exeName.substr(0, slash);
}

// An installed program lies in a folder such as /usr/bin, where a list saved at once would fail.
std::string SaveDialogStartDir(const std::string& exeName) {
    const std::string folder = SaveDialogInitialDir(exeName);
    // For a name without a slash, the folder tested here is the empty string.
    return DirectoryWritable(folder) ? folder : HomeFolder();
}

std::string FilesText(long long count) {
    return IntToStr(count) + " Files";
}
