// wayland-pointer: a pointer plugged into a wlroots compositor's seat (sway),
// as a mouse would be, through the virtual pointer protocol.
//
//   wayland-pointer
//
// Plugs the pointer in, prints "ok" once the compositor has it, then takes
// one command a line on standard input: "move DX DY" (a relative motion in
// pixels) and "click" (the left button pressed and released); each is
// answered "ok" once the compositor has taken it. Unplugs at the end of its
// input.

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-pointer-client.h"

namespace {

wl_seat* seat = nullptr;
zwlr_virtual_pointer_manager_v1* manager = nullptr;

void announced(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void withdrawn(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{announced, withdrawn};

constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland-pointer: cannot connect to the compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (!seat || !manager) {
    std::fprintf(stderr, "wayland-pointer: the compositor has no seat or no virtual pointers\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  if (wl_display_roundtrip(display) < 0) return 1;
  std::cout << "ok" << std::endl;

  uint32_t timeMs = 0;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    timeMs += 10;
    if (double dx = 0, dy = 0; command == "move" && words >> dx >> dy) {
      zwlr_virtual_pointer_v1_motion(pointer, timeMs, wl_fixed_from_double(dx),
                                     wl_fixed_from_double(dy));
    } else if (command == "click") {
      zwlr_virtual_pointer_v1_button(pointer, timeMs, kLeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, timeMs + 5, kLeftButton,
                                     WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      std::cout << "what: " << line << std::endl;
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) return 1;
    std::cout << "ok" << std::endl;
  }
  wl_display_disconnect(display);
  return 0;
}
