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
    return Application && Application->MainForm() ? QtWidget(Application->MainForm()) : nullptr;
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

// Completes a name typed without an extension with the default one while the first filter is
// chosen, however the filter was picked.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, const QString& title, QString suffix)
        : QFileDialog(parent, title), FSuffix(std::move(suffix)) {}

    void accept() override {
        const QStringList filters = nameFilters();
        const bool first = !filters.isEmpty() && selectedNameFilter() == filters.first();
        setDefaultSuffix(first ? FSuffix : QString());
        QFileDialog::accept();
    }

private:
    QString FSuffix;
};

} // namespace

bool TSaveDialog::Execute() {
    if (ExecuteSeam)
        return ExecuteSeam(*this);

    SaveFileDialog dialog(MainWindow(), ToQString(Title), SuffixOf(DefaultExt));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     !Options.contains(TOpenOption::ofOverwritePrompt));
    const QStringList filters = ToNameFilters(Filter);
    dialog.setNameFilters(filters);
    PlaceAt(dialog, FileName, InitialDir);
    if (!Options.contains(TOpenOption::ofEnableSizing)) {
        dialog.setSizeGripEnabled(false);
        dialog.setFixedSize(dialog.sizeHint());
    }

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // As the platform's own dialog does, the process stays in the folder the user browsed to.
    QDir::setCurrent(dialog.directory().absolutePath());
    if (!accepted)
        return false;
    FileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}
