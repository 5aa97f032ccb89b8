// The main window as the owner of the program's other windows. Platform-internal.
#pragma once

class QWidget;

// Makes `box` a window of the main window's (a dialog transient for it), so that the window
// manager keeps it above the main window, On Top or not, and task bars take it for part of the
// program.
// Nothing happens while the main window is not on screen (hidden or minimized): a box tied to
// it then would go wherever it went.
void BelongToMainForm(QWidget* box);
