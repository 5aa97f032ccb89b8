// The drop batch, fed by drop events on the main window.
#include "BatchSupport.h"
#include "Fixture.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using DropBatchTest = BatchTest;

TEST_F(DropBatchTest, ThreeFilesComeInTheFileManagersOrder) {
    DropFiles(form, {File("c.txt"), File("A.txt"), File("b.txt")});
    EXPECT_EQ(Rows(form),
              (std::vector<Row>{Digested("c.txt"), Digested("A.txt"), Digested("b.txt")}));
    ExpectCells("Sum is 3 Files", "Operated 3 Files", "Completed");
}

TEST_F(DropBatchTest, ADropIsHandledWhenTheLoopRunsNotWhenItArrives) {
    EXPECT_TRUE(SendDrop(form, UriList({File("late.txt")})));
    EXPECT_EQ(form->checkLv->Items()->Count(), 0);
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("late.txt")}));
}

TEST_F(DropBatchTest, AFolderOnTwoRowsIsReportedAsNotCalculated) {
    form->checkLv->Items()->Add()->SetCaption("one");
    form->checkLv->Items()->Add()->SetCaption("two");
    form->stepFg->SetProgress(55);
    DropFiles(form, {files.MakeFolder("folder")});
    EXPECT_EQ(Rows(form), (std::vector<Row>{{"one", ""}, {"two", ""}, {files.Path("folder"), ""}}));
    ExpectCells("Sum is 3 Files", "", "Can Not Calculate Folder!");
    EXPECT_EQ(form->stepFg->Progress(), 55);
}

// Once a name failed, the middle cell stays empty for the rest of the drop.
TEST_F(DropBatchTest, AFolderThenAFileEndsCompletedWithTheMiddleCellEmpty) {
    DropFiles(form, {files.MakeFolder("folder"), File("after.txt")});
    EXPECT_EQ(Rows(form), (std::vector<Row>{{files.Path("folder"), ""}, Digested("after.txt")}));
    ExpectCells("Sum is 2 Files", "", "Completed");
}

// Unlike the Open dialog, a drop keeps a link's own path: the file manager named the link.
TEST_F(DropBatchTest, ADroppedLinkKeepsItsOwnPath) {
    File("target.txt");
    const std::string link = files.Path("link.txt");
    ASSERT_EQ(::symlink("target.txt", link.c_str()), 0);
    DropFiles(form, {link});
    ASSERT_EQ(form->checkLv->Items()->Count(), 1);
    EXPECT_EQ((*form->checkLv->Items())[0]->Caption(), link);
}

TEST_F(DropBatchTest, TheSameFileTwiceGivesTwoRows) {
    const std::string path = File("twice.txt");
    DropFiles(form, {path, path});
    EXPECT_EQ(Rows(form), std::vector<Row>(2, Digested("twice.txt")));
}

// Names are used whole at every length, well past the 127 bytes an old fixed buffer held.
TEST_F(DropBatchTest, LongNamesAreUsedWhole) {
    ASSERT_LT(files.Root().size(), 100u);
    for (const size_t length : {127u, 128u, 300u, 1000u}) {
        form->checkLv->Items()->Clear();
        std::string relative;
        // Folders of 100 bytes until the rest fits in one last name.
        while (files.Root().size() + 1 + relative.size() + 100 + 1 < length) {
            relative += std::string(100, 'd') + "/";
            files.MakeFolder(relative);
        }
        relative += std::string(length - files.Root().size() - 1 - relative.size(), 'f');
        const std::string path = File(relative);
        ASSERT_EQ(path.size(), length);
        DropFiles(form, {path});
        SCOPED_TRACE(length);
        EXPECT_EQ(Rows(form), (std::vector<Row>{Digested(relative)}));
    }
}

