/*
 * Checks the pure text rules behind the save folder, the application title and the exception
 * message, then the state of the freshly made main form and its handling of escaping exceptions.
 * The first three tests feed tables of strings to free functions and need no form. The last two
 * use the fixture's form, and the final one drives real Qt mouse clicks through handlers that
 * throw.
 */
#include "Fixture.h"
#include "qt/Handles.h"

#include <QTest>
#include <string>
#include <vector>

namespace {

// The slash stays only when it is the whole folder, so "/korvane" gives "/". Bytes that are not
// valid UTF-8 must come through unchanged.
TEST(SaveDialogInitialDir, IsTheExecutablesFolderWithoutItsFinalSlash) {
    const struct {
        const char* exe;
        const char* dir;
    } cases[] = {
        {"/usr/bin/korvane", "/usr/bin"},
        {"/korvane", "/"},
        {"/opt/k v/kor.vane", "/opt/k v"},
        {"/home/u/\xff\xfe/korvane", "/home/u/\xff\xfe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveDialogInitialDir(c.exe), c.dir) << c.exe;
}

// The first stop counts, not the last: "Kor.Vane.exe" gives "Kor", and ".hidden", with its stop in
// front, gives an empty title.
TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstStopInLowerCaseAfterTheFirstLetter) {
    const struct {
        const char* exe;
        const char* title;
    } cases[] = {
        {"/usr/bin/korvane", "korvane"},
        {"/opt/KORVANE.bin", "Korvane"},
        {"/x/Kor.Vane.exe", "Kor"},
        {"/x/.hidden", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultTitle(c.exe), c.title) << c.exe;
}

// The last character decides: '/' (0x2F) is just above '.' (0x2E) and gains a stop, ',' (0x2C) is
// below and does not. An empty message stays empty.
TEST(ExceptionBox, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"Stream write error", "Stream write error."},
        {"Done.", "Done."},
        {"Why?", "Why?."}, // '?' sorts after '.'
        {"Odd,", "Odd,"},  // ',' sorts before '.'
        {"Path /", "Path /."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExceptionText(c.message), c.shown) << c.message;
}

TEST_F(MainFormTest, FormCreateSetsTheDialogsAndTheTitle) {
    EXPECT_EQ(form->OpenDialog->Options,
              (TOpenOptions{TOpenOption::ofAllowMultiSelect, TOpenOption::ofDontAddToRecent}));
    EXPECT_EQ(form->SaveDialog->Options, (TOpenOptions{TOpenOption::ofOverwritePrompt}));
    EXPECT_EQ(form->SaveDialog->InitialDir, SaveDialogStartDir(Application->ExeName()));
    EXPECT_EQ(form->OpenDialog->Title, "Open Files");
    EXPECT_EQ(form->OpenDialog->Filter, "Any Files(*.*)|*.*");
    EXPECT_EQ(form->SaveDialog->Title, "Save MD5 Value");
    EXPECT_EQ(form->SaveDialog->Filter, "MD5 Files(*.md5)|*.md5|All Files(*.*)|*.*");
    EXPECT_EQ(form->SaveDialog->DefaultExt, "*.md5");
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_FALSE(AboutForm->Visible());
}

// An exception escaping a handler is shown in the standard box captioned with the
// application's title, and the program goes on handling events.
TEST_F(MainFormTest, ExceptionFromAHandlerIsShownAndTheProgramRunsOn) {
    struct Shown {
        std::string text, caption;
        UINT flags;
    };
    std::vector<Shown> shown;
    app->MessageBoxSeam = [&](const std::string& text, const std::string& caption, UINT flags) {
        shown.push_back({text, caption, flags});
        return IDOK;
    };
    int clicks = 0;
    form->openFsb->OnClick = [&](TObject*) {
        ++clicks;
        throw Exception("Cannot create file /x/y.md5");
    };
    ShowMain();
    QTest::mouseClick(QtWidget(form->openFsb), Qt::LeftButton);
    // The second click shows that events still arrive after the first exception.
    QTest::mouseClick(QtWidget(form->openFsb), Qt::LeftButton);
    // Fatal on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(shown[0].text, "Cannot create file /x/y.md5.");
    EXPECT_EQ(shown[0].caption, Application->Title());
    EXPECT_EQ(shown[0].flags, MB_OK | MB_ICONERROR);

    // An int carries no message, yet a box must still appear, with empty text.
    form->saveFsb->OnClick = [](TObject*) { throw 42; };
    QTest::mouseClick(QtWidget(form->saveFsb), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, "");
}

} // namespace
