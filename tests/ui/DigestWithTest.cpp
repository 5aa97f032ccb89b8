// Digesting in another algorithm than MD5: the "Digest With" submenu, the rows and the header of
// their column, what a row's tooltip tells, and the lists Save writes, each checked by the
// coreutils tool of its algorithm.
#include "CheckSupport.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace {

using digestcore::Algorithm;

// An algorithm the menu offers, its item and the coreutils tool that computes it.
struct Offered {
    const char* caption;
    TMenuItem* TMainForm::*item;
    Algorithm algorithm;
    const char* tool;
    const char* extension;
};

const Offered kOffered[] = {
    {"MD5", &TMainForm::nDigestMD5, Algorithm::Md5, "md5sum", "*.md5"},
    {"SHA-1", &TMainForm::nDigestSHA1, Algorithm::Sha1, "sha1sum", "*.sha1"},
    {"SHA-256", &TMainForm::nDigestSHA256, Algorithm::Sha256, "sha256sum", "*.sha256"},
    {"SHA-512", &TMainForm::nDigestSHA512, Algorithm::Sha512, "sha512sum", "*.sha512"},
    {"BLAKE2b", &TMainForm::nDigestBLAKE2b, Algorithm::Blake2b, "b2sum", "*.b2"},
};

const Offered& OfferedFor(Algorithm algorithm) {
    for (const Offered& o : kOffered)
        if (o.algorithm == algorithm)
            return o;
    throw std::logic_error("not offered");
}

struct ToolRun {
    int exitCode;
    std::string output;
};

// `program args...` run in `folder`, standard output alone.
ToolRun RunTool(const std::string& folder, const std::string& program, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder));
    p.start(QString::fromStdString(program), args);
    if (!p.waitForFinished(30000))
        return {-1, program + " did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString()};
}

class DigestWithTest : public CheckTest {
protected:
    // Chooses the algorithm as the user does: a click on its item.
    void Choose(Algorithm algorithm) { QtAction(form->*OfferedFor(algorithm).item)->trigger(); }
    // Files of the folder, dropped in the algorithm chosen.
    void Drop(Algorithm algorithm, const std::vector<std::string>& names) {
        Choose(algorithm);
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(File(name));
        DropFiles(form, paths);
    }
    std::string Header() const { return form->checkLv->Columns()[1].Caption; }
    void ClearRow(int index) {
        form->checkLv->SetSelected((*form->checkLv->Items())[index]);
        form->nClearSelectedClick(nullptr);
    }
    // Saves the list to `name` in the folder; the dialog's default extension meanwhile.
    std::string Save(const std::string& name) {
        std::string extension;
        const ScopedSeam<decltype(TFileDialog::ExecuteSeam)> user(
            TFileDialog::ExecuteSeam, [&](TFileDialog& dialog) {
                extension = dialog.DefaultExt;
                dialog.FileName = files.Path(name);
                return true;
            });
        form->saveFsbClick(nullptr);
        return extension;
    }
};

// After "Check Clipboard", before the separator above "Exit": one radio item per algorithm,
// MD5 checked at start, one checked at a time.
TEST_F(DigestWithTest, TheSubmenuOffersTheAlgorithmsOneCheckedAtATime) {
    TPopupMenu* menu = form->PopupMenu1;
    std::vector<TMenuItem*> items;
    for (int i = 0; i < menu->Count(); ++i)
        items.push_back(menu->Items(i));
    const auto at = std::find(items.begin(), items.end(), form->nDigestWith);
    ASSERT_NE(at, items.end());
    EXPECT_EQ(*(at - 1), form->nCheckClipboard);
    EXPECT_EQ(*(at + 1), form->N3);
    EXPECT_EQ(form->nDigestWith->Caption(), "Digest With");
    ASSERT_EQ(form->nDigestWith->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form->nDigestWith->Items(i), form->*kOffered[i].item);
        EXPECT_EQ(form->nDigestWith->Items(i)->Caption(), kOffered[i].caption);
        EXPECT_TRUE(form->nDigestWith->Items(i)->RadioItem());
    }
    const auto checked = [&] {
        std::string marks;
        for (const Offered& o : kOffered)
            marks += (form->*o.item)->Checked() ? "x" : ".";
        return marks;
    };
    EXPECT_EQ(checked(), "x....");
    EXPECT_EQ(form->DigestAlgorithm(), Algorithm::Md5);
    Choose(Algorithm::Sha512);
    EXPECT_EQ(checked(), "...x.");
    Choose(Algorithm::Sha512);
    EXPECT_EQ(checked(), "...x.") << "a second click keeps the choice";
    EXPECT_EQ(form->DigestAlgorithm(), Algorithm::Sha512);
    EXPECT_TRUE(form->SetDigestAlgorithm(Algorithm::Sha1));
    EXPECT_EQ(checked(), ".x...");
    EXPECT_FALSE(form->SetDigestAlgorithm(Algorithm::Sha224)) << "not offered";
    EXPECT_EQ(checked(), ".x...");
}

