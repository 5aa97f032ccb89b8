// The flat push button and check box on forms of their own: what they draw and which keys
// press them.
#include "BareForm.h"
#include "FlatControls.h"
#include "qt/Handles.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace {

class FlatCheckBoxTest : public BareControlTest<TFlatCheckBox> {
protected:
    void SetUp() override {
        BareControlTest::SetUp();
        control->SetColor(RGB(218, 216, 209));
        control->SetFont(TFont{"Verdana", 12, clWindowText, false, false});
        control->SetCaption("On Top");
        control->SetChecked(true);
        ASSERT_NO_FATAL_FAILURE(ShowAt(15, 248, 68, 17));
    }
    // How many pixels of the box's picture have exactly `color`.
    int Count(QRgb color) const {
        QCoreApplication::processEvents();
        const QImage image =
            QtWidget(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xffffff) == (color & 0xffffff);
        return count;
    }
};

// A box that does not answer must look so: no white face, no black text or check, only grey,
// while the enabled box shows both.
TEST_F(FlatCheckBoxTest, DisabledIsDrawnGreyedOut) {
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), grey = qRgb(128, 128, 128);
    EXPECT_GT(Count(white), 0);
    EXPECT_GT(Count(black), 0);
    control->SetEnabled(false);
    EXPECT_EQ(Count(white), 0) << "the box's face";
    EXPECT_EQ(Count(black), 0) << "the text and the check";
    EXPECT_GT(Count(grey), 0);
    control->SetEnabled(true);
    EXPECT_GT(Count(black), 0) << "enabled again, drawn as before";
}

class FlatButtonKeysTest : public BareControlTest<TFlatSpeedButton> {
protected:
    void SetUp() override {
        BareControlTest::SetUp();
        control->SetCaption("Ok");
        control->OnClick = [this](TObject*) { ++clicks; };
        ASSERT_NO_FATAL_FAILURE(ShowAt(10, 10, 75, 25));
        QtWidget(form)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidget(form)));
    }
    // Clicks the button takes from `key` pressed in its window.
    int ClicksOf(Qt::Key key) {
        clicks = 0;
        QTest::keyClick(QtWidget(form), key);
        return clicks;
    }
    int clicks = 0;
};

// Return, Enter and Escape press the button only once it is made default or cancel, and no
// longer when it is made neither again.
TEST_F(FlatButtonKeysTest, DefaultAndCancelTakeTheirKeys) {
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape};
    for (const Qt::Key key : keys)
        EXPECT_EQ(ClicksOf(key), 0) << key;
    control->SetDefault(true);
    EXPECT_EQ(ClicksOf(Qt::Key_Return), 1);
    EXPECT_EQ(ClicksOf(Qt::Key_Enter), 1);
    EXPECT_EQ(ClicksOf(Qt::Key_Escape), 0);
    control->SetCancel(true);
    EXPECT_EQ(ClicksOf(Qt::Key_Escape), 1);
    control->SetDefault(false);
    control->SetCancel(false);
    for (const Qt::Key key : keys)
        EXPECT_EQ(ClicksOf(key), 0) << key;
}

} // namespace
