#include "Owner.h"

#include "Forms.h"
#include "Handles.h"

#include <QWidget>
#include <QWindow>

void BelongToMainForm(QWidget* box) {
    const TForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || QtWidget(main) == box)
        return;
    QWidget* owner = QtWidget(main);
    if (!owner->isVisible() || owner->isMinimized())
        return;
    // X11 window managers learn whom a window belongs to only for dialogs (Qt names no owner
    // for a plain window); a form shown as a box becomes one while it is hidden.
    if (box->windowType() == Qt::Window && !box->isVisible())
        box->setWindowFlags((box->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    box->winId();
    owner->winId();
    box->windowHandle()->setTransientParent(owner->windowHandle());
}
