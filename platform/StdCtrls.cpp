#include "StdCtrls.h"

#include "qt/Bridge.h"
#include "qt/Handles.h"

#include <QLabel>

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    auto* label = new Bridged<QLabel>(this);
    label->setTextFormat(Qt::PlainText);
    SetQtWidget(this, label);
}

void TLabel::CaptionChanged() {
    auto* label = static_cast<QLabel*>(QtWidget(this));
    label->setText(ToQString(Caption()));
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (AutoSize)
        QtWidget(this)->resize(QtWidget(this)->sizeHint());
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    QPalette p = QtWidget(this)->palette();
    p.setColor(QPalette::WindowText, ToQColor(Font().Color));
    QtWidget(this)->setPalette(p);
    CaptionChanged();
}
