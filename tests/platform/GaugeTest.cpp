// The flat gauge on a form of its own, set up as the main window's layout sets it up.
#include "BareForm.h"
#include "FlatControls.h"
#include "qt/Handles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <numeric>
#include <vector>

namespace {

// Records the gauge's value at each paint, so the test sees what the user saw and when.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(TFlatGauge* gauge) : FGauge(gauge) {
        QtWidget(gauge)->installEventFilter(this);
    }
    std::vector<int> Painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            Painted.push_back(FGauge->Progress());
        return false;
    }

private:
    TFlatGauge* FGauge;
};

class GaugeTest : public BareControlTest<TFlatGauge> {
protected:
    void SetUp() override {
        BareControlTest::SetUp();
        gauge = control;
        gauge->SetColor(RGB(218, 216, 209));
        gauge->BarColor = RGB(51, 102, 153);
        gauge->BorderColor = RGB(102, 94, 85);
        gauge->SetFont(TFont{"Verdana", 14, clWindowText, true, false});
        ASSERT_NO_FATAL_FAILURE(ShowAt(26, 220, 546, 20));
        QCoreApplication::processEvents();
    }
    QImage Picture() const { return QtWidget(gauge)->grab().toImage(); }
    TFlatGauge* gauge = nullptr;
};

TEST_F(GaugeTest, ClampsToItsRange) {
    const struct {
        int set, shown;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {57, 57}, {100, 100}, {101, 100}, {100000, 100}};
    for (const auto& c : cases) {
        gauge->SetProgress(c.set);
        EXPECT_EQ(gauge->Progress(), c.shown) << "set " << c.set;
    }
}

// The digest loop keeps the event loop from running, so a change must paint by itself.
TEST_F(GaugeTest, PaintsAtOnceOnChangeAndNotOtherwise) {
    PaintRecorder recorder(gauge);
    gauge->SetProgress(40);
    EXPECT_EQ(recorder.Painted, std::vector<int>{40});
    gauge->SetProgress(40);
    gauge->SetProgress(0);
    gauge->SetProgress(-3); // clamps to 0: no change
    EXPECT_EQ(recorder.Painted, (std::vector<int>{40, 0}));
}

TEST_F(GaugeTest, RepaintsAtOnceEveryTime) {
    PaintRecorder recorder(gauge);
    std::vector<int> set(100);
    std::iota(set.begin(), set.end(), 1);
    for (int v : set)
        gauge->SetProgress(v);
    EXPECT_EQ(recorder.Painted, set);
}

// The inner area starts 2 pixels in; its filled share is rounded down to whole pixels.
TEST_F(GaugeTest, BarCoversItsShareOfTheInnerWidth) {
    const QColor bar(51, 102, 153), back(218, 216, 209), border(102, 94, 85);
    const int inner = 546 - 4;
    for (int value : {0, 1, 33, 50, 99, 100}) {
        gauge->SetProgress(value);
        const QImage img = Picture();
        const int filled = inner * value / 100;
        EXPECT_EQ(img.pixelColor(0, 10), border) << value;
        EXPECT_EQ(img.pixelColor(1, 3), back) << value; // the 1-pixel gap inside the border
        // Sample away from the centred text, on the top inner row.
        const int y = 2;
        if (filled > 0) {
            EXPECT_EQ(img.pixelColor(2 + filled - 1, y), bar) << value;
        }
        if (filled < inner) {
            EXPECT_EQ(img.pixelColor(2 + filled, y), back) << value;
        }
    }
}

// The text reads "N %" and swaps colours where it crosses the bar.
TEST_F(GaugeTest, TextShowsTheValueInBothColours) {
    const QColor bar(51, 102, 153), back(218, 216, 209);
    auto textColours = [&](const QImage& img) {
        bool onBar = false, onBack = false;
        for (int x = 230; x < 316; ++x)
            for (int y = 4; y < 16; ++y) {
                const QColor c = img.pixelColor(x, y);
                // Near-background pixels inside the bar are text, and bar-coloured pixels
                // outside it are text.
                onBar |= x < 2 + 542 * gauge->Progress() / 100 && c == back;
                onBack |= x >= 2 + 542 * gauge->Progress() / 100 && c == bar;
            }
        return std::pair(onBar, onBack);
    };
    gauge->SetProgress(0);
    EXPECT_EQ(textColours(Picture()), std::pair(false, true));
    gauge->SetProgress(100);
    EXPECT_EQ(textColours(Picture()), std::pair(true, false));
    gauge->SetProgress(50); // the bar ends mid-text: both colours
    EXPECT_EQ(textColours(Picture()), std::pair(true, true));
}

} // namespace
