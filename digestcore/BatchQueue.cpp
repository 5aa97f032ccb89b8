#include "BatchQueue.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <limits>
#include <utility>

namespace digestcore {

namespace {

// A paced read goes ahead of every batch's files: someone waits on it alone.
constexpr std::uint64_t PacedRank = std::numeric_limits<std::uint64_t>::max();

// Reports gathered before the window is woken for them, and the longest one waits. Waking the
// window's thread costs about as much as reading and hashing a small file, and the window's
// thread is one of the cores the readers need.
constexpr std::size_t GatherLimit = 48;
constexpr auto GatherTime = std::chrono::milliseconds(1);

} // namespace

BatchQueue::BatchQueue(BatchHost& host, unsigned readers, LaneKernel lanes)
    : FHost(host), FInbox(std::make_shared<Inbox>()) {
    FInbox->queue = this;
    FSpareItems.reserve(ReadAhead);
    FPool = std::make_unique<ReaderPool>(
        readers,
        [&host, inbox = FInbox](const ReadReport& report) { Deliver(host, inbox, report); }, lanes);
}

BatchQueue::~BatchQueue() {
    FPool.reset();
    FInbox->queue = nullptr;
}

// On a reader's thread.
void BatchQueue::Deliver(BatchHost& host, const std::shared_ptr<Inbox>& inbox,
                         const ReadReport& report) {
    {
        const std::lock_guard lock(inbox->mutex);
        const auto now = std::chrono::steady_clock::now();
        if (inbox->reports.empty())
            inbox->since = now;
        inbox->reports.push_back(report);
        if (inbox->posted)
            return;
        if (!report.prompt && !inbox->sleeping && inbox->reports.size() < GatherLimit &&
            now - inbox->since < GatherTime)
            return;
        inbox->posted = true;
    }
    host.Post([inbox] {
        if (inbox->queue)
            inbox->queue->TakeMail();
    });
}

// Also called before the window waits: reports gathered but not yet posted are taken then.
// The two lists trade places and keep their room, so gathering reports allocates nothing once
// the first bursts have come. Finding none before it sleeps, the window's thread looks here
// again only when woken, so the readers post what comes from then on at once.
bool BatchQueue::TakeMail(bool sleepIfNone) {
    FMail.clear();
    {
        const std::lock_guard lock(FInbox->mutex);
        FMail.swap(FInbox->reports);
        FInbox->posted = false;
        FInbox->sleeping = sleepIfNone && FMail.empty();
    }
    for (const ReadReport& report : FMail)
        Receive(report);
    return !FMail.empty();
}

void BatchQueue::Receive(const ReadReport& report) {
    const auto it = FItems.find(report.job);
    if (it == FItems.end())
        return;
    Item* item = it->second;
    if (report.Final())
        FItems.erase(it);
    if (!item)
        return;
    for (unsigned i = 0; i < report.count && item->received < item->values.size(); ++i)
        item->values[item->received++] = report.values[i];
    item->opened = item->opened || report.opened;
    item->waiting = !report.Final();
    if (report.Final()) {
        item->final = true;
        item->state = report.state;
        std::copy(std::begin(report.hex), std::end(report.hex), item->hex);
    }
}

// A batch that comes in while the loop runs waits among the arrivals until the loop's next
// step: whatever the loop holds of the stack stays as it is meanwhile.
void BatchQueue::Run(std::unique_ptr<Batch> batch) {
    Level level;
    level.batch = std::move(batch);
    level.rank = ++FPushes;
    if (FRunning) {
        FArrived.push_back(std::move(level));
        return;
    }
    FStack.push_back(std::move(level));
    FRunning = true;
    struct Stopped {
        bool& running;
        ~Stopped() { running = false; }
    } stopped{FRunning};
    while (!FStack.empty() || !FArrived.empty()) {
        if (FHost.Ending()) {
            StopAll();
            break;
        }
        Settle();
        bool moved = true;
        try {
            moved = Step();
        } catch (...) {
            // The batch whose window side failed ends there, told what it never finished; the
            // others go on, and the error goes to whoever started the first batch once the
            // stack is worked through.
            if (!FError)
                FError = std::current_exception();
            if (!FStack.empty())
                EndTop(FStack.back().batch->Count() - FStack.back().next);
        }
        if (!moved)
            WaitMail();
    }
    if (FError)
        std::rethrow_exception(std::exchange(FError, nullptr));
}

// The batches that came in the same dispatch go on top, below one another: each runs to its end
// before the outer batch goes on, in the order they came.
void BatchQueue::Settle() {
    if (FArrived.empty())
        return;
    FStack.insert(FStack.end(), std::make_move_iterator(FArrived.rbegin()),
                  std::make_move_iterator(FArrived.rend()));
    FArrived.clear();
}

// One move of the top batch; false when it waits for a reader's report or for names.
bool BatchQueue::Step() {
    Level& level = FStack.back();
    if (!level.shown) {
        level.shown = true;
        level.batch->Show();
    }
    if (level.begun)
        return StepItem(level);
    const bool growing = level.batch->Growing();
    if (level.next == level.batch->Count()) {
        if (growing)
            return false;
        EndTop(0);
        return true;
    }
    Fill(level);
    if (level.batch->Begin(level.next))
        level.begun = true;
    else
        NextName(level);
    return true;
}

// The name being read: shown as read once it is open, with one dispatch before anything more
// of it is shown, as a handler run then may start a batch or remove its row; then its values
// and its digest as they come.
bool BatchQueue::StepItem(Level& level) {
    Item& item = *level.items.front();
    if (item.removed) {
        // Nothing goes on until the read of a removed row is over.
        if (!item.final)
            return false;
        NextName(level);
        return true;
    }
    if (!item.opened) {
        if (!item.final)
            return false;
        level.batch->Finish(level.next, nullptr);
        NextName(level);
        return true;
    }
    if (!item.shown) {
        item.shown = true;
        FHost.ShowReading();
        Dispatch(false);
        return true;
    }
    ShowValues(item);
    if (!item.final)
        return false;
    const bool complete = item.state == ReadReport::State::Complete;
    level.batch->Finish(level.next, complete ? item.hex : nullptr);
    NextName(level);
    return true;
}

void BatchQueue::Dispatch(bool wait) {
    if (wait)
        FHost.WaitMessage();
    else
        FHost.ProcessMessages();
}

// The window sleeps only after it looked for reports and found none (TakeMail).
void BatchQueue::WaitMail() {
    if (!TakeMail(true))
        Dispatch(true);
}

// Only the name each batch is reading has a row that its read could still reach: the names
// after it have none yet.
void BatchQueue::RowsRemoved() {
    for (Level& level : FStack) {
        if (!level.begun)
            continue;
        Item& item = *level.items.front();
        if (item.removed || level.batch->Stands(level.next))
            continue;
        item.removed = true;
        if (!item.final)
            FPool->Cancel(item.job);
    }
}

void BatchQueue::ShowValues(Item& item) {
    while (item.applied < item.received)
        FHost.ShowProgress(item.values[item.applied++]);
}

// Hands the top batch's coming names to the pool, the one whose turn it is always, the others
// while fewer than ReadAhead are out: all that fit, in one hand-over.
void BatchQueue::Fill(Level& level) {
    const std::size_t count = level.batch->Count();
    if (level.submitted > level.next && FItems.size() >= ReadAhead)
        return;
    if (level.submitted == count)
        return;
    // One hand-over holds names of one kind of digest: a list may change it line by line.
    const Algorithms kinds = level.batch->DigestKinds(level.submitted);
    std::vector<std::string> paths;
    while (level.submitted + paths.size() < count &&
           (level.submitted + paths.size() <= level.next ||
            FItems.size() + paths.size() < ReadAhead) &&
           level.batch->DigestKinds(level.submitted + paths.size()) == kinds)
        paths.push_back(level.batch->Path(level.submitted + paths.size()));
    if (paths.empty())
        return;
    const std::size_t added = paths.size();
    const JobId first = FPool->Submit(std::move(paths), level.rank, kinds);
    for (std::size_t i = 0; i < added; ++i) {
        Item& item = *level.items.emplace_back(NewItem());
        item.job = first + i;
        FItems.emplace(item.job, &item);
    }
    level.submitted += added;
}

// The name counts as done before anything that may throw.
void BatchQueue::NextName(Level& level) {
    ++level.next;
    level.begun = false;
    std::unique_ptr<Item> item = std::move(level.items.front());
    level.items.pop_front();
    Forget(*item);
    // No pointer to the item is left: a final report took it out of FItems, Forget any other.
    if (FSpareItems.size() < FSpareItems.capacity())
        FSpareItems.push_back(std::move(item));
}

std::unique_ptr<BatchQueue::Item> BatchQueue::NewItem() {
    if (FSpareItems.empty())
        return std::make_unique<Item>();
    std::unique_ptr<Item> item = std::move(FSpareItems.back());
    FSpareItems.pop_back();
    *item = Item{};
    return item;
}

// A read nobody will look at: its messages ignored, and stopped.
void BatchQueue::Forget(const Item& item) {
    if (item.final)
        return;
    FItems[item.job] = nullptr;
    FPool->Cancel(item.job);
}

// The top batch ends, its reads not yet done forgotten.
void BatchQueue::EndTop(std::size_t unreached) {
    Level ended = std::move(FStack.back());
    FStack.pop_back();
    for (const std::unique_ptr<Item>& item : ended.items)
        Forget(*item);
    try {
        ended.batch->End(unreached);
    } catch (...) {
        if (!FError)
            FError = std::current_exception();
    }
    ResumeTop();
}

// The batch below goes on: a file of it still being read shows as read again, with the
// value it has reached rather than every value it passed while the other batch ran.
void BatchQueue::ResumeTop() {
    if (FStack.empty())
        return;
    Level& level = FStack.back();
    level.shown = false;
    if (!level.begun)
        return;
    Item& item = *level.items.front();
    if (!item.shown || item.removed || item.final)
        return;
    FHost.ShowReading();
    if (item.received > item.applied) {
        item.applied = item.received;
        FHost.ShowProgress(item.values[item.received - 1]);
    }
}

// The program ends: the readers are stopped, and given a while to close their files.
void BatchQueue::StopAll() {
    FPool->CancelAll();
    FPool->WaitIdle(ReaderPool::StopPatience);
    FItems.clear();
    FStack.clear();
    FArrived.clear();
}

bool BatchQueue::DigestPaced(std::unique_ptr<FileDigest> file,
                             std::span<char, DigestTextSize> hex) {
    Item item;
    item.job = FPool->Submit(std::move(file), PacedRank, true);
    // However this is left, `item` goes with the frame: its read is forgotten first.
    struct Guard {
        BatchQueue& queue;
        const Item& item;
        ~Guard() {
            try {
                queue.Forget(item);
            } catch (...) {
                // No room to cancel: the reader is stopped when the pool goes.
            }
        }
    } guard{*this, item};
    FItems.emplace(item.job, &item);
    for (;;) {
        if (FHost.Ending()) {
            FPool->Cancel(item.job);
            FPool->Wait(item.job, ReaderPool::StopPatience);
            return false;
        }
        ShowValues(item);
        if (item.final)
            break;
        if (item.waiting) {
            item.waiting = false;
            FPool->Resume(item.job);
        }
        WaitMail();
    }
    if (item.state != ReadReport::State::Complete)
        return false;
    std::copy(std::begin(item.hex), std::end(item.hex), hex.begin());
    return true;
}

} // namespace digestcore
