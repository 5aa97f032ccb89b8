/*
 * Gives the platform code the Qt objects held inside the public classes: the free functions
 * forward to TQtHandles, which reads the members. SetQtWidget records a control's widget, and
 * SetQtParent moves that same widget into a window, so it must come second.
 */
#include "Handles.h"

#include "Convert.h"
#include "ExtCtrls.h"
#include "FormWidget.h"
#include "Forms.h"
#include "Menus.h"
#include "Peers.h"

// The one place that reads the Qt objects out of the public classes.
struct TQtHandles {
    static TWidgetPeer& Peer(const TControl* control) { return *control->FPeer; }
    static QWidget* Widget(const TForm* form) { return form->FWidget.get(); }
    static QMenu* Menu(const TPopupMenu* menu) { return menu->FMenu; }
    static QAction* Action(const TMenuItem* item) { return item->FAction; }
    static const QPixmap& Pixmap(const TPicture& picture) { return *picture.FPixmap; }
};

QWidget* QtWidget(const TControl* control) {
    return TQtHandles::Peer(control).Widget;
}
QWidget* QtWidget(const TForm* form) {
    return TQtHandles::Widget(form);
}
QMenu* QtMenu(const TPopupMenu* menu) {
    return TQtHandles::Menu(menu);
}
QAction* QtAction(const TMenuItem* item) {
    return TQtHandles::Action(item);
}
const QPixmap& QtPixmap(const TImage* image) {
    return TQtHandles::Pixmap(image->Picture);
}

void SetQtWidget(TControl* control, QWidget* widget) {
    TQtHandles::Peer(control).Widget = widget;
    widget->setFont(ToQFont(control->Font()));
}

void SetQtParent(TControl* control, QWidget* parent) {
    QWidget* widget = QtWidget(control);
    // Qt's setParent moves the widget to the new parent's origin and hides it, so the geometry is
    // kept here and put back, and the widget shown again.
    const QRect r = widget->geometry();
    widget->setParent(parent);
    widget->setGeometry(r);
    widget->show();
}
