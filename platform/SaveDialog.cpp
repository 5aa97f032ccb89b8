// The Save dialog. The chosen path comes back as the file system's bytes.
#include "Dialogs.h"

#include "qt/FileDialogs.h"

namespace {

// Completes a name typed without an extension with the default one while the first filter is
// chosen, however the filter was picked.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, QString suffix)
        : QFileDialog(parent), FSuffix(std::move(suffix)) {}

    void accept() override {
        // The chosen filter may come back whole or as the description the dialog shows.
        const QStringList filters = nameFilters();
        const QString chosen = selectedNameFilter();
        const bool first = !filters.isEmpty() &&
                           (chosen == filters.first() || filters.first().startsWith(chosen + " ("));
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
    if (!MayShowFileDialog())
        return false;

    SaveFileDialog dialog(FileDialogOwner(), SuffixOf(DefaultExt));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     Options.count(TOpenOption::ofOverwritePrompt) == 0);
    PrepareFileDialog(dialog, *this);
    const std::vector<std::string> chosen = RunFileDialog(dialog);
    if (chosen.empty())
        return false;
    FileName = chosen.front();
    return true;
}
