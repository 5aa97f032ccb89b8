#include "Activation.h"

#include "Forms.h"
#include "qt/Handles.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef KORVANE_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define KORVANE_X11 1
#endif
#endif

namespace {

#ifdef KORVANE_X11

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t RootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Tells the launcher that the start it announced is over ("remove: ID=..."), so that its busy
// feedback ends: the startup-notification message, sent to the root window in pieces of 20
// bytes, the first of type _NET_STARTUP_INFO_BEGIN.
void EndStartup(xcb_connection_t* c, xcb_window_t window, const std::string& id) {
    std::string message = "remove: ID=\"";
    for (const char ch : id) {
        if (ch == '"' || ch == '\\')
            message += '\\';
        message += ch;
    }
    message += '"';
    message += '\0';
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    for (size_t at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.data() + at,
                    std::min<size_t>(20, message.size() - at));
        xcb_send_event(c, 0, RootOf(c), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// Asks the window manager to activate the window as the launch the user made: the window
// carries the start's id, and the request carries the time of the user's action that began
// it, so focus-stealing prevention lets it through.
bool ActivateOnX11(QWindow* window, const std::string& startupId) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const unsigned long time = StartupIdTime(startupId);
    if (!x11 || startupId.empty() || time == 0)
        return false;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_STARTUP_ID"),
                        Atom(c, "UTF8_STRING"), 8, static_cast<uint32_t>(startupId.size()),
                        startupId.data());
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = Atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1; // the request comes from an application
    event.data.data32[1] = static_cast<uint32_t>(time);
    event.data.data32[2] = XCB_NONE;
    xcb_send_event(c, 0, RootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    EndStartup(c, id, startupId);
    xcb_flush(c);
    return true;
}

#endif

} // namespace

unsigned long StartupIdTime(const std::string& startupId) {
    const auto at = startupId.rfind("_TIME");
    if (at == std::string::npos)
        return 0;
    unsigned long time = 0;
    size_t i = at + 5;
    for (; i < startupId.size() && startupId[i] >= '0' && startupId[i] <= '9'; ++i) {
        time = time * 10 + static_cast<unsigned long>(startupId[i] - '0');
        if (time > 0xFFFFFFFFul)
            return 0;
    }
    return i == at + 5 ? 0 : time;
}

void ActivateWindow(TForm* form, const std::string& token) {
    QWidget* widget = QtWidget(form);
    if (widget->isMinimized())
        widget->showNormal();
    else if (!widget->isVisible())
        widget->show();
    widget->raise();
    QWindow* window = widget->windowHandle();
    if (!window)
        return;
    const QString platform = QGuiApplication::platformName();
#ifdef KORVANE_X11
    if (platform == QLatin1String("xcb") && ActivateOnX11(window, token))
        return;
#endif
    // Qt's Wayland platform takes the start's token from the environment when the window asks
    // to be activated, in the versions that read it there; one that does not (Debian 12's) asks
    // without a token, and the compositor may only mark the window as wanting attention.
    if (platform.startsWith(QLatin1String("wayland")) && !token.empty())
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
    widget->activateWindow();
}
