// The clipboard's text.
#pragma once

#include <string>

class TClipboard {
public:
    // Whether the clipboard offers text, told by the formats its owner names; the text itself is
    // not fetched. An owner that does not name them within a fifth of a second (hung, stopped,
    // or far too busy) counts as offering none, so a caller on the window's thread never waits
    // longer than that.
    bool HasText() const;
    // The text on the clipboard as UTF-8, empty when it holds none. Fetches the whole text and
    // waits for the owner to send it, so it is for an explicit request of the user only.
    std::string AsText() const;
    void SetAsText(const std::string& text);
};

// The application's clipboard.
TClipboard* Clipboard();
