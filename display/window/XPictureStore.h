#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ornament {

// Pictures kept on the X server, each in a pixmap of the window's, and put
// on the window by the server itself: a request of a few bytes instead of
// the picture's changed pixels written into the window's own pixels, which
// on a machine shared with the X server are never in the cache (written
// there, 157,000 pixels of playback's each page cost more than all else).
//
// For SDL's x11 driver only (elsewhere it keeps nothing), on SDL's own
// connection, so that its requests and SDL's reach the server in the order
// made. The pictures are in the window's pixel format, as SDL's window
// surface has them; all are of one size, until forgetAll.
class XPictureStore {
 public:
  using Key = std::uint64_t;

  // A bound on the server's memory that the pictures take: one more that
  // would pass it is not kept, and neither is any after it, until forgetAll
  // (a picture now shown from the server and now drawn would cost more than
  // either alone).
  static constexpr std::size_t kMostBytes = std::size_t{64} << 20;

  explicit XPictureStore(SDL_Window* window);
  ~XPictureStore();
  XPictureStore(const XPictureStore&) = delete;
  XPictureStore& operator=(const XPictureStore&) = delete;

  // Whether pictures are kept (the window is an X window, and the bound was
  // not met).
  bool keeping() const { return connection_ != nullptr && !full_; }
  bool has(Key key) const;
  // Keeps the picture of widthPx x heightPx pixels at `pixels`, rows pitchPx
  // apart, as `key`. False when it is not kept: the bound, or the server
  // refused (and from then on none is kept).
  bool keep(Key key, const std::uint32_t* pixels, int pitchPx, int widthPx, int heightPx);
  // Puts the picture kept as `key` at (xPx, yPx) of the window.
  void show(Key key, int xPx, int yPx);
  void forget(Key key);
  // Every picture goes; pictures of another size may come.
  void forgetAll();

 private:
  struct Kept {
    Key key;
    unsigned long pixmap;
  };
  void free(const Kept& kept);

  void* connection_ = nullptr;  // the X Display, kept untyped: Xlib's names stay out
  unsigned long window_ = 0, root_ = 0;
  void* visual_ = nullptr;
  int depth_ = 0;
  void* gc_ = nullptr;
  int widthPx_ = 0, heightPx_ = 0;
  bool full_ = false;
  std::vector<Kept> kept_;
};

}  // namespace ornament
