// The clipboard's text.
#pragma once

#include <string>

class TClipboard {
public:
    // The text on the clipboard as UTF-8, empty when it holds none.
    std::string AsText() const;
    void SetAsText(const std::string& text);
};

// The application's clipboard.
TClipboard* Clipboard();
