// The batches of files a window digests, held as a stack of data on the window's thread: a
// batch started while another runs goes on top and runs to its end first, and its files go
// ahead of the outer batch's in the reader pool. The readers' reports come back as messages
// through the host, so everything here runs on the one thread that owns the window, and no
// level of nesting keeps a stack frame or a file of its own.
//
// The rules the queue lives by:
// - A batch's files reach the readers as named jobs, handed over in bursts (ReadAhead), read
//   one by one or, in MD5, many at once in lane groups (ReaderPool.h), and
//   the window is told about them in the batch's order whatever order they finish in. The one
//   file the window reads on its own (DigestPaced) goes as an open file, paced to every value
//   shown, ahead of every batch: a batch never goes through it, which would read its files one
//   at a time with a message per percentage.
// - Only the queue's own loop dispatches messages between the calls it makes of a batch. A
//   batch that comes in during a dispatch, or during a call of Begin, Finish, Show or End,
//   waits in a list of arrivals that the loop puts on the stack between its steps: the stack
//   and the items the loop holds never change under it.
// - A report names its job by id; the queue finds the job's item through a map it keeps in
//   step with the items, and a job whose item went (or DigestPaced's, left by any way out)
//   stays in the map as nobody's until its final report, so that no report reaches a dead item.
// - An exception from a batch's window side ends that batch, telling it how many names it
//   never finished; the batches below go on, and the first such exception reaches whoever
//   started the outermost batch.
#pragma once

#include "DigestCore.h"
#include "ReaderPool.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace digestcore {

// What the window does for the queue. All but Post run on the window's thread.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    // Runs `call` on the window's thread, in order with the window's other messages. Called
    // from reader threads; it must not run `call` itself.
    virtual void Post(std::function<void()> call) = 0;
    // Dispatches every message already waiting.
    virtual void ProcessMessages() = 0;
    // Waits for at least one message and dispatches what is waiting.
    virtual void WaitMessage() = 0;
    // The program is ending: nothing more is read or shown.
    virtual bool Ending() const = 0;
    // The file being shown was opened and is being read ("Calculating...").
    virtual void ShowReading() = 0;
    virtual void ShowProgress(int percentage) = 0;
};

// One batch's names and its rows. Called on the window's thread, for one name at a time, in
// order.
class Batch {
public:
    virtual ~Batch() = default;
    virtual std::size_t Count() const = 0;
    virtual const std::string& Path(std::size_t index) const = 0;
    // The name's turn has come: its row is appended. False when the name is not to be read;
    // the batch has then reported it itself and goes on with the next.
    virtual bool Begin(std::size_t index) = 0;
    // The algorithms the name's file is hashed in.
    virtual Algorithms DigestKinds(std::size_t) const { return Algorithm::Md5; }
    // Whether the row of the name being read still stands.
    virtual bool Stands(std::size_t index) const = 0;
    // The name's file was read whole (`digest` its text) or not (`digest` null). Not called
    // when the row was removed meanwhile.
    virtual void Finish(std::size_t index, const char* digest) = 0;
    // The batch is the one running: first, and again after a batch that came in its middle
    // ended. It shows what it shows of itself (its count) in place of the other's.
    virtual void Show() {}
    // Every name is done (`unreached` 0), or the batch stopped on an exception with the last
    // `unreached` names never finished: the one being read and those after it.
    virtual void End(std::size_t unreached) = 0;
    // Whether more names may still come. A batch whose names are still being found takes in
    // those found since the last call here, and only here may its Count() grow. Called before
    // each name begins; while it returns true and every counted name has begun, the queue waits
    // for a message and asks again, so such a batch must have a message posted to the window's
    // thread whenever names come and when the last has come.
    virtual bool Growing() { return false; }
};

class BatchQueue {
public:
    // Names handed to the readers ahead of the one whose turn it is: enough that the readers
    // do not run dry while the window takes in a gathered burst of small files, nor while each
    // holds a lane group of up to 64 names and more wait for the next group; few enough that a
    // paused batch holds little (their reports of some 400 bytes; a reader closes each file it
    // finishes).
    static constexpr std::size_t ReadAhead = 512;

    // `readers` 0: as many as the machine's cores allow; `lanes` as ReaderPool takes it.
    explicit BatchQueue(BatchHost& host, unsigned readers = 0, LaneKernel lanes = BestLaneKernel());
    // Stops every read; waits for the readers as the pool does, a reader stuck in a read left
    // behind.
    ~BatchQueue();
    BatchQueue(const BatchQueue&) = delete;
    BatchQueue& operator=(const BatchQueue&) = delete;

