// Clicks at a point of the screen as a real pointer would, through the X server's test
// extension, on a connection of its own (so it may run on a thread of its own).
#pragma once

struct _XDisplay;

class XClicker {
public:
    XClicker();
    ~XClicker();
    XClicker(const XClicker&) = delete;
    XClicker& operator=(const XClicker&) = delete;
    bool IsOpen() const { return FDisplay != nullptr; }
    // Moves the pointer to x, y and presses and releases the left button; returns once the
    // server has taken the input in.
    void Click(int x, int y);

private:
    _XDisplay* FDisplay = nullptr;
};
