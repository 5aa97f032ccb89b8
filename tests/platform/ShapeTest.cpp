// The shape that frames the windows and the status cells, drawn at the scales of high-density
// screens.
#include "BareForm.h"
#include "ExtCtrls.h"
#include "qt/Handles.h"

#include <QImage>
#include <QWidget>

namespace {

constexpr QRgb Fill = qRgb(218, 216, 209);

class ScaledShapeTest : public BareControlTest<TShape> {
protected:
    void SetUp() override {
        BareControlTest::SetUp();
        control->BrushColor = RGB(218, 216, 209);
        control->PenColor = clBlack;
        ASSERT_NO_FATAL_FAILURE(ShowAt(10, 10, 40, 19));
    }
    // The shape as a screen of `scale` device pixels to a logical one shows it (what
    // QT_SCALE_FACTOR gives the whole application), red wherever nothing was drawn.
    QImage DrawnAt(qreal scale) const {
        QWidget* widget = QtWidget(control);
        QImage image(widget->size() * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::red);
        widget->render(&image);
        return image;
    }
};

// Each side of the one-pixel outline covers both device pixels of its logical pixel, at every
// edge alike, and the fill starts right inside it.
TEST_F(ScaledShapeTest, TheOutlineCoversWholeLogicalPixels) {
    const QImage image = DrawnAt(2);
    ASSERT_EQ(image.size(), QSize(80, 38));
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
