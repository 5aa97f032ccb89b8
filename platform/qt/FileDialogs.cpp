#include "FileDialogs.h"

#include "Convert.h"
#include "Forms.h"
#include "Handles.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QMimeDatabase>
#include <QSettings>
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

// Sizes the detail view's columns to what they show, the name column taking whatever room is
// left; a row wider than the view scrolls rather than being cut. Done each time a folder has
// been read and each time the view's inner width changes, as it does when the vertical scroll
// bar comes or goes once the rows are in.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTreeView* view) : QObject(view), FView(view) {
        view->header()->setStretchLastSection(false);
        view->viewport()->installEventFilter(this);
    }
    void Fit() {
        QHeaderView* header = FView->header();
        int used = 0;
        for (int column = 0; column < header->count(); ++column) {
            FView->resizeColumnToContents(column);
            used += header->sectionSize(column);
        }
        const int room = FView->viewport()->width() - used;
        if (room > 0)
            header->resizeSection(0, header->sectionSize(0) + room);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            Fit();
        return false;
    }

private:
    QTreeView* FView;
};

void FitColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    auto* fitter = new ColumnFitter(view);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, fitter,
                     [fitter] { fitter->Fit(); });
}

// Icons and types by the file's name alone: the platform's own choice reads the start of a file
// whose name says nothing, and a device or a pipe (/proc/kmsg, a FIFO) never answers such a read.
class NameIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir())
            return QFileIconProvider::icon(info.isRoot() ? Drive : Folder);
        const QIcon themed = QIcon::fromTheme(MimeOf(info).iconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return QFileIconProvider::type(info);
        return MimeOf(info).comment();
    }
    using QFileIconProvider::icon;

private:
    QMimeType MimeOf(const QFileInfo& info) const {
        return FMimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
    QMimeDatabase FMimes;
};

QAbstractFileIconProvider* IconsByName() {
    static NameIconProvider provider;
    return &provider;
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
    dialog.setIconProvider(IconsByName());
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
    std::vector<std::string> paths;
    if (accepted)
        for (const QString& path : chosen)
            paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}

// Qt's dialogs write their settings in the user's own settings file for Qt, in the fixed native
// format; what can be chosen is only the folder of that file. It is put under a device node,
// where no folder can be made: nothing is read there, and every write fails before a file or a
// folder is created.
void KeepNoSettings() {
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}
