#include "display/window/XPictureStore.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <bit>

// Last: Xlib defines macros with common names (None, Status, Bool).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ornament {

namespace {

::Display* displayOf(void* connection) {
  return static_cast<::Display*>(connection);
}

// Set while a picture is made on the server: an error there (no memory for
// the pixmap, say) refuses that picture rather than ending the program.
bool refused = false;
int noteRefusal(::Display*, XErrorEvent*) {
  refused = true;
  return 0;
}

}  // namespace

XPictureStore::XPictureStore(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return;
  XGCValues values{};
  values.graphics_exposures = False;  // no NoExpose event for every copy
  GC gc = XCreateGC(display, info.info.x11.window, GCGraphicsExposures, &values);
  if (!gc) return;
  connection_ = display;
  window_ = info.info.x11.window;
  root_ = attributes.root;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  gc_ = gc;
}

XPictureStore::~XPictureStore() {
  if (!connection_) return;
  for (const Kept& kept : kept_) free(kept);
  XFreeGC(displayOf(connection_), static_cast<GC>(gc_));
  XFlush(displayOf(connection_));
}

bool XPictureStore::has(Key key) const {
  return std::any_of(kept_.begin(), kept_.end(), [&](const Kept& kept) { return kept.key == key; });
}

bool XPictureStore::keep(Key key, const std::uint32_t* pixels, int pitchPx, int widthPx,
                         int heightPx) {
  if (!keeping() || has(key) || widthPx <= 0 || heightPx <= 0) return false;
  if (!kept_.empty() && (widthPx != widthPx_ || heightPx != heightPx_)) return false;
  const std::size_t bytes = static_cast<std::size_t>(widthPx) * heightPx * sizeof(std::uint32_t);
  if ((kept_.size() + 1) * bytes > kMostBytes) {
    forgetAll();
    full_ = true;
    return false;
  }
  ::Display* display = displayOf(connection_);
  XImage* image =
      XCreateImage(display, static_cast<Visual*>(visual_), unsigned(depth_), ZPixmap, 0,
                   reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)), unsigned(widthPx),
                   unsigned(heightPx), 32, pitchPx * int(sizeof(std::uint32_t)));
  if (!image) return false;
  // The pixels are the window surface's, in this machine's byte order.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  const bool fits = image->bits_per_pixel == 32;
  Pixmap pixmap = 0;
  if (fits) {
    // Errors of earlier requests go to their own handlers, not this one.
    XSync(display, False);
    refused = false;
    XErrorHandler previous = XSetErrorHandler(noteRefusal);
    // On the root window's screen: the window may be gone by now.
    pixmap = XCreatePixmap(display, root_, unsigned(widthPx), unsigned(heightPx), unsigned(depth_));
    XPutImage(display, pixmap, static_cast<GC>(gc_), image, 0, 0, 0, 0, unsigned(widthPx),
              unsigned(heightPx));
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  image->data = nullptr;  // the caller's
  XDestroyImage(image);
  if (!fits || refused) {
    if (pixmap) XFreePixmap(display, pixmap);
    forgetAll();
    full_ = true;
    return false;
  }
  widthPx_ = widthPx;
  heightPx_ = heightPx;
  kept_.push_back(Kept{key, pixmap});
  return true;
}

void XPictureStore::show(Key key, int xPx, int yPx) {
  const auto kept =
      std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.key == key; });
  if (kept == kept_.end()) return;
  ::Display* display = displayOf(connection_);
  XCopyArea(display, kept->pixmap, window_, static_cast<GC>(gc_), 0, 0, unsigned(widthPx_),
            unsigned(heightPx_), xPx, yPx);
  XFlush(display);
}

void XPictureStore::forget(Key key) {
  std::erase_if(kept_, [&](const Kept& kept) {
    if (kept.key != key) return false;
    free(kept);
    return true;
  });
}

void XPictureStore::forgetAll() {
  for (const Kept& kept : kept_) free(kept);
  kept_.clear();
  full_ = false;
}

void XPictureStore::free(const Kept& kept) {
  XFreePixmap(displayOf(connection_), kept.pixmap);
}

}  // namespace ornament
