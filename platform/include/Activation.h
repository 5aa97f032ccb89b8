// Bringing a form forward for another start of the program.
#pragma once

#include <string>

class TForm;

// Brings the form to the front and gives it the keyboard, as the start that asked for it wants:
// `token` is that start's activation token from the desktop (XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID on X11), which lets the window system tell the request from a window that
// pushes itself forward; empty when the start had none. A minimized form is restored first.
void ActivateWindow(TForm* form, const std::string& token);

// The X server time a startup id carries ("..._TIME<decimal>"), which the window system compares
// with the user's last action; 0 when it carries none.
unsigned long StartupIdTime(const std::string& startupId);
