// The Open dialog. Paths come back as the file system's bytes.
#include "Dialogs.h"

#include "qt/FileDialogs.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// A chosen symbolic link comes back as the path of the file it points to, as the platform's
// dialog resolves a chosen shortcut. A link that leads nowhere stays as it is.
std::string Resolved(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char target[PATH_MAX];
    return ::realpath(path.c_str(), target) ? std::string(target) : path;
}

} // namespace

bool TOpenDialog::Execute() {
    if (ExecuteSeam)
        return ExecuteSeam(*this);
    if (!MayShowFileDialog())
        return false;

    QFileDialog dialog(FileDialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(Options.count(TOpenOption::ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                      : QFileDialog::ExistingFile);
    PrepareFileDialog(dialog, *this);
    const std::vector<std::string> chosen = RunFileDialog(dialog);
    if (chosen.empty())
        return false;

    Files.Clear();
    for (const std::string& path : chosen)
        Files.Add(Resolved(path));
    FileName = Files[0];
    return true;
}
