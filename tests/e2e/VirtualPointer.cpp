// A pointer for the Wayland end-to-end tests: a client of the wlroots virtual-pointer protocol
// that plays the steps it is given on the compositor's seat.
//
// usage: korvane_e2e_pointer STEP...
//   at X Y      moves the pointer to X, Y of a WIDTH x HEIGHT layout (KORVANE_POINTER_AREA,
//               "1280x800" unless set)
//   down | up   presses or releases the left button; right-down / right-up the right one
//   wait MS     waits MS milliseconds
// Exits 0 once every step reached the compositor, 1 when it offers no virtual pointer, 2 on bad
// use.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <wayland-client.h>

namespace {

constexpr uint32_t LeftButton = 0x110;  // BTN_LEFT
constexpr uint32_t RightButton = 0x111; // BTN_RIGHT

struct Globals {
    wl_seat* Seat = nullptr;
    zwlr_virtual_pointer_manager_v1* Manager = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->Seat)
        globals->Seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

uint32_t Now() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int main(int argc, char** argv) {
    unsigned width = 1280, height = 800;
    if (const char* area = std::getenv("KORVANE_POINTER_AREA"))
        std::sscanf(area, "%ux%u", &width, &height);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    Globals globals;
    const wl_registry_listener listener{Global, GlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.Manager) {
        std::fprintf(stderr, "the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.Manager, globals.Seat);
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "at" && i + 2 < argc) {
            const unsigned x = static_cast<unsigned>(std::atoi(argv[i + 1]));
            const unsigned y = static_cast<unsigned>(std::atoi(argv[i + 2]));
            i += 2;
            zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, width, height);
        } else if (step == "down" || step == "up" || step == "right-down" || step == "right-up") {
            const bool right = step.rfind("right", 0) == 0;
            const bool down = step.size() >= 4 && step.compare(step.size() - 4, 4, "down") == 0;
            zwlr_virtual_pointer_v1_button(pointer, Now(), right ? RightButton : LeftButton,
                                           down ? WL_POINTER_BUTTON_STATE_PRESSED
                                                : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (step == "wait" && i + 1 < argc) {
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[++i])));
            continue;
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 2;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.Manager);
    if (globals.Seat)
        wl_seat_destroy(globals.Seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
