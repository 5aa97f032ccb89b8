// The drop batch: the names dropped on the window, in the file manager's order, each appended
// as a row and digested.
#include "FrmMain_Unit1.h"

#include <climits>
#include <vector>

namespace {

// No file has a name of PATH_MAX bytes or more: the kernel refuses it before looking.
bool CanNameAFile(const std::string& name) {
    return name.size() < PATH_MAX;
}

// The caption of a name no file can have: its first bytes, up to a character's end, and an
// ellipsis that says the rest is left out. Megabytes of text would make every repaint of the
// list crawl.
std::string CutCaption(const std::string& name) {
    size_t keep = PATH_MAX - 1;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80)
        --keep;
    return name.substr(0, keep) + "\u2026";
}

// The whole name, however long: its length is asked first, and the buffer made to fit.
std::string DroppedName(HDROP drop, UINT index) {
    const UINT length = DragQueryFileA(drop, index, nullptr, 0);
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const UINT copied = DragQueryFileA(drop, index, buffer.data(), length + 1);
    return std::string(buffer.data(), copied);
}

} // namespace

void TMainForm::WMDropFiles(TMessage& Message) {
    const auto drop = reinterpret_cast<HDROP>(Message.WParam);
    // The names are released on every way out, an error in the middle included.
    try {
        const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        Label2->SetCaption("Operated " + FilesText(count));
        // Exit or the close button handled inside DigestFile stops the drop at the next name.
        for (UINT i = 0; i < count && !Application->Terminated(); ++i) {
            const std::string name = DroppedName(drop, i);
            // A name no file can have is kept as a row of a file that was not digested.
            TRowOutcome outcome = TRowOutcome::NotDigested;
            if (CanNameAFile(name))
                outcome = AppendDigestedRow(name);
            else
                checkLv->Items()->Add()->SetCaption(CutCaption(name));
            if (outcome == TRowOutcome::Removed)
                continue;
            Label1->SetCaption("Sum is " + FilesText(checkLv->Items()->Count()));
            if (outcome == TRowOutcome::Digested) {
                Label3->SetCaption("Completed");
            } else {
                Label2->SetCaption("");
                Label3->SetCaption("Can Not Calculate Folder!");
            }
        }
    } catch (...) {
        DragFinish(drop);
        throw;
    }
    DragFinish(drop);
}
