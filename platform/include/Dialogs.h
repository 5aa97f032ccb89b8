// The file dialogs and message dialogs.
#pragma once

#include "Classes.h"

#include <functional>
#include <set>
#include <string>

enum class TOpenOption {
    ofAllowMultiSelect,
    ofDontAddToRecent,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofEnableSizing,
};
using TOpenOptions = std::set<TOpenOption>;

// Settings shared by the Open and Save dialogs. Paths are bytes.
class TFileDialog : public TComponent {
public:
    explicit TFileDialog(TComponent* AOwner) : TComponent(AOwner) {}
    std::string Title;
    // Pairs of description and pattern separated by '|', e.g. "Any Files(*.*)|*.*".
    std::string Filter;
    std::string DefaultExt;
    std::string InitialDir;
    // The chosen path after a run that was accepted; the starting file of the next run.
    std::string FileName;
    TOpenOptions Options{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};

    // Tests put a stand-in for the user here: when set, Execute() calls it instead of showing
    // the dialog, and it fills FileName (and Files) as the user's choice would.
    inline static std::function<bool(TFileDialog& dialog)> ExecuteSeam;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent* AOwner) : TFileDialog(AOwner) {}
    // Runs the dialog modally; true when the user accepted a selection.
    bool Execute();
    // The chosen files, full paths, in the order the dialog returned them.
    TStringList Files;
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TFileDialog(AOwner) {}
    // Runs the dialog modally; true when the user accepted a name (then in FileName).
    bool Execute();
};

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbOK, mbCancel, mbYes, mbNo };
using TMsgDlgButtons = std::set<TMsgDlgBtn>;

// A modal box with Msg, captioned and marked by its type ("Warning" with the warning icon),
// centred on the screen. It offers OK only and returns mrOk.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
