/*
 * Asks the X server over a separate connection which formats the clipboard's owner offers.
 * X11ClipboardTargets opens the connection and makes a window, TargetsOn asks the owner to write
 * its TARGETS list on that window, AwaitNotify waits for word that it is there, and AtomNames
 * turns the atoms into text. Built without KORVANE_HAVE_XCB, the function gives nullopt.
 */
#include "qt/SelectionTargets.h"

#ifdef KORVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> Own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create an atom it does not know yet, as KORVANE_TARGETS may need. No
    // reply gives XCB_ATOM_NONE.
    const auto reply = Own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The atoms' names, asked all at once so that the server answers them in one round trip.
QStringList AtomNames(xcb_connection_t* c, const xcb_atom_t* atoms, int count) {
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_atom_name(c, atoms[i]));
    QStringList names;
    for (const xcb_get_atom_name_cookie_t cookie : cookies) {
        if (const auto reply = Own(xcb_get_atom_name_reply(c, cookie, nullptr)))
            names.append(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                             xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

// The owner's answer to our conversion request, or nothing when none came before the
// deadline. Every other event on our own connection is ours to drop.
bool AwaitNotify(xcb_connection_t* c, xcb_window_t window, xcb_atom_t& property) {
    const Clock::time_point deadline = Clock::now() + SelectionPatience;
    pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        // xcb may already have read events into its own queue, where poll on the socket would not
        // see them, so the queue is emptied before each wait.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const auto owned = Own(event);
            // The top bit only marks an event sent by another client, as an owner's answer is, so
            // it is masked off.
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify->requestor != window)
                continue;
            property = notify->property;
            return true;
        }
        if (xcb_connection_has_error(c))
            return false;
        // Measured anew each turn, so unrelated events do not stretch the wait: one at 150 ms
        // leaves 50 of the 200.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            return false;
    }
}

QStringList TargetsOn(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    const auto owner =
        Own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return {};
    const xcb_atom_t into = Atom(c, "KORVANE_TARGETS");
    xcb_convert_selection(c, window, clipboard, Atom(c, "TARGETS"), into, XCB_CURRENT_TIME);
    // xcb buffers requests; without the flush the owner might not be asked before the wait begins.
    xcb_flush(c);
    xcb_atom_t property = XCB_NONE;
    // A notify without a property is the owner's refusal to convert.
    if (!AwaitNotify(c, window, property) || property == XCB_NONE)
        return {};
    // A list of targets is a few hundred bytes; 4096 atoms is beyond any owner's.
    const auto reply = Own(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four, so 40 bytes are 10 atoms.
    return AtomNames(c, atoms, xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace

std::optional<QStringList> X11ClipboardTargets() {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    // xcb_connect gives a connection object even on failure, so the error is asked for instead of
    // testing for null.
    if (xcb_connection_has_error(c.get()))
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    if (!screen)
        return std::nullopt;
    // The owner answers by writing a property on a window of the requestor's.
    const xcb_window_t window = xcb_generate_id(c.get());
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return TargetsOn(c.get(), window);
}

#else

std::optional<QStringList> X11ClipboardTargets() {
    return std::nullopt;
}

#endif
