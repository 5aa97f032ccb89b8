#include "Controls.h"

#include "Menus.h"
#include "qt/Convert.h"
#include "qt/FormWidget.h"
#include "qt/Guard.h"
#include "qt/Hints.h"

#include <QAbstractScrollArea>
#include <QWidget>

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() { DestroyWidget(); }

void TControl::DestroyWidget() {
    delete FWidget;
    FWidget = nullptr;
}

void TControl::SetWidget(QWidget* widget) {
    FWidget = widget;
    FWidget->setFont(ToQFont(FFont));
}

void TControl::SetParentWidget(QWidget* parent) {
    const QRect r = FWidget->geometry();
    FWidget->setParent(parent);
    FWidget->setGeometry(r);
    FWidget->show();
}

int TControl::Left() const { return FWidget->x(); }
int TControl::Top() const { return FWidget->y(); }
int TControl::Width() const { return FWidget->width(); }
int TControl::Height() const { return FWidget->height(); }
void TControl::SetLeft(int value) { FWidget->move(value, FWidget->y()); }
void TControl::SetTop(int value) { FWidget->move(FWidget->x(), value); }
void TControl::SetWidth(int value) { FWidget->resize(value, FWidget->height()); }
void TControl::SetHeight(int value) { FWidget->resize(FWidget->width(), value); }
void TControl::SetBounds(int left, int top, int width, int height) {
    FWidget->setGeometry(left, top, width, height);
}
bool TControl::Visible() const { return FWidget->isVisible(); }
void TControl::SetVisible(bool value) { FWidget->setVisible(value); }
bool TControl::Enabled() const { return FWidget->isEnabled(); }
void TControl::SetEnabled(bool value) { FWidget->setEnabled(value); }

void TControl::SetCaption(const std::string& value) {
    FCaption = value;
    CaptionChanged();
}

void TControl::SetShowHint(bool value) {
    FShowHint = value;
    if (value)
        WatchForHints(this);
}

void TControl::SetColor(TColor value) {
    FColor = value;
    ColorChanged();
    FWidget->update();
}

void TControl::SetFont(const TFont& value) {
    FFont = value;
    FontChanged();
}

void TControl::SetFontColor(TColor value) {
    FFont.Color = value;
    FontChanged();
}

void TControl::FontChanged() {
    FWidget->setFont(ToQFont(FFont));
    FWidget->update();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    FPopupMenu = menu;
    FWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(FWidget, &QWidget::customContextMenuRequested, FWidget,
                     [this](const QPoint& pos) {
                         if (!FPopupMenu)
                             return;
                         // A scroll area reports the point in its viewport's coordinates.
                         auto* area = qobject_cast<QAbstractScrollArea*>(FWidget);
                         const QPoint g = (area ? area->viewport() : FWidget)->mapToGlobal(pos);
                         FPopupMenu->Popup(g.x(), g.y());
                     });
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor == TCursor::crHandPoint)
        FWidget->setCursor(Qt::PointingHandCursor);
    else
        FWidget->unsetCursor();
}

void TControl::Invalidate() { FWidget->update(); }
void TControl::Repaint() {
    const TFormWidget::ImmediatePaint now;
    FWidget->repaint();
}

void TControl::DoClick() {
    if (OnClick)
        Guarded([&] { OnClick(this); });
}

bool TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!OnMouseDown)
        return false;
    Guarded([&] { OnMouseDown(this, button, shift, x, y); });
    return true;
}

bool TControl::DoMouseMove(TShiftState shift, int x, int y) {
    if (!OnMouseMove)
        return false;
    Guarded([&] { OnMouseMove(this, shift, x, y); });
    return true;
}

bool TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!OnMouseUp)
        return false;
    Guarded([&] { OnMouseUp(this, button, shift, x, y); });
    return true;
}

void TControl::DoMouseEnter() {
    if (OnMouseEnter)
        Guarded([&] { OnMouseEnter(this); });
}

void TControl::DoMouseLeave() {
    if (OnMouseLeave)
        Guarded([&] { OnMouseLeave(this); });
}
