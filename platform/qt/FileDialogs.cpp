#include "FileDialogs.h"

#include "Convert.h"
#include "Forms.h"
#include "Handles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace {

QString Decoded(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The last accepted run's first path opens the next run in its folder, that file named; before
// any accepted run the initial folder, if the program gave one, or else the platform's choice.
void PlaceAt(QFileDialog& dialog, const TFileDialog& settings) {
    if (!settings.FileName.empty()) {
        const QFileInfo last(Decoded(settings.FileName));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else if (!settings.InitialDir.empty()) {
        dialog.setDirectory(Decoded(settings.InitialDir));
    }
}

// Sizes the detail view's columns to what they show each time a folder has been read, the name
// column taking whatever room is left; a row wider than the view scrolls rather than being cut.
void FitColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    view->header()->setStretchLastSection(false);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        QHeaderView* header = view->header();
        int used = 0;
        for (int column = 0; column < header->count(); ++column) {
            view->resizeColumnToContents(column);
            used += header->sectionSize(column);
        }
        const int room = view->viewport()->width() - used;
        if (room > 0)
            header->resizeSection(0, header->sectionSize(0) + room);
    });
}

// Room for the details of an ordinary folder at the dialog's font: a name of some forty
// characters beside its size, type and date.
int WidthForDetails(const QFileDialog& dialog) {
    const QFontMetrics fm(dialog.font());
    const int details = fm.horizontalAdvance(QString(40, 'x')) +
                        fm.horizontalAdvance("1023.9 KiB") +
                        fm.horizontalAdvance("Markdown document") +
                        fm.horizontalAdvance("17/12/2026 05:41:52 PM") + 8 * fm.averageCharWidth();
    const int sidebar = dialog.sizeHint().width() / 4;
    return sidebar + details;
}

} // namespace

QStringList ToNameFilters(const std::string& filter) {
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        if (pattern == "*.*")
            pattern = "*";
        filters << parts[i] + " (" + pattern + ")";
    }
    return filters;
}

QString SuffixOf(const std::string& defaultExt) {
    QString suffix = ToQString(defaultExt);
    if (suffix.startsWith("*."))
        suffix.remove(0, 2);
    else if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    return suffix.contains('*') ? QString() : suffix;
}

QWidget* FileDialogOwner() {
    return Application && Application->MainForm() ? QtWidget(Application->MainForm()) : nullptr;
}

bool MayShowFileDialog() {
    return !(Application && Application->Terminated());
}

void PrepareFileDialog(QFileDialog& dialog, const TFileDialog& settings) {
    dialog.setWindowTitle(ToQString(settings.Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The descriptions already name their patterns: Qt would add each pattern once more.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(ToNameFilters(settings.Filter));
    PlaceAt(dialog, settings);
    FitColumns(dialog);
    if (settings.Options.count(TOpenOption::ofEnableSizing) == 0) {
        dialog.setSizeGripEnabled(false);
        const QSize hint = dialog.sizeHint();
        dialog.setFixedSize(std::max(hint.width(), WidthForDetails(dialog)), hint.height());
    }
}

std::vector<std::string> RunFileDialog(QFileDialog& dialog) {
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QStringList chosen = dialog.selectedFiles();
    QDir::setCurrent(dialog.directory().absolutePath());
    // Qt writes the folders a dialog visited into its own settings file when the dialog goes;
    // the list is emptied first, so that only the folder it ended in is noted there.
    dialog.setHistory({});
    std::vector<std::string> paths;
    if (accepted)
        for (const QString& path : chosen)
            paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}