// Every way rows come digests them in the algorithm checked: drops, the Open dialog, folders.
TEST_F(DigestWithTest, NewRowsAreDigestedInTheCheckedAlgorithm) {
    for (const Offered& o : kOffered) {
        SCOPED_TRACE(o.caption);
        form->nClearAllClick(nullptr);
        Drop(o.algorithm, {"a", "b"});
        const std::string opened = File("c");
        DialogUser user({std::vector<std::string>{opened}});
        form->openFsbClick(nullptr);
        File("tree/d");
        form->DigestFolder(files.Path("tree"));
        std::vector<Row> expected;
        for (const char* name : {"a", "b", "c", "tree/d"})
            expected.emplace_back(files.Path(name), OracleDigestOfFile(o.tool, files.Path(name)));
        EXPECT_EQ(Rows(form), expected);
        EXPECT_EQ(Header(), o.caption);
    }
}

// The header names the algorithm the rows share, "Digest" for several, and follows rows as
// they come and go; a BLAKE2b row is told from a SHA-512 one of the same length.
TEST_F(DigestWithTest, TheHeaderFollowsTheRowsAlgorithms) {
    EXPECT_EQ(Header(), "MD5");
    files.MakeFolder("folder");
    Choose(Algorithm::Sha256);
    DropFiles(form, {files.Path("folder")});
    EXPECT_EQ(Header(), "MD5") << "a row without a digest has no algorithm";
    const struct {
        const char* what;
        std::function<void()> act;
        std::string header;
    } steps[] = {
        {"SHA-256 rows",
         [&] {
             Drop(Algorithm::Sha256, {"a", "b"});
         },
         "SHA-256"},
        {"an MD5 row among them", [&] { Drop(Algorithm::Md5, {"c"}); }, "Digest"},
        {"the MD5 row removed", [&] { ClearRow(3); }, "SHA-256"},
        {"Clear All", [&] { form->nClearAllClick(nullptr); }, "MD5"},
        {"BLAKE2b rows", [&] { Drop(Algorithm::Blake2b, {"d"}); }, "BLAKE2b"},
        {"a SHA-512 row beside them", [&] { Drop(Algorithm::Sha512, {"e"}); }, "Digest"},
        {"the BLAKE2b row removed", [&] { ClearRow(0); }, "SHA-512"},
        {"MD5 rows after Clear All",
         [&] {
             form->nClearAllClick(nullptr);
             Drop(Algorithm::Md5, {"f"});
         },
         "MD5"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(Header(), step.header) << step.what;
        EXPECT_EQ(Model()->headerData(1, Qt::Horizontal).toString().toStdString(), step.header)
            << step.what;
    }
}

// A list of 128-digit lines whose name tells nothing is read in both algorithms; each row is
// noted with the one that matched, so the header, the tooltip and Save say BLAKE2b.
TEST_F(DigestWithTest, ACheckNotesWhichOfTwoAlgorithmsMatched) {
    File("a");
    File("b");
    const std::string list =
        List("list", OracleDigestOfFile("b2sum", files.Path("a")) + "  a\n" +
                         OracleDigestOfFile("b2sum", files.Path("b")) + "  b\n");
    form->CheckList(list);
    ExpectCells("Sum is 2 Files", "Checked 2 Files", "All Passed");
    EXPECT_EQ(Headers(), (std::vector<std::string>{"FileName", "BLAKE2b", "Result"}));
    EXPECT_EQ(Save("again.b2"), "*.b2");
    const ToolRun check = RunTool(files.Root(), "b2sum", {"-c", "again.b2"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// A digest wider than the column is read whole in the row's tooltip and by screen readers;
// the columns keep their widths, so the window and the list keep their size, with no
// horizontal scroll bar.
TEST_F(DigestWithTest, ALongDigestIsReadWholeAndTheListKeepsItsWidth) {
    const int width = form->Width(), height = form->Height();
    const std::vector<TListColumn> layout = form->checkLv->Columns();
    Drop(Algorithm::Md5, {"m"});
    Drop(Algorithm::Sha512, {"s0", "s1", "s2"});
    // The list learns of appended rows as it paints its next frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount({}) == 4; }));
    const std::string path = files.Path("s0");
    const std::string sha = OracleDigestOfFile("sha512sum", path);
    const auto tip = [&](int row, int column, int role) {
        return Model()->data(Model()->index(row, column), role).toString().toStdString();
    };
    EXPECT_EQ(tip(1, 1, Qt::ToolTipRole), "SHA-512 " + sha);
    EXPECT_EQ(tip(1, 0, Qt::ToolTipRole), path + "\nSHA-512 " + sha);
    EXPECT_EQ(tip(0, 1, Qt::ToolTipRole), "") << "an MD5 digest fits its column";
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(View());
    ASSERT_NE(view, nullptr);
    QAccessibleTableInterface* table = view->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name).toStdString(), sha);
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Description).toStdString(), "SHA-512 " + sha);

    EXPECT_EQ(form->Width(), width);
    EXPECT_EQ(form->Height(), height);
    EXPECT_EQ(form->checkLv->Width(), 590);
    ASSERT_EQ(form->checkLv->Columns().size(), layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i)
        EXPECT_EQ(form->checkLv->Columns()[i].Width, layout[i].Width);
    QCoreApplication::processEvents();
    EXPECT_FALSE(View()->horizontalScrollBar()->isVisible());
}

