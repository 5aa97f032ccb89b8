// The popup menu's check items: where they stand, when "Check Clipboard" is enabled, and what
// a digest from the clipboard marks.
#include "CheckSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <optional>

namespace {

using Outcomes = std::vector<CheckedRow>;

// Clipboard content that offers the formats it is made with and counts how often its data
// is fetched, as a foreign owner would be asked for it.
class CountingMime : public QMimeData {
public:
    CountingMime(QStringList offered, std::string text, int& fetches)
        : offered(std::move(offered)), text(std::move(text)), fetches(fetches) {}
    QStringList formats() const override { return offered; }
    bool hasFormat(const QString& format) const override { return offered.contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        ++fetches;
        return offered.contains(format) ? QVariant(QString::fromStdString(text)) : QVariant();
    }

private:
    QStringList offered;
    std::string text;
    int& fetches;
};

class CheckClipboardTest : public CheckTest {
protected:
    void Clip(const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
    // The clipboard offering `formats`, each of them giving `text` when fetched.
    void Offer(const QStringList& formats, const std::string& text = "") {
        QGuiApplication::clipboard()->setMimeData(new CountingMime(formats, text, fetches));
    }
    bool ClipboardItemEnabled() {
        form->PopupMenu1Popup(form->PopupMenu1);
        return form->nCheckClipboard->Enabled();
    }
    int fetches = 0;
};

// The group of two comes after "Clear Selected" and its separator; every item above keeps its
// place, and "Exit" follows a separator as before.
TEST_F(CheckClipboardTest, TheCheckItemsStandBeforeExit) {
    std::vector<std::string> captions;
    for (int i = 0; i < form->PopupMenu1->Count(); ++i)
        captions.push_back(form->PopupMenu1->Items(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Open Files", "Save MD5 Value", "-", "Clear All",
                                                  "Clear Selected", "-", "Check MD5 List",
                                                  "Check Clipboard", "Digest With", "-", "Exit"}));
    Clip("");
    form->PopupMenu1Popup(form->PopupMenu1);
    EXPECT_TRUE(form->nCheckMD5List->Enabled());
    EXPECT_TRUE(form->nOpenFiles->Enabled());
    EXPECT_FALSE(form->nSaveMD5Value->Enabled());
}

// Only one digest, blanks around it, counts; any other text holds none.
TEST(DigestInText, OneDigestWithBlanksAroundIt) {
    const std::string d = OracleMd5("x");
    const struct {
        std::string text;
        std::optional<std::string> digest;
    } cases[] = {
        {d, d},
        {"  \t" + d + " \r\n", d},
        {"0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcdef"},
        {"", std::nullopt},
        {" \n", std::nullopt},
        {d.substr(1), std::nullopt},
        {d + "0", std::nullopt},
        {d + "  file.iso", std::nullopt},
        {d + "\n" + d, std::nullopt},
        {"da39a3ee5e6b4b0d3255bfef95601890afd80709", std::nullopt},
        {"0123456789abcdeg0123456789abcdef", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigestInText(c.text), c.digest) << "'" << c.text << "'";
}

// Opening the menu asks which formats the clipboard offers and never fetches the content: an
// owner that is slow to send it, or holds a huge text, cannot hold the window.
TEST_F(CheckClipboardTest, EnabledFromTheOfferedFormatsWithoutFetchingThem) {
    const struct {
        QStringList formats;
        bool enabled;
    } cases[] = {
        {{"text/plain"}, true},     {{"image/png", "text/plain;charset=utf-8"}, true},
        {{"UTF8_STRING"}, true},    {{"image/png"}, false},
        {{"text/uri-list"}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        Offer(c.formats, OracleMd5("x"));
        EXPECT_EQ(ClipboardItemEnabled(), c.enabled) << c.formats.join(',').toStdString();
    }
    EXPECT_EQ(fetches, 0);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ClipboardItemEnabled()) << "an empty clipboard";
}

// The click fetches the text; text that is no digest is said so, and no row is touched.
TEST_F(CheckClipboardTest, AClickReadsTheTextAndSaysWhenItHoldsNoDigest) {
    DropFiles(form, {File("a")});
    Offer({"text/plain"}, "not a digest");
    ASSERT_TRUE(ClipboardItemEnabled());
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_GT(fetches, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The clipboard holds no MD5 digest.");
    EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), OracleMd5(ContentFor("a")), ""}}));

    Offer({"text/plain"}, OracleMd5(ContentFor("a")));
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked()[0].outcome, "Passed");
    EXPECT_EQ(boxes.size(), 1u);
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
