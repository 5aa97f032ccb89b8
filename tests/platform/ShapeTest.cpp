// The shape that frames the windows and the status cells, drawn at the scales of high-density
// screens.
#include "BareForm.h"
#include "ExtCtrls.h"
#include "qt/Handles.h"

#include <QImage>
#include <QWidget>
#include <cstdlib>

namespace {

constexpr QRgb Fill = qRgb(218, 216, 209);

// The application is made at a scale of 2, as QT_SCALE_FACTOR sets it for a user.
class ScaledShapeTest : public BareControlTest<TShape> {
protected:
    void SetUp() override {
        setenv("QT_SCALE_FACTOR", "2", 1);
        BareControlTest::SetUp();
        control->BrushColor = RGB(218, 216, 209);
        control->PenColor = clBlack;
        ASSERT_NO_FATAL_FAILURE(ShowAt(10, 10, 40, 19));
    }
    void TearDown() override {
        BareControlTest::TearDown();
        unsetenv("QT_SCALE_FACTOR");
    }
};

// Each side of the one-pixel outline covers both device pixels of its logical pixel, at every
// edge alike, and the fill starts right inside it.
TEST_F(ScaledShapeTest, TheOutlineCoversWholeLogicalPixels) {
    const QImage image = QtWidget(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(80, 38)) << "not drawn at a scale of 2";
    const auto at = [&](int x, int y) { return image.pixel(x, y) & 0xffffff; };
    const int mid = 19, w = image.width(), h = image.height();
    const struct {
        const char* side;
        QPoint outline[2];
        QPoint inside;
    } cases[] = {
        {"left", {{0, mid}, {1, mid}}, {2, mid}},
        {"right", {{w - 1, mid}, {w - 2, mid}}, {w - 3, mid}},
        {"top", {{mid, 0}, {mid, 1}}, {mid, 2}},
        {"bottom", {{mid, h - 1}, {mid, h - 2}}, {mid, h - 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        for (const QPoint& p : c.outline)
            EXPECT_EQ(at(p.x(), p.y()), 0u) << p.x() << "," << p.y();
        EXPECT_EQ(at(c.inside.x(), c.inside.y()), Fill & 0xffffff);
    }
}

} // namespace
