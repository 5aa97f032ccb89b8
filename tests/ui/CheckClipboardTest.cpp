// The popup menu's check items: where they stand, when "Check Clipboard" is enabled, and what
// a digest from the clipboard marks.
#include "CheckSupport.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using Outcomes = std::vector<CheckedRow>;

class CheckClipboardTest : public CheckTest {
protected:
    void Clip(const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
    bool ClipboardItemEnabled() {
        form->PopupMenu1Popup(form->PopupMenu1);
        return form->nCheckClipboard->Enabled();
    }
};

// The group of two comes after "Clear Selected" and its separator; every item above keeps its
// place, and "Exit" follows a separator as before.
TEST_F(CheckClipboardTest, TheCheckItemsStandBeforeExit) {
    std::vector<std::string> captions;
    for (int i = 0; i < form->PopupMenu1->Count(); ++i)
        captions.push_back(form->PopupMenu1->Items(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Open Files", "Save MD5 Value", "-", "Clear All",
                                                  "Clear Selected", "-", "Check MD5 List",
                                                  "Check Clipboard", "-", "Exit"}));
    Clip("");
    form->PopupMenu1Popup(form->PopupMenu1);
    EXPECT_TRUE(form->nCheckMD5List->Enabled());
    EXPECT_TRUE(form->nOpenFiles->Enabled());
    EXPECT_FALSE(form->nSaveMD5Value->Enabled());
}

TEST_F(CheckClipboardTest, EnabledForOneDigestOnTheClipboard) {
    const std::string d = OracleMd5("x");
    const struct {
        std::string text;
        bool enabled;
    } cases[] = {
        {d, true},
        {"  \t" + d + " \r\n", true},
        {"0123456789ABCDEF0123456789abcdef", true},
        {"", false},
        {d.substr(1), false},
        {d + "0", false},
        {d + "  file.iso", false},
        {d + "\n" + d, false},
        {"da39a3ee5e6b4b0d3255bfef95601890afd80709", false},
        {"0123456789abcdeg0123456789abcdef", false},
    };
    for (const auto& c : cases) {
        Clip(c.text);
        EXPECT_EQ(ClipboardItemEnabled(), c.enabled) << "'" << c.text << "'";
    }
}

// With no row selected every digested row is checked, and the one that has the digest is
// selected; with a row selected only that row is.
TEST_F(CheckClipboardTest, ChecksTheSelectedRowOrEveryDigestedRow) {
    DropFiles(form, {File("a"), File("b"), files.Path("gone"), File("c")});
    Clip(" " + OracleMd5(ContentFor("c")) + "\n");
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), OracleMd5(ContentFor("a")), "Failed"},
                                   {files.Path("b"), OracleMd5(ContentFor("b")), "Failed"},
                                   {files.Path("gone"), "", ""},
                                   {files.Path("c"), OracleMd5(ContentFor("c")), "Passed"}}));
    ExpectCells("Sum is 4 Files", "Checked 3 Files", "Failed 2, Unread 0");
    EXPECT_EQ(SelectedIndex(), 3) << "the row that has the digest";

    form->checkLv->SetSelected((*form->checkLv->Items())[1]);
    Clip(OracleMd5(ContentFor("b")));
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked()[1].outcome, "Passed");
    EXPECT_EQ(Checked()[0].outcome, "Failed") << "the other rows keep what they showed";
    ExpectCells("Sum is 4 Files", "Checked 1 Files", "All Passed");
    EXPECT_EQ(SelectedIndex(), 1);

    form->checkLv->SetSelected((*form->checkLv->Items())[2]);
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked()[2].outcome, "Unread") << "a row whose file was not read";
    ExpectCells("Sum is 4 Files", "Checked 1 Files", "Failed 0, Unread 1");
}

} // namespace
