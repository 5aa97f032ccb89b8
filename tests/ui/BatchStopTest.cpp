// A batch that stops on an exception (memory running out as a row is appended) says what it
// did not do: the rows made stay, a check counts the lines it never reached as skipped and is
// never "All Passed", an Open batch says it stopped.
#include "CheckSupport.h"

#include <new>

namespace {

class BatchStopTest : public CheckTest {
protected:
    // The row for `path` is never made: appending it throws.
    void StopAt(const std::string& path) {
        FSeam.emplace(TMainForm::AppendRowSeam, [path](const std::string& caption) {
            if (caption == path)
                throw std::bad_alloc();
        });
    }

private:
    std::optional<ScopedSeam<decltype(TMainForm::AppendRowSeam)>> FSeam;
};

TEST_F(BatchStopTest, ACheckThatStopsCountsTheLinesNeverReached) {
    struct Case {
        const char* second; // the digest the list gives the second file
        const char* verdict;
    };
    for (const Case c : {Case{"b", "Failed 0, Unread 0, Skipped 3"},
                         Case{"changed", "Failed 1, Unread 0, Skipped 3"}}) {
        SCOPED_TRACE(c.verdict);
        form->nClearAllClick(nullptr);
        std::string text;
        for (const std::string name : {"a", "b", "c", "d", "e"}) {
            File(name);
            text += OracleMd5(ContentFor(name == "b" ? c.second : name)) + "  " + name + "\n";
        }
        StopAt(files.Path("c"));
        EXPECT_THROW(form->CheckList(List("l.md5", text)), std::bad_alloc);
        EXPECT_EQ(form->checkLv->Items()->Count(), 2) << "the rows made stay";
        ExpectCells("Sum is 2 Files", "Checked 5 Files", c.verdict);
    }
}

TEST_F(BatchStopTest, AnOpenBatchThatStopsSaysSo) {
    DialogUser user({std::vector<std::string>{File("a"), File("b"), File("c")}});
    StopAt(files.Path("b"));
    EXPECT_THROW(form->openFsbClick(nullptr), std::bad_alloc);
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("a")}));
    ExpectCells("Sum is 1 Files", "Operated 3 Files", "Stopped, 2 Files Not Read");
}

} // namespace
