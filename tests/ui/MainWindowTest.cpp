#include "Fixture.h"

#include <QImage>
#include <QWidget>

namespace {

QColor PixelAt(QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); }

TEST_F(MainFormTest, StartsAsTheLayoutDescribes) {
    ShowMain();
    EXPECT_EQ(form->Width(), 597);
    EXPECT_EQ(form->Height(), 298);
    EXPECT_EQ(form->titleLb->Caption(), "Korvane[V 2.0 Build 0123]");
    ASSERT_EQ(form->checkLv->Columns().size(), 2u);
    EXPECT_EQ(form->checkLv->Columns()[0].Caption, "FileName");
    EXPECT_EQ(form->checkLv->Columns()[0].Width, 280);
    EXPECT_EQ(form->checkLv->Columns()[1].Caption, "MD5");
    EXPECT_EQ(form->checkLv->Columns()[1].Width, 300);
    EXPECT_EQ(form->checkLv->Items()->Count(), 0);
    EXPECT_EQ(form->stepFg->Progress(), 0);
    EXPECT_EQ(form->Label1->Caption(), "");
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_EQ(form->Label3->Caption(), "");
    EXPECT_FALSE(form->ontopFcb->Checked());
}

TEST_F(MainFormTest, FrameIsBlackOverTheFaceColour) {
    ShowMain();
    QWidget* w = form->Widget();
    EXPECT_EQ(PixelAt(w, 0, 150), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(w, 596, 150), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(w, 10, 243), QColor(218, 216, 209));
}

} // namespace
