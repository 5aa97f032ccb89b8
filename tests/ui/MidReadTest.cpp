// What may happen while a large file is read: the window dispatches its waiting events about
// once a frame, so every handler may run in the middle of a file, with the same rules as in
// the dispatch before it is read.
#include "BatchSupport.h"
#include "DigestFileSupport.h"
#include "qt/Handles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs `action` once, from the event loop, when `file` (a canonical path) is open and some of
// it has been read: in a dispatch in the middle of its reading. Files are read ahead of their
// turn, so with `form` given it waits too until the file's row, captioned `caption`, is the
// last: the file is then the one the batch is on.
class MidRead {
public:
    MidRead(std::string file, std::function<void()> action, TMainForm* form = nullptr,
            std::string caption = {})
        : FFile(std::move(file)), FAction(std::move(action)), FForm(form),
          FCaption(std::move(caption)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(0);
    }
    bool Fired() const { return FFired; }
    long long FiredAt() const { return FFiredAt; }

private:
    void Poll() {
        const long long offset = OpenFileOffset(FFile);
        if (offset <= 0)
            return;
        if (FForm) {
            TListItems* items = FForm->checkLv->Items();
            if (items->Count() == 0 || (*items)[items->Count() - 1]->Caption() != FCaption)
                return;
        }
        FTimer.stop();
        FFired = true;
        FFiredAt = offset;
        FAction();
    }
    std::string FFile;
    std::function<void()> FAction;
    TMainForm* FForm;
    std::string FCaption;
    QTimer FTimer;
    bool FFired = false;
    long long FFiredAt = -1;
};

// Large enough that its reader, on a thread of its own, is still at it when the window, which
// may be kept from the processor on a busy machine, next looks.
constexpr long long BigSize = 256LL << 20;

class MidReadTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
        big = files.Path("big.bin");
        // Mostly a hole, read at memory speed; data at both ends so the digest shows them.
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block = RandomBytes(4096, 11);
        ASSERT_EQ(::ftruncate(fd, BigSize), 0);
        ASSERT_EQ(::pwrite(fd, block.data(), block.size(), 0), 4096);
        ASSERT_EQ(::pwrite(fd, block.data(), block.size(), BigSize - 4096), 4096);
        ::close(fd);
        bigCanonical = Canonical(big);
    }
    std::vector<std::string> Names(std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(File(name));
        return paths;
    }
    std::string big, bigCanonical;
};

// A second batch started in the middle of the big file runs to its end there; then the big
// file is read on from where it was and gets its own digest.
struct Nested {
    const char* name;
    bool byDrop; // else through the Open dialog
    friend void PrintTo(const Nested& n, std::ostream* os) { *os << n.name; }
};

class MidReadNestedTest : public MidReadTest, public testing::WithParamInterface<Nested> {};

TEST_P(MidReadNestedTest, BothBatchesGetTheirRightDigests) {
    const std::vector<std::string> inner = Names({"x", "y"});
    const std::string after = File("after");
    DialogUser user({inner});
    MidRead nest(bigCanonical, [&] {
        if (GetParam().byDrop)
            EXPECT_TRUE(SendDrop(form, UriList(inner)));
        else
            QTest::mouseClick(QtWidget(form->openFsb), Qt::LeftButton);
    });
    const int dialogRuns = GetParam().byDrop ? 0 : 1;
    DropFiles(form, {big, after});

    ASSERT_TRUE(nest.Fired());
    EXPECT_LT(nest.FiredAt(), BigSize);
    EXPECT_EQ(user.Runs(), dialogRuns);
    std::vector<Row> expected;
    for (const std::string& path : {big, inner[0], inner[1], after})
        expected.push_back({path, OracleMd5OfFile(path)});
    EXPECT_EQ(Rows(form), expected);
    EXPECT_EQ(form->Label1->Caption(), "Sum is 4 Files");
    EXPECT_EQ(form->Label3->Caption(), "Completed");
}

INSTANTIATE_TEST_SUITE_P(, MidReadNestedTest,
                         testing::Values(Nested{"Drop", true}, Nested{"OpenDialog", false}),
                         [](const testing::TestParamInfo<Nested>& info) {
                             return info.param.name;
                         });

// Rows removed in the middle of the big file. When its own row goes, the big file is read no
// further (the gauge hears nothing more of it) and no digest lands anywhere; the batch goes on.
struct MidRemoval {
    const char* name;
    enum { All, Filling, Earlier } what;
    bool bigDigested;
    friend void PrintTo(const MidRemoval& r, std::ostream* os) { *os << r.name; }
};

