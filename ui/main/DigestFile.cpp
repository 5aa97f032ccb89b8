// The file digest routine: the window's side of digesting one file on its own. The file is
// opened here, so that a file that cannot be opened changes nothing; a reader reads and hashes
// it, paced so that the gauge takes every value while the file stands read that far, and the
// window answers meanwhile.
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

#include <memory>

// Any handler may run while the file is read, even one that removes the row whose caption
// `path` points into: nothing taken before the dispatch is used after it but the open file.
// Exit or the close button handled meanwhile stops the reading at once.
int TMainForm::DigestFile(const char* path) {
    auto file = std::make_unique<digestcore::FileDigest>();
    if (!file->Open(path))
        return -1;
    file->ReadChunkByChunk();
    Label3->SetCaption("Calculating...");
    Application->ProcessMessages();
    if (Application->Terminated())
        return -1;
    // Measured after the dispatch, as a handler run in it may have changed the file.
    file->Measure();
    char digest[digestcore::DigestTextSize];
    if (!FBatches->DigestPaced(std::move(file), digest))
        return -1;
    std::copy(std::begin(digest), std::end(digest), FDigestText);
    return 0;
}
