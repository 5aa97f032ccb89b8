// Every call from Qt into program code goes through here: Qt must never see a C++ exception.
// What escapes a handler is shown in the application's exception box, and the program runs on,
// as a message loop that catches per message would.
#pragma once

#include <functional>

void Guarded(const std::function<void()>& handler);
