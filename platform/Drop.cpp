/*
 * Turns a text/uri-list into a handle on decoded local file names and answers the Windows drop
 * calls on it. NewDropFromUriList splits the list into lines, keeps those naming local files and
 * gives the names away as an HDROP. DragQueryFileA reads them, and DragFinish frees them, after
 * which the handle must not be used. DragAcceptFiles stands apart and switches whether a form
 * takes drops.
 */
#include "Drop.h"

#include "qt/FormWidget.h"
#include "qt/Handles.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DropData {
    std::vector<std::string> Names;
};

DropData* FromHandle(HDROP h) {
    return reinterpret_cast<DropData*>(h);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Zero is a valid digit, so a character that is not one needs a negative answer.
    return -1;
}

// Percent-decoding straight to bytes: the path may not be valid UTF-8 and must stay as it is.
std::string PercentDecode(const QByteArray& in) {
    std::string out;
    out.reserve(static_cast<size_t>(in.size()));
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        int hi = -1, lo = -1;
        // Both digits must be present and valid, or the percent sign is copied as it stands: "%41"
        // becomes "A", while "%zz" or a "%4" at the end stays unchanged.
        if (c == '%' && i + 2 < in.size() && (hi = HexValue(in[i + 1])) >= 0 &&
            (lo = HexValue(in[i + 2])) >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The scheme and the host name are compared without regard to case (RFC 3986).
bool StartsWithNoCase(const QByteArray& text, const char* prefix) {
    return text.left(qsizetype(std::strlen(prefix))).compare(prefix, Qt::CaseInsensitive) == 0;
}

// "file:///p", "file://localhost/p" and "file:/p" name local files; other schemes and hosts do not.
bool LocalPath(QByteArray uri, std::string& path) {
    if (!StartsWithNoCase(uri, "file:"))
        return false;
    uri.remove(0, 5);
    if (uri.startsWith("//")) {
        uri.remove(0, 2);
        const qsizetype slash = uri.indexOf('/');
        if (slash < 0)
            return false;
        const QByteArray host = uri.left(slash);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return false;
        uri.remove(0, slash);
    }
    if (!uri.startsWith('/'))
        return false;
    path = PercentDecode(uri);
    // Tested after decoding, since "%00" gives a zero byte that would cut the name short for a
    // reader of C strings. `path` is already filled when this returns false, so the caller must go
    // by the result.
    return path.find('\0') == std::string::npos;
}

// The list's lines, ended by CR LF as text/uri-list asks, or by LF or CR alone as some
// senders end them.
QList<QByteArray> Lines(const QByteArray& list) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] != '\r' && list[i] != '\n')
            continue;
        lines.append(list.mid(start, i - start));
        // CR LF counts as one ending; without the skip it would yield an extra empty line.
        if (list[i] == '\r' && i + 1 < list.size() && list[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.append(list.mid(start));
    return lines;
}

} // namespace

HDROP NewDropFromUriList(const QByteArray& uriList) {
    auto data = std::make_unique<DropData>();
    for (QByteArray line : Lines(uriList)) {
        line = line.trimmed();
        std::string path;
        if (!line.isEmpty() && !line.startsWith('#') && LocalPath(line, path))
            data->Names.push_back(std::move(path));
    }
    // No handle is made for a list without local files, so a caller can test for null and post
    // nothing.
    if (data->Names.empty())
        return nullptr;
    return reinterpret_cast<HDROP>(data.release());
}

// The arguments select the answer: index 0xFFFFFFFF gives the number of names, a null buffer gives
// a name's length without its terminator, and otherwise the name is copied. A null handle, an
// index past the end or a buffer of size zero gives 0.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    const DropData* data = FromHandle(hDrop);
    if (!data)
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(data->Names.size());
    if (iFile >= data->Names.size())
        return 0;
    const std::string& name = data->Names[iFile];
    if (!lpszFile)
        return static_cast<UINT>(name.size());
    if (cch == 0)
        return 0;
    // One byte is kept for the terminator: a 10-byte name with a `cch` of 5 copies 4 bytes, adds
    // the zero and returns 4.
    const size_t n = std::min<size_t>(name.size(), cch - 1);
    std::memcpy(lpszFile, name.data(), n);
    lpszFile[n] = '\0';
    return static_cast<UINT>(n);
}

void DragFinish(HDROP hDrop) {
    // Takes back the ownership that NewDropFromUriList released; deleting a null handle does
    // nothing.
    delete FromHandle(hDrop);
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    TForm* form = TForm::FromHandle(hWnd);
    if (!form)
        return;
    auto* widget = static_cast<TFormWidget*>(QtWidget(form));
    widget->AcceptFiles = fAccept != FALSE;
    widget->setAcceptDrops(widget->AcceptFiles);
}
