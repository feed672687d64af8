/*
 * Works on the X11 window behind an SDL window, using the Xlib connection SDL itself opened. The
 * public functions first ask connectionOf for that connection, and a null answer, as on another
 * video driver, makes them do nothing or return false. forgiveLossOf has to run before
 * x11WindowDestroyed can see anything, since it turns on the events the latter examines.
 */
#include "display/window/X11Window.h"

#include <SDL_syswm.h>

#include <cstring>
#include <string_view>

#include "display/window/XErrors.h"

// Last: Xlib defines macros with common names (None, Status, Bool).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace ornament {

namespace {

::Display* connectionOf(SDL_Window* window, Window* xWindow) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the struct the caller was built with, so it
  // must be filled in before the query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  if (xWindow) *xWindow = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

void writeUtf8Title(SDL_Window* window, const char* utf8) {
  Window xWindow = 0;
  ::Display* display = connectionOf(window, &xWindow);
  if (!display) return;
  const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
  const int length = static_cast<int>(std::strlen(utf8));
  for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME", "WM_ICON_NAME"})
    XChangeProperty(display, xWindow, XInternAtom(display, property, False), utf8String, 8,
                    PropModeReplace, bytes, length);
  // Xlib only queues the requests; without the flush a new title could wait there until something
  // else empties the queue.
  XFlush(display);
}

void forgiveLossOf(SDL_Window* window) {
  Window xWindow = 0;
  if (!connectionOf(window, &xWindow)) return;
  forgiveLossOfWindow(xWindow);
  // SDL selects StructureNotify on its own windows: DestroyNotify comes.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x11WindowDestroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& xEvent = event.syswm.msg->msg.x11.event;
  Window xWindow = 0;
  return xEvent.type == DestroyNotify && connectionOf(window, &xWindow) &&
         xEvent.xdestroywindow.window == xWindow;
}

bool rootWindowUnseen(SDL_Window* window) {
  ::Display* display = connectionOf(window, nullptr);
  int eventBase = 0, errorBase = 0;
  // The version is compared as one number: 1.2 gives 102 and is refused, 1.3 gives 103 and passes.
  int major = 0, minor = 0;
  // Outputs by name came with RandR 1.3; Xwayland has it.
  if (!display || !XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 103)
    return false;
  XRRScreenResources* screen = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!screen) return false;
  bool xwayland = false;
  for (int i = 0; i < screen->noutput && !xwayland; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, screen, screen->outputs[i]);
    if (!output) continue;
    // The name is read by its length, and only its start is compared, so XWAYLAND0 and XWAYLAND1
    // both match.
    xwayland = std::string_view(output->name, output->nameLen).starts_with("XWAYLAND");
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(screen);
  return xwayland;
}

}  // namespace ornament
