#include "Shell.h"

#include "qt/Convert.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <strings.h>

namespace {

constexpr const char* Opener = "xdg-open";

// What ShellExecuteA gives back: above 32 for a start, an error number otherwise.
HINSTANCE ShellResult(int code) {
    return reinterpret_cast<HINSTANCE>(static_cast<LONG_PTR>(code));
}
constexpr int SE_ERR_NOASSOC = 31;
constexpr int ShellStarted = 33;
constexpr int ShellFileNotFound = 2;

std::string Text(LPCSTR s) {
    return s ? std::string(s) : std::string();
}

bool IsLink(const std::string& file) {
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    return scheme.match(ToQString(file)).hasMatch();
}

std::string InDirectory(const std::string& dir, const std::string& name) {
    if (name.empty() || name.front() == '/' || dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// A local file for the opener as a file:// URL: every byte outside the unreserved characters
// percent-encoded, so the URL is ASCII and a name that is not UTF-8 reaches the opener as it
// is. A relative name has no URL and goes as it is.
std::string OpenerArgument(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return path;
    return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
}

// A folder the started program can be put in: a name that is not UTF-8 would reach the
// process start converted, naming no folder, and nothing would start; the program then starts
// in ours, which a document given by URL does not need.
QString ProcessFolder(const std::string& folder) {
    const QString text = ToQString(folder);
    return ToBytes(text) == folder ? text : QString();
}

std::string EncodedLink(const std::string& link) {
    return QUrl(ToQString(link), QUrl::TolerantMode).toEncoded().toStdString();
}

} // namespace

TShellCommand ShellCommandFor(LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                              LPCSTR lpDirectory) {
    const std::string verb = Text(lpOperation), file = Text(lpFile),
                      parameters = Text(lpParameters), dir = Text(lpDirectory);
    if ((!verb.empty() && verb != "open") || file.empty())
        return {};
    if (strcasecmp(file.c_str(), "hh.exe") == 0)
        return {Opener, {OpenerArgument(InDirectory(dir, parameters))}, dir};
    if (IsLink(file))
        return {Opener, {EncodedLink(file)}, dir};
    if (parameters.empty())
        return {Opener, {OpenerArgument(InDirectory(dir, file))}, dir};
    TShellCommand command{file, {}, dir};
    for (const QString& argument : QProcess::splitCommand(ToQString(parameters)))
        command.Arguments.push_back(ToBytes(argument));
    return command;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int) {
    const TShellCommand command = ShellCommandFor(lpOperation, lpFile, lpParameters, lpDirectory);
    if (command.Program.empty())
        return ShellResult(SE_ERR_NOASSOC);
    if (ShellExecuteSeam) {
        ShellExecuteSeam(command);
        return ShellResult(ShellStarted);
    }
    QStringList arguments;
    for (const std::string& a : command.Arguments)
        arguments << ToQString(a);
    const bool started = QProcess::startDetached(ToQString(command.Program), arguments,
                                                 ProcessFolder(command.WorkingDirectory));
    return ShellResult(started ? ShellStarted : ShellFileNotFound);
}
