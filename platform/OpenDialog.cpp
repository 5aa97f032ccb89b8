// The Open dialog: Qt's own file dialog, the same on every desktop, with the component's
// settings mapped onto it. Paths come back as the file system's bytes.
#include "Dialogs.h"
#include "Forms.h"

#include "qt/Convert.h"
#include "qt/FileDialogs.h"
#include "qt/Handles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QWidget* DialogParent() {
    return Application && Application->MainForm() ? QtWidget(Application->MainForm()) : nullptr;
}

// The last accepted run's first path opens the next run in its folder, that file named;
// before any accepted run the platform chooses.
void SetStartingFile(QFileDialog& dialog, const TFileDialog& settings) {
    if (!settings.FileName.empty()) {
        const QFileInfo start(QFile::decodeName(settings.FileName.c_str()));
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    } else if (!settings.InitialDir.empty()) {
        dialog.setDirectory(QFile::decodeName(settings.InitialDir.c_str()));
    }
}

bool Has(const TOpenOptions& options, TOpenOption option) { return options.count(option) != 0; }

} // namespace

bool TOpenDialog::Execute() {
    if (ExecuteSeam)
        return ExecuteSeam(*this);
    if (Application && Application->Terminated())
        return false;

    QFileDialog dialog(DialogParent(), ToQString(Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(Has(Options, TOpenOption::ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                     : QFileDialog::ExistingFile);
    dialog.setNameFilters(ToNameFilters(Filter));
    SetStartingFile(dialog, *this);
    if (!Has(Options, TOpenOption::ofEnableSizing)) {
        dialog.setSizeGripEnabled(false);
        dialog.setFixedSize(dialog.sizeHint());
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QStringList chosen = dialog.selectedFiles();
    // As the platform's own dialog does, the process stays in the folder the user browsed to
    // (the help file is looked for there).
    QDir::setCurrent(dialog.directory().absolutePath());
    // Qt writes the folders a dialog visited into its own settings file when the dialog goes;
    // the list is emptied first, so that only the folder it ended in is noted there.
    dialog.setHistory({});
    if (!accepted || chosen.isEmpty())
        return false;

    Files.Clear();
    for (const QString& path : chosen)
        Files.Add(QFile::encodeName(path).toStdString());
    FileName = Files[0];
    return true;
}
