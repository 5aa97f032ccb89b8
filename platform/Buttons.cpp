/*
 * Draws a speed button on a Qt abstract button and passes its clicks to DoClick. The widget points
 * back to its control and reads caption, font colour and flatness from it at paint time, so a new
 * caption needs only an update().
 */
#include "Buttons.h"

#include "qt/Bridge.h"
#include "qt/Guard.h"
#include "qt/Handles.h"
#include "qt/Paint.h"

#include <QAbstractButton>
#include <QPainter>

namespace {

class SpeedButtonWidget : public Bridged<QAbstractButton> {
public:
    explicit SpeedButtonWidget(TSpeedButton* button) : Bridged(button), FButton(button) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        if (isDown())
            DrawEdge(p, r, EdgeKind::Sunken);
        else if (underMouse() || !FButton->Flat)
            DrawEdge(p, r, EdgeKind::Raised);
        // The glyph moves one pixel right and down with the sunken edge, so the button looks
        // pressed.
        const QRect face = isDown() ? r.translated(1, 1) : r;
        DrawWindowGlyph(p, face, FButton->Caption(), ToQColor(FButton->Font().Color), font());
    }

private:
    TSpeedButton* FButton;
};

} // namespace

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner) {
    auto* w = new SpeedButtonWidget(this);
    w->setAttribute(Qt::WA_Hover);
    w->setFocusPolicy(Qt::NoFocus);
    QObject::connect(w, &QAbstractButton::clicked, [this] { DoClick(); });
    SetQtWidget(this, w);
}

void TSpeedButton::CaptionChanged() {
    QtWidget(this)->update();
}

void TSpeedButton::HintChanged() {
    SetAccessibleName(Hint());
}
