// What may happen to a batch in the one place where it lets other handlers run: inside
// DigestFile, once per file.
#include "BatchSupport.h"
#include "Fixture.h"
#include "qt/Handles.h"

#include <QTimer>
#include <QWidget>

namespace {

// Runs `action` once, from the event loop, while the file whose row was appended last has
// the caption `caption`: that is, in DigestFile's dispatch for that file.
class AtDigestOf {
public:
    AtDigestOf(TMainForm* form, std::string caption, std::function<void()> action)
        : FForm(form), FCaption(std::move(caption)), FAction(std::move(action)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(0);
    }
    bool Fired() const { return FFired; }

private:
    void Poll() {
        TListItems* items = FForm->checkLv->Items();
        if (items->Count() == 0 || (*items)[items->Count() - 1]->Caption() != FCaption)
            return;
        FTimer.stop();
        FFired = true;
        FAction();
    }
    TMainForm* FForm;
    std::string FCaption;
    std::function<void()> FAction;
    QTimer FTimer;
    bool FFired = false;
};

class BatchReentryTest : public BatchTest {
protected:
    std::vector<std::string> Files(std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(File(name));
        return paths;
    }
    std::vector<Row> AllDigested(std::initializer_list<const char*> names) {
        std::vector<Row> rows;
        for (const char* name : names)
            rows.push_back(Digested(name));
        return rows;
    }
    void ClickOpen() { QTest::mouseClick(QtWidget(form->openFsb), Qt::LeftButton); }
};

TEST_F(BatchReentryTest, ADropQueuedDuringAnOpenBatchLandsBetweenItsRows) {
    DialogUser user({Files({"a", "b", "c"})});
    user.During = [&] { EXPECT_TRUE(SendDrop(form, UriList(Files({"y", "x"})))); };
    ClickOpen();
    EXPECT_EQ(Rows(form), AllDigested({"a", "y", "x", "b", "c"}));
    EXPECT_EQ(form->Label1->Caption(), "Sum is 5 Files");
    EXPECT_EQ(form->Label2->Caption(), "Operated 3 Files") << "the outer batch's count came back";
    EXPECT_EQ(form->Label3->Caption(), "Completed");
}

TEST_F(BatchReentryTest, ASecondOpenBatchRunsToItsEndInsideTheFirst) {
    DialogUser user({Files({"b", "a"}), Files({"e", "d", "c"})});
    AtDigestOf second(form, files.Path("a"), [&] { ClickOpen(); });
    ClickOpen();
    EXPECT_TRUE(second.Fired());
    EXPECT_EQ(user.Runs(), 2);
    EXPECT_EQ(Rows(form), AllDigested({"a", "c", "d", "e", "b"}));
    EXPECT_EQ(form->Label1->Caption(), "Sum is 5 Files");
    EXPECT_EQ(form->Label2->Caption(), "Operated 2 Files") << "the outer batch's count came back";
    EXPECT_EQ(form->Label3->Caption(), "Completed");
}

TEST_F(BatchReentryTest, ADropQueuedBehindADropRunsInsideIt) {
    EXPECT_TRUE(SendDrop(form, UriList(Files({"a", "b"}))));
    EXPECT_TRUE(SendDrop(form, UriList(Files({"x"}))));
    ProcessDrops();
    EXPECT_EQ(Rows(form), AllDigested({"a", "x", "b"}));
    EXPECT_EQ(form->Label2->Caption(), "Operated 2 Files") << "the outer drop's count came back";
}

// Clear All and Clear Selected handled at the moment the batch waits on the event loop.
// Whatever goes, no removed row is touched, no digest lands in another row, and the rest of
// the batch goes on to its end.
struct Removal {
    const char* name;
    bool drop;          // the batch is a drop, else an open batch
    const char* during; // the file whose dispatch removes rows
    enum { All, Filling, First } what;
    std::vector<const char*> left;
    friend void PrintTo(const Removal& r, std::ostream* os) { *os << r.name; }
};

class BatchRemovalTest : public BatchReentryTest, public testing::WithParamInterface<Removal> {};

TEST_P(BatchRemovalTest, RemovedRowsAreLeftAloneAndTheBatchGoesOn) {
    const Removal& r = GetParam();
    const std::vector<std::string> names = Files({"a", "b", "c"});
    // The row being filled, kept alive past its removal to see that nothing writes to it.
    std::shared_ptr<TListItem> filling;
    AtDigestOf remove(form, files.Path(r.during), [&] {
        TListItems* items = form->checkLv->Items();
        filling = (*items)[items->Count() - 1]->Ref().lock();
        if (r.what == Removal::All) {
            form->nClearAllClick(form->nClearAll);
        } else {
            const int row = r.what == Removal::Filling ? items->Count() - 1 : 0;
            form->checkLv->SetSelected((*items)[row]);
            form->nClearSelectedClick(form->nClearSelected);
        }
    });
    if (r.drop) {
        DropFiles(form, names);
    } else {
        DialogUser user({names});
        ClickOpen();
    }
    ASSERT_TRUE(remove.Fired());
    if (r.what != Removal::First) {
        EXPECT_EQ(filling->Owner(), nullptr);
        EXPECT_EQ(filling->SubItems.Count(), 0) << "a removed row got a digest";
    }
    std::vector<Row> left;
    for (const char* name : r.left)
        left.push_back(Digested(name));
    EXPECT_EQ(Rows(form), left);
    EXPECT_EQ(form->Label3->Caption(), "Completed");
    if (!left.empty()) {
        EXPECT_EQ(form->Label1->Caption(), "Sum is " + std::to_string(left.size()) + " Files");
    }
}

INSTANTIATE_TEST_SUITE_P(
    , BatchRemovalTest,
    testing::Values(Removal{"OpenClearAllAtFirst", false, "a", Removal::All, {"b", "c"}},
                    Removal{"OpenClearAllAtLast", false, "c", Removal::All, {}},
                    Removal{"OpenClearFillingRow", false, "b", Removal::Filling, {"a", "c"}},
                    Removal{"OpenClearEarlierRow", false, "b", Removal::First, {"b", "c"}},
                    Removal{"DropClearAllInMiddle", true, "b", Removal::All, {"c"}},
                    Removal{"DropClearFillingRow", true, "a", Removal::Filling, {"b", "c"}},
                    Removal{"DropClearEarlierRow", true, "c", Removal::First, {"b", "c"}}),
    [](const testing::TestParamInfo<Removal>& info) { return info.param.name; });

// Clear All during the drop's last name leaves the cells as Clear All left them: nothing is
// reported for a name whose row is gone.
TEST_F(BatchReentryTest, ARowRemovedDuringTheLastNameOfADropGetsNoReport) {
    AtDigestOf clear(form, files.Path("b"), [&] { form->nClearAllClick(form->nClearAll); });
    DropFiles(form, Files({"a", "b"}));
    EXPECT_TRUE(clear.Fired());
    EXPECT_EQ(form->checkLv->Items()->Count(), 0);
    EXPECT_EQ(form->Label1->Caption(), "");
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_EQ(form->Label3->Caption(), "");
}

// Exit (the popup item), the title bar's close button and the window system's close all end
// the application: a batch stops at its next file, and an outer batch stops with it.
struct Ending {
    const char* name;
    bool drop;
    bool nested; // the ending comes inside a drop queued behind the batch
    void (*end)(TMainForm*);
    friend void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }
};

