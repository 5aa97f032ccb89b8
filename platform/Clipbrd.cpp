#include "Clipbrd.h"

#include "qt/Convert.h"

#include <QClipboard>
#include <QGuiApplication>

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
