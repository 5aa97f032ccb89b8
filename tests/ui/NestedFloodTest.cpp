// A flood of hand-overs while a large file is read, as a script starting the program for one
// file after another makes it: every one is a batch started in the middle of that file, and
// all of them wait on the stack as data. The window neither runs out of stack nor holds more
// files open than it has readers.
#include "BatchSupport.h"
#include "DigestFileSupport.h"
#include "DroppedNames.h"

#include <QTimer>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int Flood = 10000;

// Descriptors this process holds on files under `folder` (a canonical path).
std::size_t OpenUnder(const std::string& folder) {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError).string().starts_with(folder))
            ++count;
    }
    return count;
}

TEST_F(BatchTest, TenThousandBatchesStartedInsideAFile) {
    const std::string big = files.Path("big.bin");
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64LL << 20), 0);
    ::close(fd);
    const std::string small = File("small");

    const std::string folder = Canonical(files.Path()) + "/";
    std::size_t mostOpen = 0;
    std::size_t deepest = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        mostOpen = std::max(mostOpen, OpenUnder(folder));
        deepest = std::max(deepest, form->Batches().Depth());
    });
    watch.start(0);
    ASSERT_TRUE(SendDrop(form, UriList({big})));
    for (int i = 0; i < Flood; ++i)
        PostDroppedNames(form, {small});
    ProcessDrops();

    EXPECT_EQ(deepest, static_cast<std::size_t>(Flood) + 1);
    EXPECT_LE(mostOpen, form->Batches().Pool().Readers());
    EXPECT_LE(form->Batches().Pool().MostOpen(), form->Batches().Pool().Readers());
    const std::vector<Row> rows = Rows(form);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Flood) + 1);
    EXPECT_EQ(rows.front(), (Row{big, OracleMd5OfFile(big)}));
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], Digested("small")) << "row " << i;
    EXPECT_EQ(form->Label1->Caption(), "Sum is 10001 Files");
    EXPECT_EQ(form->Label3->Caption(), "Completed");
}

} // namespace