class MidReadRemovalTest : public MidReadTest, public testing::WithParamInterface<MidRemoval> {};

TEST_P(MidReadRemovalTest, RemovedRowGetsNothingAndTheBatchGoesOn) {
    const MidRemoval& r = GetParam();
    const std::string before = File("before");
    const std::string after = File("after");
    GaugeWatcher gauge(form->stepFg, bigCanonical);
    std::shared_ptr<TListItem> bigRow;
    std::size_t stepsAtRemoval = 0;
    MidRead remove(
        bigCanonical,
        [&] {
            TListItems* items = form->checkLv->Items();
            bigRow = (*items)[items->Count() - 1]->Ref().lock();
            if (r.what == MidRemoval::All) {
                form->nClearAllClick(form->nClearAll);
            } else {
                form->checkLv->SetSelected((*items)[r.what == MidRemoval::Filling ? 1 : 0]);
                form->nClearSelectedClick(form->nClearSelected);
            }
            // Clear All puts the gauge to 0 itself; what comes after is the reading's.
            stepsAtRemoval = gauge.Steps().size();
        },
        form, big);
    DropFiles(form, {before, big, after});

    ASSERT_TRUE(remove.Fired());
    ASSERT_NE(bigRow, nullptr);
    EXPECT_EQ(bigRow->Caption(), big);
    std::vector<Row> left;
    if (r.what == MidRemoval::Filling)
        left.push_back(Digested("before"));
    if (r.bigDigested) {
        EXPECT_EQ(bigRow->Owner(), form->checkLv->Items());
        left.push_back({big, OracleMd5OfFile(big)});
    } else {
        EXPECT_EQ(bigRow->Owner(), nullptr);
        EXPECT_EQ(bigRow->SubItems.Count(), 0) << "a removed row got a digest";
        // Nothing more of the big file reached the gauge once its row was gone.
        for (std::size_t i = stepsAtRemoval; i < gauge.Steps().size(); ++i)
            EXPECT_EQ(gauge.Steps()[i].position, -1) << "the big file was read on";
    }
    left.push_back(Digested("after"));
    EXPECT_EQ(Rows(form), left);
    EXPECT_EQ(form->Label1->Caption(), "Sum is " + std::to_string(left.size()) + " Files");
    EXPECT_EQ(form->Label3->Caption(), "Completed");
    EXPECT_EQ(OpenFileOffset(bigCanonical), -1) << "the big file was left open";
}

INSTANTIATE_TEST_SUITE_P(
    , MidReadRemovalTest,
    testing::Values(MidRemoval{"ClearAll", MidRemoval::All, false},
                    MidRemoval{"ClearSelectedFillingRow", MidRemoval::Filling, false},
                    MidRemoval{"ClearSelectedEarlierRow", MidRemoval::Earlier, true}),
    [](const testing::TestParamInfo<MidRemoval>& info) { return info.param.name; });

// A pasted digest of another algorithm reads the files again; a row removed while that goes on
// keeps exactly what it had, and the check goes on with the others.
TEST_F(MidReadTest, ARowRemovedWhileItsFileIsReadForAPastedDigestGetsNothing) {
    const std::string before = File("before");
    const std::string after = File("after");
    DropFiles(form, {before, big, after});
    const std::string md5OfBig = OracleMd5OfFile(big);
    QGuiApplication::clipboard()->setText(
        QString::fromStdString("sha256:" + OracleDigestOfFile("sha256sum", after)));
    std::shared_ptr<TListItem> bigRow;
    MidRead remove(bigCanonical, [&] {
        bigRow = (*form->checkLv->Items())[1]->Ref().lock();
        form->checkLv->SetSelected(bigRow.get());
        form->nClearSelectedClick(form->nClearSelected);
        form->checkLv->SetSelected(nullptr);
    });
    form->checkLv->SetSelected(nullptr);
    form->nCheckClipboardClick(form->nCheckClipboard);

    ASSERT_TRUE(remove.Fired());
    ASSERT_NE(bigRow, nullptr);
    EXPECT_EQ(bigRow->Caption(), big);
    EXPECT_EQ(bigRow->Owner(), nullptr);
    ASSERT_EQ(bigRow->SubItems.Count(), 1) << "a removed row got an outcome";
    EXPECT_EQ(bigRow->SubItems[0], md5OfBig);
    const auto row = [&](int index) {
        const TListItem* item = (*form->checkLv->Items())[index];
        return std::vector<std::string>{item->Caption(), item->SubItems[0], item->SubItems[1]};
    };
    ASSERT_EQ(form->checkLv->Items()->Count(), 2);
    EXPECT_EQ(row(0), (std::vector<std::string>{before, OracleDigestOfFile("sha256sum", before),
                                                "Failed"}));
    EXPECT_EQ(row(1),
              (std::vector<std::string>{after, OracleDigestOfFile("sha256sum", after), "Passed"}));
    EXPECT_EQ(form->Label3->Caption(), "Failed 1, Unread 0");
    EXPECT_EQ(OpenFileOffset(bigCanonical), -1) << "the big file was left open";
}

