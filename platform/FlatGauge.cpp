#include "FlatControls.h"

#include "qt/Bridge.h"

#include <QPainter>
#include <algorithm>

namespace {

class GaugeWidget : public Bridged<QWidget> {
public:
    explicit GaugeWidget(TFlatGauge* gauge) : Bridged(gauge), FGauge(gauge) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor back = ToQColor(FGauge->Color());
        const QColor bar = ToQColor(FGauge->BarColor);
        p.fillRect(rect(), back);
        p.setPen(ToQColor(FGauge->BorderColor));
        p.drawRect(rect().adjusted(0, 0, -1, -1));

        const QRect inner = rect().adjusted(2, 2, -2, -2);
        const int span = std::max(1, FGauge->MaxValue - FGauge->MinValue);
        const int filled = inner.width() * (FGauge->Progress() - FGauge->MinValue) / span;
        const QRect barRect(inner.left(), inner.top(), filled, inner.height());
        p.fillRect(barRect, bar);
        if (!FGauge->ShowText)
            return;

        // The text takes the background colour where it crosses the bar and the bar's
        // colour elsewhere, so it reads over both.
        const QString text = QString::number(FGauge->Progress()) + " %";
        p.setFont(font());
        p.setClipRect(barRect);
        p.setPen(back);
        p.drawText(inner, Qt::AlignCenter, text);
        p.setClipRect(QRect(barRect.right() + 1, inner.top(), inner.width() - filled,
                            inner.height()));
        p.setPen(bar);
        p.drawText(inner, Qt::AlignCenter, text);
    }

private:
    TFlatGauge* FGauge;
};

} // namespace

TFlatGauge::TFlatGauge(TComponent* AOwner) : TControl(AOwner) {
    SetWidget(new GaugeWidget(this));
}

void TFlatGauge::SetProgress(int value) {
    const int clamped = std::clamp(value, MinValue, MaxValue);
    if (clamped == FProgress)
        return;
    FProgress = clamped;
    Repaint();
}
