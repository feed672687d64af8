#include "display/window/ForeignWindow.h"

#include <SDL_syswm.h>

#include <limits>

#include "base/WholeNumber.h"
#include "display/window/X11Window.h"
#include "display/window/XErrors.h"

// Last: Xlib defines macros with common names (None, Status, Bool).
#include <X11/Xlib.h>

namespace ornament {

namespace {

::Display* sdlConnectionOf(SDL_Window* window, Window* xWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (xWindow) *xWindow = info.info.x11.window;
  return info.info.x11.display;
}

// The root window of the display SDL opened: asked of SDL's own connection,
// through a window of SDL's that is never shown. Refused, saying why, where
// no one would see it.
Result<Window> rootWindow() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (!probe) return Failure{std::string("cannot find the root window: ") + SDL_GetError()};
  ::Display* display = sdlConnectionOf(probe, nullptr);
  const Window root = display ? DefaultRootWindow(display) : 0;
  Result<Window> found =
      root ? Result<Window>(root)
           : Failure{std::string("cannot find the root window: ") + SDL_GetError()};
  // Xwayland's root window lies under the compositor's own desktop: drawn
  // into, it would use a core for ever and show nothing.
  if (root && rootWindowUnseen(probe))
    found = Failure{
        "the root window of Xwayland is never seen: under Wayland use ornament --screensaver "
        "with an idle daemon (swayidle), or --window-id"};
  SDL_DestroyWindow(probe);
  return found;
}

}  // namespace

std::optional<unsigned long> parseXWindowId(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  return parseWholeNumber<unsigned long>(text, 1, std::numeric_limits<unsigned long>::max(), base);
}

VideoDriverChoice foreignWindowDrivers(const DesktopEnvironment& environment) {
  if (!environment.x11Display) return Failure{"no X display to draw into (DISPLAY is not set)"};
  return std::string("x11");
}

Result<SDL_Window*> openForeignWindow(unsigned long id) {
  Window target = id;
  if (!target) {
    ORNAMENT_TRY_ASSIGN(target, rootWindow());
  }
  forgiveLossOfWindow(target);
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(target));
  Window xWindow = 0;
  ::Display* display = window ? sdlConnectionOf(window, &xWindow) : nullptr;
  if (display) {
    // SDL selects no events on a window it did not make: its size changes,
    // its end and its uncovering come only when asked for.
    XSelectInput(display, xWindow, StructureNotifyMask | ExposureMask);
    XSync(display, False);
  }
  if (!window || !display || windowLost()) {
    char named[32];
    std::snprintf(named, sizeof named, "0x%lx", target);
    std::string whyNot = std::string("there is no window ") + named + " to draw into";
    if (window && !display) whyNot += std::string(": ") + SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    return Failure{whyNot};
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return window;
}

}  // namespace ornament
