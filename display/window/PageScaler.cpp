#include "display/window/PageScaler.h"

#include <vector>

#include "display/window/PagePixels.h"
#include "display/window/XPictureStore.h"

namespace ornament {

PageScaler::PageScaler(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  onCpu_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  // Only this route keeps the page itself, because its scaling waits for draw, where the layout is
  // known.
  if (onCpu_) page_ = std::make_unique<Page>();
  createPageTexture();
}

PageScaler::~PageScaler() {
  if (pictureTexture_) SDL_DestroyTexture(pictureTexture_);
  if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
  if (pageTexture_) SDL_DestroyTexture(pageTexture_);
}

bool PageScaler::createPageTexture() {
  pageTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidthPx, kScreenHeightPx);
  if (!pageTexture_) return false;
  SDL_SetTextureScaleMode(pageTexture_, SDL_ScaleModeNearest);
  return true;
}

// On the processor route the kept page lets the next draw rebuild the picture. On the other, the
// new page texture has no defined content until upload is called again.
void PageScaler::texturesLost() {
  if (pictureTexture_) SDL_DestroyTexture(pictureTexture_);
  pictureTexture_ = nullptr;
  if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
  scaledTexture_ = nullptr;
  scaledX_ = scaledY_ = 0;
  if (pageTexture_) SDL_DestroyTexture(pageTexture_);
  createPageTexture();
}

void PageScaler::upload(const Page& page) {
  if (onCpu_) {
    *page_ = page;
  } else {
    uploadTexture(page);
  }
}

void PageScaler::uploadTexture(const Page& page) {
  void* pixels = nullptr;
  int pitchBytes = 0;
  if (!pageTexture_ || SDL_LockTexture(pageTexture_, nullptr, &pixels, &pitchBytes) != 0) return;
  // SDL gives the pitch in bytes and may pad rows; a pitch of 1280 bytes is 320 pixels.
  pageToArgb(page, static_cast<std::uint32_t*>(pixels), pitchBytes / int(sizeof(std::uint32_t)));
  SDL_UnlockTexture(pageTexture_);
  scaledStale_ = true;
}

void PageScaler::clearTarget() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void PageScaler::clearAroundPicture(SDL_Surface* window, const PictureLayout& p) {
  const Uint32 black = SDL_MapRGB(window->format, 0, 0, 0);
  const int right = p.xPx + p.widthPx, bottom = p.yPx + p.heightPx;
  const SDL_Rect bars[] = {{0, 0, window->w, p.yPx},
                           {0, bottom, window->w, window->h - bottom},
                           {0, p.yPx, p.xPx, p.heightPx},
                           {right, p.yPx, window->w - right, p.heightPx}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(window, &bar, black);
}

void PageScaler::draw(const PictureLayout& layout) {
  if (onCpu_) {
    if (!layout.empty() && pageTexture_ && drawOnCpu(layout)) return;
    // No texture of the picture's size: the renderer scales; and the window's
    // pixels are no longer those of the picture texture.
    uploadTexture(*page_);
    windowStale_ = true;
    intoWindow_ = false;
  }
  clearTarget();
  if (layout.empty() || !pageTexture_) return;
  const SDL_Rect picture{layout.xPx, layout.yPx, layout.widthPx, layout.heightPx};
  // Exact whole-number sizes need no second pass; and if the intermediate
  // cannot be had, nearest neighbour alone still shows every pixel.
  SDL_Texture* source = layout.exact() ? pageTexture_ : scaledPage(layout);
  SDL_RenderCopy(renderer_, source ? source : pageTexture_, nullptr, &picture);
}

// First of two passes: nearest neighbour enlarges the page by whole factors, then draw's linear
// copy fits the result to the picture. Scales of 3 and 4 make an intermediate of 960 x 800.
SDL_Texture* PageScaler::scaledPage(const PictureLayout& layout) {
  if (!scaledTexture_ || scaledX_ != layout.scaleX || scaledY_ != layout.scaleY) {
    if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
    scaledTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                          kScreenWidthPx * layout.scaleX, kScreenHeightPx * layout.scaleY);
    scaledX_ = scaledY_ = 0;
    if (!scaledTexture_) return nullptr;
    SDL_SetTextureScaleMode(scaledTexture_, SDL_ScaleModeLinear);
    scaledX_ = layout.scaleX;
    scaledY_ = layout.scaleY;
    scaledStale_ = true;
  }
  if (scaledStale_) {
    // The caller's target is put back, or draw's final copy would land in the intermediate
    // instead.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, scaledTexture_);
    SDL_RenderCopy(renderer_, pageTexture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, target);
    scaledStale_ = false;
  }
  return scaledTexture_;
}

}  // namespace ornament

