// host-window: a plain window of another client, for ornament's screensaver
// mode to draw into, as XScreenSaver's window is.
//
//   host-window WIDTH HEIGHT
//
// Maps a black window at (0, 0), prints its id in decimal, then takes one
// command a line on standard input: "resize W H", "destroy" (the window goes
// away, the client stays connected), "clear" (black again) and "unmap"; each is answered "ok" once
// the server has done it. Ends at the end of its input.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: host-window WIDTH HEIGHT\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "host-window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                      unsigned(std::atoi(argv[1])), unsigned(std::atoi(argv[2])), 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, "host-window");
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("%lu\n", window);
  std::fflush(stdout);

  std::string command;
  while (std::cin >> command) {
    if (command == "resize") {
      unsigned width = 0, height = 0;
      std::cin >> width >> height;
      XResizeWindow(display, window, width, height);
    } else if (command == "destroy") {
      XDestroyWindow(display, window);
    } else if (command == "clear") {
      XClearWindow(display, window);
    } else if (command == "unmap") {
      XUnmapWindow(display, window);
    } else {
      std::fprintf(stderr, "host-window: unknown command '%s'\n", command.c_str());
      return 2;
    }
    XSync(display, False);
    std::printf("ok\n");
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
