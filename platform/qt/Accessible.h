// What screen readers learn of the controls: the roles and names that Qt cannot know of a
// control that paints itself. Platform-internal.
#pragma once

#include <functional>

class QObject;

// Puts the layer's accessibility in front of Qt's own; once per process is enough, more is
// harmless.
void InstallAccessibility();

// Tells a screen reader that the value shown by `widget` is now `value`.
void AnnounceValue(QObject* widget, int value);
// Tests put a listener here: when set, AnnounceValue() calls it instead of telling the
// accessibility bus, which only listens while a screen reader is attached.
inline std::function<void(QObject* widget, int value)> AnnounceValueSeam;
