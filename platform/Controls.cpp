/*
 * Forwards a control's geometry, state and looks to the Qt widget held in its peer. The
 * constructor makes only the peer, and the result of QtWidget(this) is used without a null check,
 * so a derived class must install its widget before these methods run. Several setters store the
 * value first and then call a Changed hook, which can read the new value. Events come back through
 * the Do methods, which run the program's handler inside Guarded.
 */
#include "Controls.h"

#include "Menus.h"
#include "qt/Convert.h"
#include "qt/FormWidget.h"
#include "qt/Guard.h"
#include "qt/Handles.h"
#include "qt/Hints.h"
#include "qt/Peers.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QShortcut>
#include <QWidget>

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FPeer(std::make_unique<TWidgetPeer>()) {}

TControl::~TControl() {
    DestroyWidget();
}

// The pointer is cleared after the delete, so a second call, such as the one from the destructor,
// deletes null and does nothing.
void TControl::DestroyWidget() {
    delete FPeer->Widget;
    FPeer->Widget = nullptr;
}

int TControl::Left() const {
    return QtWidget(this)->x();
}
int TControl::Top() const {
    return QtWidget(this)->y();
}
int TControl::Width() const {
    return QtWidget(this)->width();
}
int TControl::Height() const {
    return QtWidget(this)->height();
}
void TControl::SetLeft(int value) {
    QtWidget(this)->move(value, QtWidget(this)->y());
}
void TControl::SetTop(int value) {
    QtWidget(this)->move(QtWidget(this)->x(), value);
}
void TControl::SetWidth(int value) {
    QtWidget(this)->resize(value, QtWidget(this)->height());
}
void TControl::SetHeight(int value) {
    QtWidget(this)->resize(QtWidget(this)->width(), value);
}
void TControl::SetBounds(int left, int top, int width, int height) {
    QtWidget(this)->setGeometry(left, top, width, height);
}
// Qt reports the effective state: this is false while a parent is hidden, even after
// SetVisible(true). Enabled() follows the parents in the same way.
bool TControl::Visible() const {
    return QtWidget(this)->isVisible();
}
void TControl::SetVisible(bool value) {
    QtWidget(this)->setVisible(value);
}
bool TControl::Enabled() const {
    return QtWidget(this)->isEnabled();
}
void TControl::SetEnabled(bool value) {
    QtWidget(this)->setEnabled(value);
}

void TControl::SetCaption(const std::string& value) {
    FCaption = value;
    CaptionChanged();
}

void TControl::SetHint(const std::string& value) {
    FHint = value;
    // The hint serves as the accessible description too; a control may also use it in HintChanged,
    // as the speed button does for its accessible name.
    QtWidget(this)->setAccessibleDescription(ToQString(value));
    HintChanged();
}

void TControl::SetAccessibleName(const std::string& value) {
    QtWidget(this)->setAccessibleName(ToQString(value));
}

void TControl::SetShowHint(bool value) {
    FShowHint = value;
    if (value)
        WatchForHints(this);
}

void TControl::SetColor(TColor value) {
    FColor = value;
    ColorChanged();
    QtWidget(this)->update();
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
    QtWidget(this)->setFont(ToQFont(FFont));
    // A QFont holds no colour, so after SetFontColor the widget's font can be the same as before;
    // this update makes the new colour show.
    QtWidget(this)->update();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    FPopupMenu = menu;
    QWidget* widget = QtWidget(this);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The widget is the connection's context object, so the connection ends with it. The captured
    // `this` stays valid because the control deletes its widget in its destructor.
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [this, widget](const QPoint& pos) {
                         // The menu is looked up when the request arrives, so a null menu turns
                         // the request into nothing.
                         if (!FPopupMenu)
                             return;
                         // A scroll area reports the point in its viewport's coordinates.
                         auto* area = qobject_cast<QAbstractScrollArea*>(widget);
                         const QPoint g = (area ? area->viewport() : widget)->mapToGlobal(pos);
                         // Set before the menu opens, so that it already names this control while
                         // the menu is up.
                         FPopupMenu->PopupComponent = this;
                         FPopupMenu->Popup(g.x(), g.y());
                     });
    // Shift+F10 is the menu key's other half: it asks for the menu as that key does, at the
    // place the focused widget gives for its cursor.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), widget, [widget] {
        const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        // A stack object will do here, as sendEvent delivers the event before it returns and does
        // not take ownership.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &event);
    });
    // The shortcut answers while the widget or one of its children has the focus.
    shiftF10->setContext(Qt::WidgetWithChildrenShortcut);
}

void TControl::SetCursor(TCursor cursor) {
    // Only the hand has a Qt counterpart here. For other values the widget gives up its own cursor
    // and shows its parent's.
    if (cursor == TCursor::crHandPoint)
        QtWidget(this)->setCursor(Qt::PointingHandCursor);
    else
        QtWidget(this)->unsetCursor();
}

void TControl::Invalidate() {
    QtWidget(this)->update();
}
void TControl::Repaint() {
    // A scope object that must live until repaint() has returned, so that it covers the whole
    // synchronous paint.
    const TFormWidget::ImmediatePaint now;
    QtWidget(this)->repaint();
}

void TControl::DoClick() {
    if (OnClick)
        Guarded([&] { OnClick(this); });
}

// The result says whether a handler is assigned, not how it fared; the move and up events answer
// in the same way.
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