namespace ornament {

bool PageScaler::makePictureTexture(const PictureLayout& layout) {
  if (pictureTexture_ && pictureLayout_.widthPx == layout.widthPx &&
      pictureLayout_.heightPx == layout.heightPx)
    return true;
  if (pictureTexture_) SDL_DestroyTexture(pictureTexture_);
  // No alpha: copying it is a plain copy into the window's pixels.
  pictureTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, layout.widthPx, layout.heightPx);
  if (!pictureTexture_) return false;
  SDL_SetTextureBlendMode(pictureTexture_, SDL_BLENDMODE_NONE);
  windowStale_ = true;
  return true;
}

SDL_Surface* PageScaler::windowSurface() const {
  // The software renderer of a window draws into the window's own pixels:
  // written there, the picture needs no copy. (A renderer of a surface has
  // no window; a window of another pixel format takes the copy, which
  // converts.)
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || SDL_MUSTLOCK(surface)) return nullptr;
  const Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888 ? surface : nullptr;
}

bool PageScaler::drawOnCpu(const PictureLayout& layout) {
  SDL_Surface* surface = windowSurface();
  if (!surface && !makePictureTexture(layout)) return false;
  int widthPx = 0, heightPx = 0;
  SDL_GetRendererOutputSize(renderer_, &widthPx, &heightPx);
  // The window's pixels and the picture texture keep what was drawn into
  // them, until the window gets new pixels (a new size, say).
  const void* target = surface ? surface->pixels : pictureTexture_;
  const bool whole = windowStale_ || !(pictureLayout_ == layout) || widthPx != targetWidthPx_ ||
                     heightPx != targetHeightPx_ || target != target_;
  if (whole) {
    shownParts_.clear();
    shownPage_.reset();
    replay_.forgetChanges();
  } else if (const Page* shown = shownPage_ ? replay_.page(*shownPage_) : nullptr;
             shown && *shown == *page_) {
    return true;  // nothing new to draw
  }

  std::uint32_t* picture = nullptr;
  int pitchPx = 0;
  if (surface) {
    pitchPx = surface->pitch / int(sizeof(std::uint32_t));
    picture = static_cast<std::uint32_t*>(surface->pixels) + layout.yPx * pitchPx + layout.xPx;
  } else {
    void* pixels = nullptr;
    int pitchBytes = 0;
    if (SDL_LockTexture(pictureTexture_, nullptr, &pixels, &pitchBytes) != 0) return false;
    picture = static_cast<std::uint32_t*>(pixels);
    pitchPx = pitchBytes / int(sizeof(std::uint32_t));
  }
  if (surface && !pixmaps_)
    pixmaps_ = std::make_unique<XPictureStore>(SDL_RenderGetWindow(renderer_));
  if (whole && pixmaps_) pixmaps_->forgetAll();
  const std::vector<SharpScaler::PictureRect> parts =
      changePicture(layout, picture, pitchPx, surface != nullptr);
  if (surface) {
    if (whole) clearAroundPicture(surface, layout);
    for (const SharpScaler::PictureRect& part : parts)
      shownParts_.push_back(
          SDL_Rect{layout.xPx + part.xPx, layout.yPx + part.yPx, part.widthPx, part.heightPx});
  } else {
    SDL_UnlockTexture(pictureTexture_);
    if (whole) clearTarget();
    for (const SharpScaler::PictureRect& part : parts) {
      const SDL_Rect from{part.xPx, part.yPx, part.widthPx, part.heightPx};
      const SDL_Rect to{layout.xPx + part.xPx, layout.yPx + part.yPx, part.widthPx, part.heightPx};
      SDL_RenderCopy(renderer_, pictureTexture_, &from, &to);
    }
  }
  pictureLayout_ = layout;
  targetWidthPx_ = widthPx;
  targetHeightPx_ = heightPx;
  target_ = target;
  intoWindow_ = surface != nullptr;
  wholeToShow_ = wholeToShow_ || whole;
  windowStale_ = false;
  return true;
}

