// Lists of the digests downloads publish, checked in the main window: each line in its own
// algorithm, a 128-digit line whose list does not tell checked both ways in one read, a
// clear-signed list, a bare digest beside its file, and lines not understood shown as skipped.
#include "CheckSupport.h"

#include <QAccessible>
#include <QAccessibleTableInterface>

namespace {

using Outcomes = std::vector<CheckedRow>;

using CheckDigestsTest = CheckTest;

TEST_F(CheckDigestsTest, EachLineInTheAlgorithmItsDigestTells) {
    for (const char* name : {"a", "b", "c", "d", "e"})
        File(name);
    const std::string b2 = Digest("b2sum", "d");
    const std::string list =
        List("CHECKSUMS", Digest("sha256sum", "a") + "  a\n" + Digest("sha1sum", "b") + " *b\n" +
                              "SHA512 (c) = " + Digest("sha512sum", "c") + "\n" + b2 + "  d\n" +
                              Digest("sha512sum", "e") + "  e\n" + Digest("md5sum", "a") + "  e\n");
    form->CheckList(list);
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), Digest("sha256sum", "a"), "Passed"},
                                   {files.Path("b"), Digest("sha1sum", "b"), "Passed"},
                                   {files.Path("c"), Digest("sha512sum", "c"), "Passed"},
                                   {files.Path("d"), b2, "Passed"},
                                   {files.Path("e"), Digest("sha512sum", "e"), "Passed"},
                                   {files.Path("e"), Digest("md5sum", "e"), "Failed"}}));
    ExpectCells("Sum is 6 Files", "Checked 6 Files", "Failed 1, Unread 0");
    EXPECT_TRUE(boxes.empty());
    // A digest wider than its column is read whole in the row's tooltip and by screen readers.
    std::string tip;
    form->checkLv->OnInfoTip(nullptr, (*form->checkLv->Items())[0], tip);
    EXPECT_EQ(tip, "Passed, digest " + Digest("sha256sum", "a"));
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(View());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tableInterface()->cellAt(3, 0)->text(QAccessible::Description),
              QString::fromStdString(files.Path("d") + "\nPassed, digest " + b2));
    EXPECT_EQ(view->tableInterface()->cellAt(3, 1)->text(QAccessible::Name),
              QString::fromStdString(b2));
}

// The list's name says SHA-512: a BLAKE2b digest in it is not taken for a match.
TEST_F(CheckDigestsTest, TheListsNameBreaksTheTie) {
    File("a");
    form->CheckList(List("SHA512SUMS", Digest("b2sum", "a") + "  a\n"));
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), Digest("sha512sum", "a"), "Failed"}}));
}

TEST_F(CheckDigestsTest, ClearSignedListAndBareDigest) {
    File("Fedora-x.iso");
    const std::string sha = Digest("sha256sum", "Fedora-x.iso");
    form->CheckList(
        List("Fedora-x-CHECKSUM", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n"
                                  "# Fedora-x.iso: 3000 bytes\nSHA256 (Fedora-x.iso) = " +
                                      sha +
                                      "\n-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAdFiEE\n=ab\n"
                                      "-----END PGP SIGNATURE-----\n"));
    ExpectCells("Sum is 1 Files", "Checked 1 Files", "All Passed");
    EXPECT_EQ(form->Label3->Hint(), "") << "nothing suggests the signature was verified";

    File("go.tar.gz");
    form->CheckList(List("go.tar.gz.sha256", Digest("sha256sum", "go.tar.gz")));
    EXPECT_EQ(Checked().back(),
              (CheckedRow{files.Path("go.tar.gz"), Digest("sha256sum", "go.tar.gz"), "Passed"}));
    ExpectCells("Sum is 2 Files", "Checked 1 Files", "All Passed");
}

// A cut line never lets the check read "All Passed": it is counted, and its number told.
TEST_F(CheckDigestsTest, LinesNotUnderstoodAreSkippedAndTold) {
    File("a");
    const std::string sha = Digest("sha256sum", "a");
    form->CheckList(List("SHA256SUMS", sha + "  a\n" + sha.substr(0, 50) + "  a\n\njunk\n"));
    ExpectCells("Sum is 1 Files", "Checked 1 Files", "Failed 0, Unread 0, Skipped 2");
    EXPECT_EQ(form->Label3->Hint(), "Lines not understood and skipped: 2, 4.");
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(QtWidget(form->Label3));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Description), "Lines not understood and skipped: 2, 4.");

    form->CheckList(List("ok.md5", OracleMd5OfFile(files.Path("a")) + "  a\n"));
    ExpectCells("Sum is 2 Files", "Checked 1 Files", "All Passed");
    EXPECT_EQ(form->Label3->Hint(), "") << "the tooltip goes with the verdict it told of";
}

// A list that holds no digest line in any algorithm is refused without naming one.
TEST_F(CheckDigestsTest, ListWithoutDigestLinesIsRefused) {
    const std::string list = List("SHA256SUMS", "junk\n");
    form->CheckList(list);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The list \"" + list + "\" holds no digest line.");
}

} // namespace
