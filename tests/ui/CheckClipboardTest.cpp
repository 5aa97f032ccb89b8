// The popup menu's check items: where they stand, when "Check Clipboard" is enabled, and what
// a digest from the clipboard marks.
#include "CheckSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cctype>
#include <optional>
#include <unistd.h>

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

// One digest of any length a list may hold, blanks around it, perhaps after a prefix that names
// its algorithm as download pages print it; any other text holds none.
TEST(DigestInText, OneDigestWithBlanksAroundItAndAnAgreeingPrefix) {
    using digestcore::Algorithm;
    using digestcore::Algorithms;
    // Distinct digits of each length, in lower and upper case.
    const auto hex = [](std::size_t digits) {
        std::string text;
        for (std::size_t i = 0; i < digits; ++i)
            text += "0123456789abcdef"[(i * 7 + digits) % 16];
        return text;
    };
    const auto upper = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string md5 = hex(32), sha1 = hex(40), sha224 = hex(56), sha256 = hex(64),
                      sha384 = hex(96), long128 = hex(128);
    const Algorithms tie(Algorithm::Sha512, Algorithm::Blake2b);
    const struct {
        std::string text;
        std::optional<TPastedDigest> digest;
    } cases[] = {
        {md5, TPastedDigest{md5, Algorithm::Md5}},
        {"  \t" + md5 + " \r\n", TPastedDigest{md5, Algorithm::Md5}},
        {upper(md5), TPastedDigest{md5, Algorithm::Md5}},
        {sha1, TPastedDigest{sha1, Algorithm::Sha1}},
        {sha224, TPastedDigest{sha224, Algorithm::Sha224}},
        {sha256, TPastedDigest{sha256, Algorithm::Sha256}},
        {sha384, TPastedDigest{sha384, Algorithm::Sha384}},
        {long128, TPastedDigest{long128, tie}},
        // Prefixes as registries and release pages print them, case ignored.
        {"sha256:" + sha256, TPastedDigest{sha256, Algorithm::Sha256}},
        {" SHA256:" + upper(sha256) + "\n", TPastedDigest{sha256, Algorithm::Sha256}},
        {"SHA-256: " + sha256, TPastedDigest{sha256, Algorithm::Sha256}},
        {"md5:" + md5, TPastedDigest{md5, Algorithm::Md5}},
        {"sha1:" + sha1, TPastedDigest{sha1, Algorithm::Sha1}},
        {"sha224:" + sha224, TPastedDigest{sha224, Algorithm::Sha224}},
        {"sha384:" + sha384, TPastedDigest{sha384, Algorithm::Sha384}},
        {"sha512:" + long128, TPastedDigest{long128, Algorithm::Sha512}},
        {"blake2b:" + long128, TPastedDigest{long128, Algorithm::Blake2b}},
        {"b2:" + long128, TPastedDigest{long128, Algorithm::Blake2b}},
        // A prefix that disagrees with the length, or names nothing known.
        {"sha256:" + md5, std::nullopt},
        {"md5:" + sha256, std::nullopt},
        {"sha512:" + sha256, std::nullopt},
        {"sha1:" + long128, std::nullopt},
        {"sha3:" + sha256, std::nullopt},
        {"file.iso:" + sha256, std::nullopt},
        {":" + sha256, std::nullopt},
        {"sha256:", std::nullopt},
        {"sha256:sha256:" + sha256, std::nullopt},
        {"sha256 " + sha256, std::nullopt},
        // No digest, a cut or overlong one, two, a name with it, a non-digit.
        {"", std::nullopt},
        {" \n", std::nullopt},
        {md5.substr(1), std::nullopt},
        {md5 + "0", std::nullopt},
        {hex(48), std::nullopt},
        {hex(130), std::nullopt},
        {md5 + "  file.iso", std::nullopt},
        {md5 + "\n" + md5, std::nullopt},
        {sha256 + " " + sha256, std::nullopt},
        {"0123456789abcdeg0123456789abcdef", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<TPastedDigest> found = DigestInText(c.text);
        EXPECT_EQ(found.has_value(), c.digest.has_value()) << "'" << c.text << "'";
        if (found && c.digest) {
            EXPECT_EQ(found->Hex, c.digest->Hex) << "'" << c.text << "'";
            EXPECT_TRUE(found->Kinds == c.digest->Kinds) << "'" << c.text << "'";
        }
    }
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
    EXPECT_EQ(boxes[0].text, "The clipboard holds no digest.");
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

// A digest in another algorithm than the rows': their files are read again in it, and each row
// shows the digest it has now. A file gone since it was digested is Unread and keeps what it
// showed; a row without a digest is not checked.
TEST_F(CheckClipboardTest, ADigestOfAnotherAlgorithmReadsTheFilesAgainInIt) {
    DropFiles(form, {File("a"), File("b"), files.Path("gone"), File("c"), File("d")});
    const std::string md5OfD = OracleMd5(ContentFor("d"));
    ASSERT_EQ(::unlink(files.Path("d").c_str()), 0);
    Clip("sha256:" + Digest("sha256sum", "c"));
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(boxes.size(), 0u);
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), Digest("sha256sum", "a"), "Failed"},
                                   {files.Path("b"), Digest("sha256sum", "b"), "Failed"},
                                   {files.Path("gone"), "", ""},
                                   {files.Path("c"), Digest("sha256sum", "c"), "Passed"},
                                   {files.Path("d"), md5OfD, "Unread"}}));
    ExpectCells("Sum is 5 Files", "Checked 4 Files", "Failed 2, Unread 1");
    EXPECT_EQ(SelectedIndex(), 3) << "the row that has the digest";
    EXPECT_EQ(form->stepFg->Progress(), 100);

    // Rows that hold SHA-256 now are compared as they stand: a file changed since then is not
    // read again. The one left in MD5 is.
    const std::string sha256OfC = Digest("sha256sum", "c");
    files.Write("c", "changed");
    Clip(Digest("sha256sum", "b"));
    form->checkLv->SetSelected(nullptr);
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), Digest("sha256sum", "a"), "Failed"},
                                   {files.Path("b"), Digest("sha256sum", "b"), "Passed"},
                                   {files.Path("gone"), "", ""},
                                   {files.Path("c"), sha256OfC, "Failed"},
                                   {files.Path("d"), md5OfD, "Unread"}}));
    ExpectCells("Sum is 5 Files", "Checked 4 Files", "Failed 2, Unread 1");
    EXPECT_EQ(SelectedIndex(), 1);
}