std::vector<SharpScaler::PictureRect> PageScaler::changePicture(const PictureLayout& layout,
                                                                std::uint32_t* picture, int pitchPx,
                                                                bool intoWindow) {
  const std::optional<PictureReplay::PageId> drawn = shownPage_;
  // Last: the page drawn is the one seen last, which this never forgets.
  const PictureReplay::Sighting seen = replay_.see(*page_);
  if (seen.forgotten && pixmaps_) pixmaps_->forget(*seen.forgotten);
  shownPage_ = seen.id;
  if (drawn && intoWindow && pixmaps_ && pixmaps_->has(seen.id)) {
    // The server shows its own copy; the window's pixels stay behind.
    if (!surfaceBehind_) {
      if (!surfacePage_) surfacePage_ = std::make_unique<Page>();
      *surfacePage_ = *replay_.page(*drawn);
      surfaceBehind_ = true;
    }
    pictureToShow_ = true;
    return {};
  }
  if (drawn && seen.again && !surfaceBehind_)
    if (const auto* bands = replay_.replay(*drawn, seen.id, picture, pitchPx)) {
      if (!scalerBehind_) {
        // The page of the scaler's last picture, for when it scales again.
        if (!scaledPage_) scaledPage_ = std::make_unique<Page>();
        *scaledPage_ = *replay_.page(*drawn);
        scalerBehind_ = true;
      }
      keepOnServer(seen, layout, picture, pitchPx, intoWindow);
      return *bands;
    }
  // What changed since the picture drawn, and since the pictures of the
  // window's pixels and of the scaler, where they are behind it.
  damage_.clear();
  if (!drawn) damage_.markAll();
  if (drawn) damage_.noteChange(*replay_.page(*drawn), *page_);
  if (scalerBehind_) damage_.noteChange(*scaledPage_, *page_);
  if (surfaceBehind_) damage_.noteChange(*surfacePage_, *page_);
  scalerBehind_ = surfaceBehind_ = false;
  const bool keep = drawn && seen.again;
  written_.clear();
  std::vector<SharpScaler::PictureRect> parts = sharpScaler_.scaleChanged(
      *page_, layout, damage_, picture, pitchPx, keep ? &written_ : nullptr);
  if (keep) replay_.keep(*drawn, seen.id, picture, pitchPx, written_, parts);
  keepOnServer(seen, layout, picture, pitchPx, intoWindow);
  return parts;
}

void PageScaler::keepOnServer(const PictureReplay::Sighting& seen, const PictureLayout& layout,
                              const std::uint32_t* picture, int pitchPx, bool intoWindow) {
  // A page seen a third time is likely to be seen again and again
  // (playback's); while the ornament is drawn, a few pages are seen twice,
  // in a row of pages that a step changed nothing of, and then not again.
  if (intoWindow && seen.times >= 3 && pixmaps_ && pixmaps_->keeping())
    pixmaps_->keep(seen.id, picture, pitchPx, layout.widthPx, layout.heightPx);
}

void PageScaler::present() {
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  if (!intoWindow_ || !window) {
    SDL_RenderPresent(renderer_);
    return;
  }
  // Only what changed goes to the window system, unless it lost what it
  // showed; a present with nothing new shows it all again.
  const bool all = wholeToShow_ || (shownParts_.empty() && !pictureToShow_);
  if (all) {
    SDL_UpdateWindowSurface(window);
  } else if (!shownParts_.empty()) {
    SDL_UpdateWindowSurfaceRects(window, shownParts_.data(), static_cast<int>(shownParts_.size()));
  }
  // The window's pixels are behind: the server's own copy over them.
  if (surfaceBehind_ && (pictureToShow_ || all))
    pixmaps_->show(*shownPage_, pictureLayout_.xPx, pictureLayout_.yPx);
  shownParts_.clear();
  wholeToShow_ = false;
  pictureToShow_ = false;
}

}  // namespace ornament
