// Pictures kept on a real X server, an Xvfb of each test's own, and shown
// in an SDL window there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/window/XPictureStore.h"
#include "tests/window/OwnXServer.h"

// Last: Xlib (SDL_syswm.h too) defines macros with common names (None, Status, Bool).
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ornament {
namespace {

// The pitch is in pixels and four more than the width, so reading rows as if they were packed
// would shift each row after the first. At the furthest place used, (20, 15), the picture ends at
// 60 x 45, still inside the 64 x 48 window.
constexpr int kWidthPx = 40, kHeightPx = 30, kPitchPx = 44;

class XPictureStoreOnXvfb : public OwnXServer {
 protected:
  void SetUp() override {
    // The server must be running before SDL's video starts, as SDL connects to it then.
    OwnXServer::SetUp();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 64, 48, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    // SDL refuses to fill in the structure unless it carries the version it was compiled for.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
    // SDL's own connection, borrowed: SDL closes it, not the test. The name hides the base
    // fixture's display_.
    display_ = info.info.x11.display;
    xWindow_ = info.info.x11.window;
    // Copies into a window not yet mapped would be lost.
    XWindowAttributes attributes{};
    // Waits about five seconds at most, in steps of 10 ms.
    for (int tries = 0; tries < 500; ++tries) {
      if (XGetWindowAttributes(display_, xWindow_, &attributes) &&
          attributes.map_state == IsViewable)
        break;
      SDL_Delay(10);
    }
    ASSERT_EQ(attributes.map_state, IsViewable);
  }
  // Runs even when SetUp stopped half way, hence the null check. The server goes last, because
  // Xlib ends the program when a connection still in use is lost.
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    OwnXServer::TearDown();
  }
  // The window's pixels there, 0xRRGGBB, row by row.
  std::vector<std::uint32_t> windowPixels(int xPx, int yPx) {
    // Has the server finish the requests already sent on this connection before the pixels are
    // read. False leaves events in the queue for SDL.
    XSync(display_, False);
    XImage* image =
        XGetImage(display_, xWindow_, xPx, yPx, kWidthPx, kHeightPx, AllPlanes, ZPixmap);
    // Stays empty if no image comes back, so the caller's comparison fails instead of a null image
    // being read.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; image && y < kHeightPx; ++y)
      for (int x = 0; x < kWidthPx; ++x)
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    if (image) XDestroyImage(image);
    return pixels;
  }
  SDL_Window* window_ = nullptr;
  ::Display* display_ = nullptr;
  Window xWindow_ = 0;
};

// A picture, kPitchPx apart, with the pixels of a 0xRRGGBB pattern.
std::vector<std::uint32_t> pictureOf(std::uint32_t seed) {
  // The filler between rows makes any read past the width show up as a mismatch. Within a row the
  // colour changes by 7919 per pixel: seed 1 starts with 0x3779B1, 0x3798A0.
  std::vector<std::uint32_t> picture(kPitchPx * kHeightPx, 0xDEADu);
  for (int y = 0; y < kHeightPx; ++y)
    for (int x = 0; x < kWidthPx; ++x)
      picture[y * kPitchPx + x] =
          (seed * 0x9E3779B1u + std::uint32_t(x * 7919 + y * 104729)) & 0xFFFFFFu;
  return picture;
}

std::vector<std::uint32_t> withoutPitch(const std::vector<std::uint32_t>& picture) {
  // Gives the 1200 visible pixels in the order windowPixels returns them; row 1, for example, is
  // taken from elements 44 to 83.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kHeightPx; ++y)
    pixels.insert(pixels.end(), picture.begin() + y * kPitchPx,
                  picture.begin() + y * kPitchPx + kWidthPx);
  return pixels;
}

TEST_F(XPictureStoreOnXvfb, EachPictureKeptIsShownExactlyWhereAsked) {
  XPictureStore store(window_);
  ASSERT_TRUE(store.keeping());
  const auto first = pictureOf(1), second = pictureOf(2);
  ASSERT_TRUE(store.keep(1, first.data(), kPitchPx, kWidthPx, kHeightPx));
  ASSERT_TRUE(store.keep(2, second.data(), kPitchPx, kWidthPx, kHeightPx));
  store.show(1, 5, 7);
  EXPECT_EQ(windowPixels(5, 7), withoutPitch(first));
  store.show(2, 5, 7);
  EXPECT_EQ(windowPixels(5, 7), withoutPitch(second));
  // Picture 1 must have survived both the keeping and the showing of picture 2. This place
  // overlaps the last one, so the new copy must also cover the old pixels.
  store.show(1, 20, 15);
  EXPECT_EQ(windowPixels(20, 15), withoutPitch(first));
}

TEST_F(XPictureStoreOnXvfb, APictureForgottenIsNoLongerShown) {
  XPictureStore store(window_);
  const auto first = pictureOf(1), second = pictureOf(2);
  ASSERT_TRUE(store.keep(1, first.data(), kPitchPx, kWidthPx, kHeightPx));
  ASSERT_TRUE(store.keep(2, second.data(), kPitchPx, kWidthPx, kHeightPx));
  store.show(2, 0, 0);
  store.forget(2);
  EXPECT_FALSE(store.has(2));
  EXPECT_TRUE(store.has(1));
  store.show(2, 0, 0);  // nothing
  // Forgetting a picture leaves what was already copied into the window.
  EXPECT_EQ(windowPixels(0, 0), withoutPitch(second));
  // A picture of another size waits for forgetAll.
  EXPECT_FALSE(store.keep(3, first.data(), kPitchPx, kWidthPx - 1, kHeightPx));
  // Picture 1 is still kept until here and holds the size at 40 x 30. Once nothing is kept, 39 x
  // 30 is accepted under the number that was just refused.
  store.forgetAll();
  EXPECT_FALSE(store.has(1));
  EXPECT_TRUE(store.keep(3, first.data(), kPitchPx, kWidthPx - 1, kHeightPx));
}

}  // namespace
}  // namespace ornament
