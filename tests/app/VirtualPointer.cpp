// Gives a headless wlroots compositor's seat a pointer and moves and clicks it as a user's
// mouse would, from commands on standard input, one a line:
//   move DX DY        relative motion in layout pixels
//   to X Y W H        to X, Y of a layout W × H pixels large
//   press | release   the left button
// Each command is sent as one frame and answered "done" once the compositor has handled it,
// so a script can take its next step after the last one landed. Prints "ready" once the
// pointer exists; ends at the end of its input or when the compositor goes.

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-pointer-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* g_manager = nullptr;

void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};

// Times of the events: steps of 10 ms, as a pointer reporting at 100 Hz.
std::uint32_t g_time = 0;

bool Run(zwlr_virtual_pointer_v1* pointer, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  g_time += 10;
  if (command == "move") {
    double dx = 0, dy = 0;
    if (!(words >> dx >> dy)) return false;
    zwlr_virtual_pointer_v1_motion(pointer, g_time, wl_fixed_from_double(dx),
                                   wl_fixed_from_double(dy));
  } else if (command == "to") {
    std::uint32_t x = 0, y = 0, w = 0, h = 0;
    if (!(words >> x >> y >> w >> h)) return false;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, g_time, x, y, w, h);
  } else if (command == "press" || command == "release") {
    zwlr_virtual_pointer_v1_button(pointer, g_time, BTN_LEFT, command == "press" ? 1 : 0);
  } else {
    return false;
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  return true;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no Wayland display\n");
    return 1;
  }
  wl_registry_add_listener(wl_display_get_registry(display), &kListener, nullptr);
  wl_display_roundtrip(display);
  if (g_manager == nullptr) {
    std::fprintf(stderr, "the compositor makes no virtual pointers\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, nullptr);
  wl_display_roundtrip(display);
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!Run(pointer, line)) {
      std::fprintf(stderr, "unknown command: %s\n", line.c_str());
      continue;
    }
    // Answered once the compositor has read and handled the frame.
    if (wl_display_roundtrip(display) < 0) return 1;
    std::printf("done\n");
    std::fflush(stdout);
  }
  return 0;
}
