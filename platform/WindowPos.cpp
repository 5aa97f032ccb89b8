#include "WindowPos.h"

#include "Forms.h"
#include "qt/FormWidget.h"
#include "qt/Handles.h"

#include <QWidget>
#include <QWindow>

namespace {

// Stay-on-top switched on the native window in place: changing the widget's own flags would
// destroy and re-create that window, hiding it and giving it a new identity on the way. The
// widget keeps the same flags on record so that nothing re-creates it later to catch up.
void SetStaysOnTop(QWidget* widget, bool onTop) {
    widget->winId(); // the native window exists from here on
    const Qt::WindowFlags flags = widget->windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    widget->overrideWindowFlags(flags);
    widget->windowHandle()->setFlags(flags);
}

} // namespace

// Only the topmost band and the two SWP_NO* flags mean something here; other insert-after
// values leave the stacking order as it is.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    TForm* form = TForm::FromHandle(hWnd);
    if (!form)
        return FALSE;
    QWidget* widget = QtWidget(form);
    if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)
        SetStaysOnTop(widget, hWndInsertAfter == HWND_TOPMOST);
    if (!(uFlags & SWP_NOMOVE))
        widget->move(X, Y);
    if (!(uFlags & SWP_NOSIZE))
        FixFormSize(widget, QSize(cx, cy));
    return TRUE;
}
