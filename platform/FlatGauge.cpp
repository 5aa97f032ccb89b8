#include "FlatControls.h"

#include "qt/Bridge.h"

#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <array>

namespace {

class GaugeWidget : public Bridged<QWidget> {
public:
    explicit GaugeWidget(TFlatGauge* gauge) : Bridged(gauge), FGauge(gauge) {
        // Every pixel is painted here, so nothing beneath needs painting first: the gauge
        // repaints at once up to a hundred times per file.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor back = ToQColor(FGauge->Color());
        const QColor bar = ToQColor(FGauge->BarColor);
        const QColor border = ToQColor(FGauge->BorderColor);
        // The 1-pixel border as four fills: stroking it with a pen cost more than the rest of
        // the paint together.
        const QRect r = rect();
        p.fillRect(r.adjusted(1, 1, -1, -1), back);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), border);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), border);
        p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), border);
        p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), border);

        const QRect inner = r.adjusted(2, 2, -2, -2);
        const int span = std::max(1, FGauge->MaxValue - FGauge->MinValue);
        const int filled = inner.width() * (FGauge->Progress() - FGauge->MinValue) / span;
        const QRect barRect(inner.left(), inner.top(), filled, inner.height());
        p.fillRect(barRect, bar);
        if (!FGauge->ShowText)
            return;

        // The text takes the background colour where it crosses the bar and the bar's
        // colour elsewhere, so it reads over both.
        const QStaticText& text = Text();
        const QSizeF size = text.size();
        const QPointF at(inner.left() + (inner.width() - size.width()) / 2,
                         inner.top() + (inner.height() - size.height()) / 2);
        p.setFont(font());
        p.setClipRect(barRect);
        p.setPen(back);
        p.drawStaticText(at, text);
        p.setClipRect(QRect(barRect.right() + 1, inner.top(), inner.width() - filled,
                            inner.height()));
        p.setPen(bar);
        p.drawStaticText(at, text);
    }

private:
    // Each value's text is laid out once per font, not twice per paint: a file moves the gauge
    // up to a hundred times, each painted at once.
    const QStaticText& Text() {
        if (FTextFont != font()) {
            FTextFont = font();
            for (auto& text : FTexts)
                text = QStaticText();
        }
        const int value = FGauge->Progress();
        const bool cached = value >= 0 && value < static_cast<int>(FTexts.size());
        QStaticText& text = cached ? FTexts[static_cast<size_t>(value)] : FOther;
        const QString wanted = QString::number(value) + " %";
        if (text.text() != wanted) {
            text.setText(wanted);
            text.prepare(QTransform(), FTextFont);
        }
        return text;
    }

    TFlatGauge* FGauge;
    std::array<QStaticText, 101> FTexts;
    QStaticText FOther;
    QFont FTextFont;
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
