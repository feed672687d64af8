// cursor-check: whether the X server shows a pointer where the pointer is.
//
//   cursor-check
//
// Asks XFixes for the cursor image now shown: status 0 when every pixel of
// it is transparent (no pointer shown), 1 when some pixel shows, 2 when it
// cannot tell.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  int eventBase = 0, errorBase = 0;
  if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "cursor-check: no X display with XFixes\n");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    std::fprintf(stderr, "cursor-check: no cursor image\n");
    return 2;
  }
  long shown = 0;
  for (long i = 0; i < long(image->width) * image->height; ++i)
    shown += (image->pixels[i] >> 24 & 0xFF) != 0;  // ARGB: its alpha
  std::printf("cursor-check: %dx%d cursor, %ld pixels shown\n", image->width, image->height, shown);
  XFree(image);
  XCloseDisplay(display);
  return shown == 0 ? 0 : 1;
}
