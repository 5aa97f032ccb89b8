#include "FlatControls.h"

#include "qt/Accessible.h"
#include "qt/Bridge.h"
#include "qt/Handles.h"

#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <array>
#include <tuple>

namespace {

class GaugeWidget : public Bridged<QWidget> {
public:
    explicit GaugeWidget(TFlatGauge* gauge) : Bridged(gauge), FGauge(gauge) {
        // Every pixel is painted here, so nothing beneath needs painting first: the gauge
        // repaints with every frame while a large file is read.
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
        if (!FGauge->ShowText) {
            Announce();
            return;
        }

        const QRect box = TextBox(inner);
        p.drawImage(box.topLeft(), TextPatch(inner, barRect, back, bar));
        Announce();
    }

private:
    // A screen reader hears of the value the user sees: a file moves the gauge up to a hundred
    // times, and each change told would pass through the accessibility bus at once.
    void Announce() {
        const int value = FGauge->Progress();
        if (value == FAnnounced)
            return;
        FAnnounced = value;
        AnnounceValue(this, value);
    }

    // Where the value's text stands: centred in the inner area, whole pixels around it.
    QPointF TextAt(const QRect& inner) {
        const QSizeF size = Text().size();
        return QPointF(inner.left() + (inner.width() - size.width()) / 2,
                       inner.top() + (inner.height() - size.height()) / 2);
    }
    QRect TextBox(const QRect& inner) {
        return QRectF(TextAt(inner), Text().size()).toAlignedRect().intersected(inner);
    }

    // The text's box as painted over the bar and the background, made once per value and look
    // and then copied: a file moves the gauge up to a hundred times. The
    // text takes the background colour where it crosses the bar and the bar's colour
    // elsewhere, so it reads over both.
    const QImage& TextPatch(const QRect& inner, const QRect& barRect, const QColor& back,
                            const QColor& bar) {
        const auto look =
            std::make_tuple(font(), back, bar, size(), FGauge->MinValue, FGauge->MaxValue);
        if (look != FPatchLook) {
            FPatchLook = look;
            for (auto& patch : FPatches)
                patch = QImage();
        }
        const int value = FGauge->Progress();
        const bool cached = value >= 0 && value < static_cast<int>(FPatches.size());
        QImage& patch = cached ? FPatches[static_cast<size_t>(value)] : FOtherPatch;
        if (!cached || patch.isNull()) {
            const QRect box = TextBox(inner);
            patch = QImage(box.size(), QImage::Format_RGB32);
            QPainter p(&patch);
            p.translate(-box.topLeft());
            p.fillRect(box, back);
            p.fillRect(barRect.intersected(box), bar);
            p.setFont(font());
            p.setClipRect(barRect);
            p.setPen(back);
            p.drawStaticText(TextAt(inner), Text());
            p.setClipRect(QRect(barRect.right() + 1, inner.top(), inner.width() - barRect.width(),
                                inner.height()));
            p.setPen(bar);
            p.drawStaticText(TextAt(inner), Text());
        }
        return patch;
    }

    // Each value's text is laid out once per font.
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
    std::tuple<QFont, QColor, QColor, QSize, int, int> FPatchLook;
    std::array<QImage, 101> FPatches;
    QImage FOtherPatch;
    std::array<QStaticText, 101> FTexts;
    QStaticText FOther;
    QFont FTextFont;
    int FAnnounced = 0;
};

} // namespace

TFlatGauge::TFlatGauge(TComponent* AOwner) : TControl(AOwner) {
    SetQtWidget(this, new GaugeWidget(this));
}

void TFlatGauge::SetProgress(int value) {
    const int clamped = std::clamp(value, MinValue, MaxValue);
    if (clamped == FProgress)
        return;
    FProgress = clamped;
    Invalidate();
    if (OnChange)
        OnChange(this);
}
