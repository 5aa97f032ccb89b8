#include "XClicker.h"

#include <X11/Xlib.h>

// The test extension's calls, as libXtst exports them; its development header is not needed
// for three declarations.
extern "C" {
int XTestFakeMotionEvent(Display* display, int screen, int x, int y, unsigned long delay);
int XTestFakeButtonEvent(Display* display, unsigned int button, Bool isPress, unsigned long delay);
}

XClicker::XClicker() : FDisplay(XOpenDisplay(nullptr)) {}

XClicker::~XClicker() {
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

void XClicker::Click(int x, int y) {
    XTestFakeMotionEvent(FDisplay, -1, x, y, 0);
    XTestFakeButtonEvent(FDisplay, 1, True, 0);
    XTestFakeButtonEvent(FDisplay, 1, False, 0);
    XSync(FDisplay, False);
}
