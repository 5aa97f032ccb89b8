// The formats an X11 clipboard owner offers, asked without Qt's clipboard. Platform-internal.
#pragma once

#include <QStringList>
#include <chrono>
#include <optional>

// How long the window's thread may wait for an owner to name its formats.
constexpr std::chrono::milliseconds SelectionPatience{200};

// The target names the owner of X11's CLIPBOARD selection offers, asked over a connection of
// our own to $DISPLAY: empty when no one owns it or the owner does not answer within
// SelectionPatience; nullopt when this build cannot speak to X11 itself or the display cannot
// be reached. Must not be called while this process owns the selection: the answer would come
// from the calling thread, which is busy waiting for it.
std::optional<QStringList> X11ClipboardTargets();