// A name of PATH_MAX bytes or more can name no file. It keeps its row, as a file not digested,
// under a caption cut at a character's end and marked with an ellipsis, so that the list
// does not lay out megabytes at every repaint; a shorter name is shown whole.
TEST_F(DropBatchTest, NamesNoFileCanHaveKeepARowWithACutCaption) {
    const std::string ellipsis = "\u2026";
    const std::string euro = "\xe2\x82\xac"; // three bytes, to be cut across
    const struct {
        const char* what;
        std::string name;
        std::string caption;
    } cases[] = {
        {"just short enough", "/" + std::string(PATH_MAX - 2, 'a'),
         "/" + std::string(PATH_MAX - 2, 'a')},
        {"PATH_MAX bytes", "/" + std::string(PATH_MAX - 1, 'b'),
         "/" + std::string(PATH_MAX - 2, 'b') + ellipsis},
        {"ten megabytes", "/" + std::string(10 << 20, 'c'),
         "/" + std::string(PATH_MAX - 2, 'c') + ellipsis},
        {"a character across the cut", "/" + std::string(PATH_MAX - 3, 'd') + euro + "tail",
         "/" + std::string(PATH_MAX - 3, 'd') + ellipsis},
        {"not UTF-8 at the cut", "/" + std::string(PATH_MAX - 3, 'e') + "\xff\xfe\xfd",
         "/" + std::string(PATH_MAX - 3, 'e') + "\xff" + ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->checkLv->Items()->Clear();
        DropFiles(form, {c.name, File("after.txt")});
        const std::vector<Row> rows = Rows(form);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].first.size(), c.caption.size());
        EXPECT_TRUE(rows[0].first == c.caption) << "the caption differs";
        EXPECT_EQ(rows[0].second, "");
        EXPECT_EQ(rows[1], Digested("after.txt"));
        ExpectCells("Sum is 2 Files", "", "Completed");
    }
}

TEST_F(DropBatchTest, ANameThatIsNotUtf8IsDigestedUnderItsOwnBytes) {
    const std::string name = "\xc3\x28-\xfe\xff x%41.txt";
    DropFiles(form, {File(name)});
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested(name)}));
    ExpectCells("Sum is 1 Files", "Operated 1 Files", "Completed");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Shown(form, 0, 0)
            .endsWith(QString::fromUtf8("\xef\xbf\xbd(-\xef\xbf\xbd\xef\xbf\xbd x%41.txt"));
    }));
}

// A FIFO with no writer must not keep the window waiting. Should the batch block on it all
// the same, a writer comes along after a while so that the test fails instead of hanging.
TEST_F(DropBatchTest, AFifoIsNotWaitedFor) {
    const std::string fifo = files.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false}, rescued{false};
    std::thread rescuer([&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        while (!done) {
            // Succeeds only while a reader holds it open; closing it ends that reader's wait.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                rescued = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    DropFiles(form, {fifo, File("next.txt")});
    done = true;
    rescuer.join();
    EXPECT_FALSE(rescued);
    EXPECT_EQ(Rows(form), (std::vector<Row>{{fifo, ""}, Digested("next.txt")}));
    ExpectCells("Sum is 2 Files", "", "Completed");
}

// Only local files are names; comments, other schemes and other hosts are left out, and
// "file://localhost/" and "file:/" are local.
TEST_F(DropBatchTest, OnlyLocalFilesOfTheUriListBecomeRows) {
    const std::string a = File("a.txt"), b = File("b.txt"), c = File("c.txt");
    const auto bytes = [](const std::string& path) { return QByteArray::fromStdString(path); };
    const QByteArray list = QByteArrayList{"# a comment",
                                           "http://example.org/x.txt",
                                           "file://elsewhere" + bytes(a),
                                           "file://localhost" + bytes(a) + "\r",
                                           "file:" + bytes(b),
                                           "\r",
                                           "file://" + bytes(c)}
                                .join('\n');
    EXPECT_TRUE(SendDrop(form, list));
    ProcessDrops();
    EXPECT_EQ(Rows(form),
              (std::vector<Row>{Digested("a.txt"), Digested("b.txt"), Digested("c.txt")}));
    ExpectCells("Sum is 3 Files", "Operated 3 Files", "Completed");
}

TEST_F(DropBatchTest, ADropWithNoLocalFileIsRefused) {
    form->Label2->SetCaption("before");
    EXPECT_FALSE(SendDrop(form, "http://example.org/x.txt\r\n"));
    ProcessDrops();
    EXPECT_EQ(form->checkLv->Items()->Count(), 0);
    EXPECT_EQ(form->Label2->Caption(), "before");
}

} // namespace
