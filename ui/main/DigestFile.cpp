// The file digest routine: the window's side of digesting one file. The file itself is opened,
// read and hashed by the digest core; here the right cell says so, the gauge follows, and the
// window keeps answering while the file is read.
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// While a file is read, the waiting events are dispatched whenever a display frame has passed
// since the last dispatch ended: the window answers within a frame, and a large file costs a
// dispatch per frame rather than one per chunk.
constexpr auto DispatchInterval = std::chrono::milliseconds(16);

} // namespace

int TMainForm::DigestFile(const char* path) {
    return DigestFile(path, nullptr);
}

// Any handler may run in a dispatch, even one that removes the row whose caption `path` points
// into: nothing taken before a dispatch is used after it but the open file. Exit or the close
// button handled there stops the reading at once, and so does the removal of `row`, the row
// the digest was meant for: nobody will see that file's digest.
int TMainForm::DigestFile(const char* path, const std::weak_ptr<TListItem>* row) {
    digestcore::FileDigest file;
    if (!file.Open(path))
        return -1;
    const auto abandoned = [row] {
        return Application->Terminated() || (row != nullptr && !RowStands(*row));
    };
    Label3->SetCaption("Calculating...");
    Application->ProcessMessages();
    if (abandoned())
        return -1;

    Clock::time_point lastDispatch = Clock::now();
    digestcore::ReadCallbacks callbacks;
    // The gauge clamps on its own; capping first only keeps the narrowing to int exact.
    callbacks.progress = [this](long long percentage) {
        stepFg->SetProgress(static_cast<int>(std::min(percentage, 100LL)));
    };
    callbacks.proceed = [&] {
        if (Clock::now() - lastDispatch < DispatchInterval)
            return true;
        Application->ProcessMessages();
        lastDispatch = Clock::now();
        return !abandoned();
    };
    if (file.Read(FReadBuffer, callbacks) != digestcore::ReadOutcome::Complete)
        return -1;
    file.Hex(FDigestText);
    return 0;
}
