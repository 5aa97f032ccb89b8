// The folder batch: every regular file below a folder, found by a walk on a thread of its own
// and taken in while the batch runs, each digested as a dropped name is. The middle cell counts
// the files found so far; folders the walk could not read are told once, at the end.
#include "CheckLists.h"
#include "DropBatch.h"
#include "FolderFeed.h"

#include <memory>

namespace {

std::string UnreadableText(const std::string& root, const digestcore::WalkResult& walk) {
    if (walk.Unreadable == 1 && walk.FirstUnreadable == root)
        return "The folder \"" + root + "\" cannot be read.";
    const std::string folders =
        std::to_string(walk.Unreadable) + (walk.Unreadable == 1 ? " folder" : " folders");
    return folders + " below \"" + root + "\" cannot be read; the first is \"" +
           walk.FirstUnreadable + "\".";
}

class TFolderBatch : public TDropBatch {
public:
    // The walk starts at once, also when the batch waits behind others: its files wait here.
    // Its wake-up only posts to the window, which outlives every batch.
    TFolderBatch(TMainForm& form, const std::string& root)
        : TDropBatch(form, {}), FRoot(root),
          FFeed(std::make_unique<digestcore::FolderFeed>(root, [&form] { form.PostCall([] {}); })) {
    }
    bool Growing() override {
        if (FWalked)
            return false;
        const std::size_t before = FNames.size();
        FWalked = !FFeed->Take(FNames);
        if (FNames.size() != before && !FFailed)
            FForm.Label2->SetCaption("Operated " +
                                     FilesText(static_cast<long long>(FNames.size())));
        return !FWalked;
    }
    // A batch abandoned or stopped before its walk ended has nothing to tell of the walk: its
    // result is read only once the feed said it was done.
    void End(std::size_t unreached) override {
        TDropBatch::End(unreached);
        if (!FWalked)
            return;
        const digestcore::WalkResult& walk = FFeed->Result();
        if (walk.Unreadable > 0)
            MessageDlg(UnreadableText(FRoot, walk), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, 0);
    }

private:
    std::string FRoot;
    std::unique_ptr<digestcore::FolderFeed> FFeed;
    bool FWalked = false;
};

} // namespace

void TMainForm::DigestFolder(const std::string& root) {
    Label2->SetCaption("Operated " + FilesText(0));
    RunBatch(std::make_unique<TFolderBatch>(*this, root));
}

void TMainForm::WMDigestFolders(TMessage& Message) {
    const std::vector<std::string> folders = TakeDigestFolders(Message);
    for (std::size_t i = 0; i < folders.size() && !Application->Terminated(); ++i)
        DigestFolder(folders[i]);
}
