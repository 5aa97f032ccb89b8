// The flat gauge on a form of its own, set up as the main window's layout sets it up.
#include "BareForm.h"
#include "FlatControls.h"
#include "qt/Handles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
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

// Every change is taken at once and told, in order; the screen follows with the window's next
// frame, so nothing is painted while the values come.
TEST_F(GaugeTest, TakesEveryValueInOrderAndPaintsTheLastWithTheNextFrame) {
    std::vector<int> taken;
    gauge->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, gauge);
        taken.push_back(gauge->Progress());
    };
    PaintRecorder recorder(gauge);
    for (const int value : {40, 40, 0, -3, 57, 100, 101, 99})
        gauge->SetProgress(value);
    EXPECT_EQ(taken, (std::vector<int>{40, 0, 57, 100, 99}));
    EXPECT_TRUE(recorder.Painted.empty()) << "painted before the event loop ran";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.Painted.empty(); }));
    EXPECT_EQ(recorder.Painted.back(), 99);
    gauge->OnChange = nullptr;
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
