// The drop batch: the names dropped on the window, in the file manager's order, each appended
// as a row and digested.
#include "DropBatch.h"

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

bool TDropBatch::Begin(std::size_t index) {
    const std::string& name = FNames[index];
    if (CanNameAFile(name)) {
        FRow = FForm.AppendRow(name);
        return true;
    }
    FForm.AppendRow(CutCaption(name));
    Report(nullptr);
    return false;
}

void TDropBatch::Show() {
    FForm.Label2->SetCaption(FFailed ? std::string() : "Operated " + FilesText(Count()));
}

void TDropBatch::Finish(std::size_t, const char* digest) {
    FForm.stepFg->Invalidate();
    if (!Stands(0))
        return;
    if (digest) {
        FForm.LandDigest(FRow, digest);
        FForm.NoteRowAlgorithm(FRow, FAlgorithm);
    }
    Report(digest);
}

void TDropBatch::Report(const char* digest) {
    FForm.Label1->SetCaption("Sum is " + FilesText(FForm.checkLv->Items()->Count()));
    if (digest) {
        FForm.Label3->SetCaption("Completed");
    } else {
        FFailed = true;
        FForm.Label2->SetCaption("");
        FForm.Label3->SetCaption("Can Not Calculate Folder!");
    }
}

void TDropBatch::End(std::size_t unreached) {
    if (unreached)
        FForm.Label3->SetCaption(StoppedText(unreached));
}

// The names are taken at once and the drop released: the batch may wait behind others.
void TMainForm::WMDropFiles(TMessage& Message) {
    const auto drop = reinterpret_cast<HDROP>(Message.WParam);
    std::vector<std::string> names;
    try {
        const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        Label2->SetCaption("Operated " + FilesText(count));
        names.reserve(count);
        for (UINT i = 0; i < count; ++i)
            names.push_back(DroppedName(drop, i));
    } catch (...) {
        DragFinish(drop);
        throw;
    }
    DragFinish(drop);
    RunBatch(std::make_unique<TDropBatch>(*this, std::move(names)));
}