    // Puts `batch` on top of the stack. Outside a running batch, works through the stack until
    // it is empty or the program ends; inside one (a handler run in its dispatch) it returns at
    // once, and the running loop takes the new batch first.
    void Run(std::unique_ptr<Batch> batch);
    // Rows were removed: the names being read whose rows went are read no further, and
    // nothing is reported for them.
    void RowsRemoved();
    // Reads the open `file` on a reader, pacing it to the values shown: the gauge takes every
    // percentage while the file stands read exactly that far. True with the digest in `hex`;
    // false when the read failed or the program ends. However it is left, an exception
    // included, the read is cancelled and its reports go to nobody.
    bool DigestPaced(std::unique_ptr<FileDigest> file, std::span<char, DigestTextSize> hex);

    // The batches running and waiting, those that came in during the dispatch under way
    // included.
    std::size_t Depth() const { return FStack.size() + FArrived.size(); }
    const ReaderPool& Pool() const { return *FPool; }

private:
    struct Item {
        JobId job = 0;
        bool opened = false;
        bool final = false;
        bool removed = false;
        bool shown = false;
        bool waiting = false; // a paced read waits for its value to be shown
        ReadReport::State state = ReadReport::State::Reading;
        unsigned char received = 0;
        unsigned char applied = 0;
        std::array<unsigned char, 100> values{};
        char hex[DigestTextSize]{};
    };
    struct Level {
        std::unique_ptr<Batch> batch;
        std::uint64_t rank = 0;
        std::size_t next = 0;                    // the name being read, or the next to begin
        std::size_t submitted = 0;               // names handed to the pool so far
        std::deque<std::unique_ptr<Item>> items; // the submitted names from `next` on
        bool begun = false;                      // the name at `next` has its row
        // The batch showed itself since it last became the top.
        bool shown = false;
    };
    // Where the readers' reports wait for the window's thread. One message is posted for
    // whatever gathered since the last was taken, not one per report: each costs an allocation
    // and a wake-up of the window's thread. Reports that need no one at once are gathered a
    // while first, but only while the window's thread is sure to look here itself: from the
    // moment it found nothing and goes to sleep until it looks again, every report is posted
    // at once. `queue` is emptied when the queue goes, so a message still on its way finds
    // nobody; it is touched on the window's thread only.
    struct Inbox {
        BatchQueue* queue = nullptr;
        std::mutex mutex;
        std::vector<ReadReport> reports;             // under `mutex`
        std::chrono::steady_clock::time_point since; // under `mutex`: the first report came
        bool posted = false;                         // under `mutex`
        bool sleeping = false;                       // under `mutex`
    };

    static void Deliver(BatchHost& host, const std::shared_ptr<Inbox>& inbox,
                        const ReadReport& report);
    bool TakeMail(bool sleepIfNone = false);
    void WaitMail();
    void Receive(const ReadReport& report);
    bool Step();
    bool StepItem(Level& level);
    void Fill(Level& level);
    void NextName(Level& level);
    void Forget(const Item& item);
    std::unique_ptr<Item> NewItem();
    void Settle();
    void EndTop(std::size_t unreached);
    void ResumeTop();
    void StopAll();
    void ShowValues(Item& item);
    void Dispatch(bool wait);

    BatchHost& FHost;
    std::shared_ptr<Inbox> FInbox;
    std::vector<ReadReport> FMail; // the reports being taken in
    std::unique_ptr<ReaderPool> FPool;
    std::vector<Level> FStack;
    // Batches that came in while the loop was away, in the order they came.
    std::vector<Level> FArrived;
    // Jobs whose final report has not come; null for one nobody waits for any more.
    std::unordered_map<JobId, Item*> FItems;
    // Items of names done, for the names handed over next: a batch of small files would
    // otherwise allocate one per name on the window's thread, in a heap its rows keep growing.
    // Its room is taken once, so that giving an item back never allocates.
    std::vector<std::unique_ptr<Item>> FSpareItems;
    std::uint64_t FPushes = 0;
    bool FRunning = false;
    // The first error a batch's window side raised, for whoever started the first batch.
    std::exception_ptr FError;
};

} // namespace digestcore