// A digest pasted in the middle of a batch's file is checked first, its file read again, and the
// batch then goes on to its end with its own count and closing text.
TEST_F(MidReadTest, APasteInTheMiddleOfABatchIsCheckedFirst) {
    const std::string early = File("early");
    const std::string after = File("after");
    DropFiles(form, {early});
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(OracleDigestOfFile("sha1sum", early)));
    std::string shownAtPaste;
    MidRead paste(
        bigCanonical,
        [&] {
            form->nCheckClipboardClick(form->nCheckClipboard);
            shownAtPaste = (*form->checkLv->Items())[0]->SubItems[0];
        },
        form, big);
    DropFiles(form, {big, after});

    ASSERT_TRUE(paste.Fired());
    EXPECT_EQ(shownAtPaste, OracleMd5OfFile(early)) << "the paste waits for the dispatch to end";
    TListItems* items = form->checkLv->Items();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ((*items)[0]->SubItems[0], OracleDigestOfFile("sha1sum", early));
    EXPECT_EQ((*items)[0]->SubItems[1], "Passed");
    for (int i : {1, 2})
        EXPECT_EQ((*items)[i]->SubItems.Count(), 1) << "row " << i << " was checked";
    EXPECT_EQ((*items)[1]->SubItems[0], OracleMd5OfFile(big));
    EXPECT_EQ((*items)[2]->SubItems[0], OracleMd5OfFile(after));
    ExpectCells("Sum is 3 Files", "Operated 2 Files", "Completed");
}

// Exit, the close button and the window system's close in the middle of the big file: the
// reading stops there, the file is closed, and the batch takes no further name.
struct MidEnding {
    const char* name;
    void (*end)(TMainForm*);
    friend void PrintTo(const MidEnding& e, std::ostream* os) { *os << e.name; }
};

class MidReadEndingTest : public MidReadTest, public testing::WithParamInterface<MidEnding> {};

TEST_P(MidReadEndingTest, TheReadingStopsAtOnce) {
    const std::string after = File("after");
    GaugeWatcher gauge(form->stepFg, bigCanonical);
    std::size_t stepsAtEnd = 0;
    MidRead end(bigCanonical, [&] {
        stepsAtEnd = gauge.Steps().size();
        GetParam().end(form);
    });
    DropFiles(form, {big, after});

    ASSERT_TRUE(end.Fired());
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(gauge.Steps().size(), stepsAtEnd) << "the big file was read on";
    EXPECT_EQ(OpenFileOffset(bigCanonical), -1) << "the big file was left open";
    EXPECT_EQ(Rows(form), std::vector<Row>{Bare("big.bin")});
}

INSTANTIATE_TEST_SUITE_P(
    , MidReadEndingTest,
    testing::Values(MidEnding{"Exit", [](TMainForm* f) { f->nExitClick(f->nExit); }},
                    MidEnding{"CloseButton",
                              [](TMainForm* f) {
                                  QTest::mouseClick(QtWidget(f->sbClose), Qt::LeftButton);
                              }},
                    MidEnding{"WindowClosed", [](TMainForm* f) { QtWidget(f)->close(); }}),
    [](const testing::TestParamInfo<MidEnding>& info) { return info.param.name; });

// Between two dispatches the window handles what the user does: the roll-up button and a
// drag of the title strip take effect in the middle of the file.
TEST_F(MidReadTest, TheTitleBarAnswersWhileAFileIsRead) {
    ASSERT_EQ(form->Height(), 298);
    const int left = form->Left();
    MidRead roll(bigCanonical, [&] {
        QTest::mouseClick(QtWidget(form->sbScroll), Qt::LeftButton);
        QWidget* strip = QtWidget(form->titleImg);
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(300, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(340, 10), strip->mapToGlobal(QPointF(340, 10)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(340, 10));
    });
    DropFiles(form, {big});

    ASSERT_TRUE(roll.Fired());
    EXPECT_LT(roll.FiredAt(), BigSize);
    EXPECT_EQ(form->Height(), 24);
    EXPECT_EQ(form->Left(), left + 40);
    EXPECT_EQ(Rows(form), (std::vector<Row>{{big, OracleMd5OfFile(big)}}));
}

} // namespace
