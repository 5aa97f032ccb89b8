#include "Dialogs.h"
#include "Forms.h"

#include "qt/Convert.h"
#include "qt/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// "*.md5" -> "md5": the layouts give the default extension as a pattern. A pattern that stands
// for any extension gives none.
QString SuffixOf(const std::string& defaultExt) {
    QString suffix = ToQString(defaultExt);
    if (suffix.startsWith("*."))
        suffix.remove(0, 2);
    else if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    return suffix.contains('*') ? QString() : suffix;
}

QWidget* MainWindow() {
    return Application && Application->MainForm() ? Application->MainForm()->Widget() : nullptr;
}

// The dialog offers the last chosen file; before any, the initial folder.
void PlaceAt(QFileDialog& dialog, const std::string& fileName, const std::string& initialDir) {
    if (!fileName.empty()) {
        const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(fileName)));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else if (!initialDir.empty()) {
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(initialDir)));
    }
}

// A name typed without an extension gets the default one while the first filter is chosen.
void CompleteNamesForFirstFilter(QFileDialog& dialog, const QStringList& filters,
                                 const QString& suffix) {
    if (suffix.isEmpty() || filters.isEmpty())
        return;
    dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix(suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, first = filters.first(), suffix](const QString& filter) {
                         dialog.setDefaultSuffix(filter == first ? suffix : QString());
                     });
}

} // namespace

bool TSaveDialog::Execute() {
    if (ExecuteSeam)
        return ExecuteSeam(*this);

    QFileDialog dialog(MainWindow(), ToQString(Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     !Options.contains(TOpenOption::ofOverwritePrompt));
    const QStringList filters = ToNameFilters(Filter);
    dialog.setNameFilters(filters);
    CompleteNamesForFirstFilter(dialog, filters, SuffixOf(DefaultExt));
    PlaceAt(dialog, FileName, InitialDir);

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // As the platform's own dialog does, the process stays in the folder the user browsed to.
    QDir::setCurrent(dialog.directory().absolutePath());
    if (!accepted)
        return false;
    FileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}
