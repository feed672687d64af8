#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/Screen.h"
#include "display/window/PagePixels.h"
#include "display/window/PageScaler.h"

namespace ornament {
namespace {

// A window's pixels drawn by SDL's software renderer, as the window has them
// where no GPU is at hand.
class SoftwareWindow {
 public:
  SoftwareWindow(int widthPx, int heightPx)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGB888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
  ~SoftwareWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  SDL_Renderer* renderer() const { return renderer_; }
  std::uint32_t pixel(int x, int y) const {
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
  }
  void clear() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

// The picture as SDL's own passes make it: the page blown up with nearest
// neighbour into a texture, which is then stretched with linear filtering.
void drawWithSdlPasses(SDL_Renderer* renderer, const Page& page, const PictureLayout& layout) {
  SDL_Texture* small =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        kScreenWidthPx, kScreenHeightPx);
  SDL_Texture* large =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                        kScreenWidthPx * layout.scaleX, kScreenHeightPx * layout.scaleY);
  ASSERT_TRUE(small && large) << SDL_GetError();
  SDL_SetTextureScaleMode(small, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(large, SDL_ScaleModeLinear);
  std::vector<std::uint32_t> argb(kScreenWidthPx * kScreenHeightPx);
  pageToArgb(page, argb.data(), kScreenWidthPx);
  SDL_UpdateTexture(small, nullptr, argb.data(), kScreenWidthPx * 4);
  SDL_SetRenderTarget(renderer, large);
  SDL_RenderCopy(renderer, small, nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  const SDL_Rect picture{layout.xPx, layout.yPx, layout.widthPx, layout.heightPx};
  SDL_RenderCopy(renderer, large, nullptr, &picture);
  SDL_DestroyTexture(large);
  SDL_DestroyTexture(small);
}

int channelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
  return most;
}

bool inPalette(std::uint32_t rgb) {
  for (int c = 0; c < kColourCount; ++c)
    if ((argbOf(c) & 0xFFFFFFu) == rgb) return true;
  return false;
}

// The software renderer's picture is made on the CPU in one go; it must be
// the picture of the two passes: the same sharp pixels where those give a
// colour of the palette, and the filtered edges alike but for rounding (SDL
// works in 128ths).
TEST(PageScaler, OnTheSoftwareRendererDrawsThePictureAsSdlsOwnPassesDo) {
  Page page{};
  std::srand(7);
  for (auto& p : page) p = static_cast<std::uint8_t>(std::rand() % 16);
  for (auto [w, h] : {std::pair{960, 720}, {1200, 600}, {600, 900}, {1280, 1024}, {333, 250}}) {
    const PictureLayout layout = layOutWindowPicture(w, h);
    SoftwareWindow ours(w, h), theirs(w, h);
    ASSERT_TRUE(ours.renderer() && theirs.renderer()) << SDL_GetError();
    {
      PageScaler scaler(ours.renderer());
      ours.clear();
      scaler.upload(page);
      scaler.draw(layout);
    }
    theirs.clear();
    drawWithSdlPasses(theirs.renderer(), page, layout);
    int most = 0, sharpDiffering = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int d = channelDifference(ours.pixel(x, y), theirs.pixel(x, y));
        most = std::max(most, d);
        if (d != 0 && inPalette(theirs.pixel(x, y))) ++sharpDiffering;
      }
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    EXPECT_LE(most, 6);
    // Where the two ways place a sample a hair apart, one may blend what the
    // other shows sharp: a few pixels in a thousand at the most.
    EXPECT_LE(sharpDiffering, layout.widthPx * layout.heightPx / 400);
  }
}

}  // namespace
}  // namespace ornament