class BatchEndingTest : public BatchReentryTest, public testing::WithParamInterface<Ending> {};

TEST_P(BatchEndingTest, TheBatchStopsAtItsNextFile) {
    const Ending& e = GetParam();
    const std::vector<std::string> names = Files({"a", "b", "c"});
    AtDigestOf end(form, files.Path(e.nested ? "x" : "a"), [&] { e.end(form); });
    if (e.drop) {
        EXPECT_TRUE(SendDrop(form, UriList(names)));
        if (e.nested) {
            EXPECT_TRUE(SendDrop(form, UriList(Files({"x", "y"}))));
        }
        ProcessDrops();
    } else {
        DialogUser user({names});
        if (e.nested)
            user.During = [&] { SendDrop(form, UriList(Files({"x", "y"}))); };
        ClickOpen();
    }
    EXPECT_TRUE(end.Fired());
    EXPECT_TRUE(app->Terminated());
    // The file being read when the end came is not read to its end first: it gets no digest.
    const std::vector<Row> unread =
        e.nested ? std::vector<Row>{Bare("a"), Bare("x")} : std::vector<Row>{Bare("a")};
    EXPECT_EQ(Rows(form), unread);
    // A drop that arrives now is released unread when the window goes.
    SendDrop(form, UriList({names[0]}));
}

INSTANTIATE_TEST_SUITE_P(
    , BatchEndingTest,
    testing::Values(
        Ending{"ExitInOpenBatch", false, false, [](TMainForm* f) { f->nExitClick(f->nExit); }},
        Ending{"ExitInDrop", true, false, [](TMainForm* f) { f->nExitClick(f->nExit); }},
        Ending{"CloseButtonInDrop", true, false,
               [](TMainForm* f) { QTest::mouseClick(QtWidget(f->sbClose), Qt::LeftButton); }},
        Ending{"WindowClosedInOpenBatch", false, false, [](TMainForm* f) { QtWidget(f)->close(); }},
        Ending{"ExitInDropInsideOpenBatch", false, true,
               [](TMainForm* f) { f->nExitClick(f->nExit); }},
        Ending{"ExitInDropInsideDrop", true, true, [](TMainForm* f) { f->nExitClick(f->nExit); }}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

} // namespace
