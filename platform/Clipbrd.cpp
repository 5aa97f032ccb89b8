#include "Clipbrd.h"

#include "qt/Convert.h"
#include "qt/SelectionTargets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <optional>

namespace {

// The names X11 and the MIME world give to plain text, in every encoding Qt converts from.
bool IsTextFormat(const QString& format) {
    return format == QLatin1String("text/plain") ||
           format.startsWith(QLatin1String("text/plain;")) ||
           format == QLatin1String("UTF8_STRING") || format == QLatin1String("STRING") ||
           format == QLatin1String("TEXT");
}

bool AnyText(const QStringList& formats) {
    return std::any_of(formats.begin(), formats.end(), IsTextFormat);
}

} // namespace

bool TClipboard::HasText() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Qt's X11 clipboard asks a foreign owner for its formats with five seconds' patience, so
    // there the question goes over a connection of our own with a short bound. The program's
    // own selection is answered by this thread, which must not wait for itself; the other
    // platforms list the formats without asking the owner.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsClipboard()) {
        if (const std::optional<QStringList> targets = X11ClipboardTargets())
            return AnyText(*targets);
    }
    const QMimeData* data = clipboard->mimeData();
    return data && AnyText(data->formats());
}

std::string TClipboard::AsText() const {
    return ToBytes(QGuiApplication::clipboard()->text());
}

void TClipboard::SetAsText(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
