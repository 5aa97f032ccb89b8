#include "StdCtrls.h"

#include "qt/Bridge.h"

#include <QLabel>

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    auto* label = new Bridged<QLabel>(this);
    label->setTextFormat(Qt::PlainText);
    SetWidget(label);
}

void TLabel::CaptionChanged() {
    auto* label = static_cast<QLabel*>(Widget());
    label->setText(ToQString(Caption()));
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (AutoSize)
        Widget()->resize(Widget()->sizeHint());
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    QPalette p = Widget()->palette();
    p.setColor(QPalette::WindowText, ToQColor(Font().Color));
    Widget()->setPalette(p);
    CaptionChanged();
}