// Names that take the tools' backslash form, a plain one and one in a sub-folder of the list's.
const std::vector<std::string> kNames = {"plain.iso", "back\\slash", "two\nlines", "sub/x y"};

// Rows of one algorithm save as its tool writes them, byte for byte, and its -c passes every
// file.
TEST_F(DigestWithTest, RowsOfOneAlgorithmSaveAsItsToolWritesThem) {
    files.MakeFolder("sub");
    for (const Offered& o : kOffered) {
        SCOPED_TRACE(o.caption);
        form->nClearAllClick(nullptr);
        Drop(o.algorithm, kNames);
        const std::string list = std::string("list") + (o.extension + 1);
        EXPECT_EQ(Save(list), o.extension);
        QStringList names;
        for (const std::string& name : kNames)
            names.push_back(QString::fromStdString(name));
        // MD5 lines stay as they always were (SaveListTest): CR LF, a backslash alone kept.
        if (o.algorithm != Algorithm::Md5) {
            EXPECT_EQ(ReadBytes(files.Path(list)), RunTool(files.Root(), o.tool, names).output);
        }
        const ToolRun check = RunTool(files.Root(), o.tool, {"-c", QString::fromStdString(list)});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_EQ(QString::fromStdString(check.output).count(": OK"), 4) << check.output;
    }
}

// Rows of several algorithms save as tagged lines, each as cksum writes it, and cksum -c
// checks them all.
TEST_F(DigestWithTest, RowsOfSeveralAlgorithmsSaveAsTaggedLines) {
    files.MakeFolder("sub");
    const char* const cksumNames[] = {"md5", "sha1", "sha256", "sha512", "blake2b"};
    std::string written;
    for (std::size_t i = 0; i < std::size(kOffered); ++i) {
        const std::string name = kNames[i % kNames.size()] + std::to_string(i);
        Drop(kOffered[i].algorithm, {name});
        written +=
            RunTool(files.Root(), "cksum", {"-a", cksumNames[i], QString::fromStdString(name)})
                .output;
    }
    EXPECT_EQ(Header(), "Digest");
    EXPECT_EQ(Save("mixed"), "*.md5") << "the dialog keeps its own";
    EXPECT_EQ(ReadBytes(files.Path("mixed")), written);
    const ToolRun check = RunTool(files.Root(), "cksum", {"-c", "mixed"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(QString::fromStdString(check.output).count(": OK"), 5) << check.output;
}

} // namespace