// With a row selected only its file is read again; the others keep their digests and outcomes.
TEST_F(CheckClipboardTest, OnlyTheSelectedRowIsReadAgain) {
    DropFiles(form, {File("a"), File("b")});
    form->checkLv->SetSelected((*form->checkLv->Items())[1]);
    Clip(" " + Digest("sha1sum", "b") + "\n");
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), OracleMd5(ContentFor("a")), ""},
                                   {files.Path("b"), Digest("sha1sum", "b"), "Passed"}}));
    ExpectCells("Sum is 2 Files", "Checked 1 Files", "All Passed");
    EXPECT_EQ(SelectedIndex(), 1);
}

// 128 digits that no prefix names are SHA-512 or BLAKE2b: one read computes both, and the row
// shows the one that matches, else the SHA-512 digest. A prefix leaves no doubt.
TEST_F(CheckClipboardTest, ADigestOf128DigitsIsCheckedBothWaysInOneRead) {
    DropFiles(form, {File("a"), File("b")});
    Clip(Digest("b2sum", "b"));
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), Digest("sha512sum", "a"), "Failed"},
                                   {files.Path("b"), Digest("b2sum", "b"), "Passed"}}));
    ExpectCells("Sum is 2 Files", "Checked 2 Files", "Failed 1, Unread 0");

    Clip("blake2b:" + Digest("b2sum", "a"));
    form->checkLv->SetSelected(nullptr);
    form->nCheckClipboardClick(form->nCheckClipboard);
    EXPECT_EQ(Checked()[0], (CheckedRow{files.Path("a"), Digest("b2sum", "a"), "Passed"}));
}

} // namespace
