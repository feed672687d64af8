/*
 * Draws a page of colour indices into a rectangle of the window, scaled by the renderer or, when
 * that is a software renderer, by the processor. An upload stores the page and marks the scaled
 * picture stale; a draw rebuilds that picture only if it is stale or the layout no longer fits it,
 * then copies it into place. Both routes share the stale flag, and the processor's falls back on
 * the renderer's when its texture cannot be had. The renderer must outlive this object, whose
 * textures belong to it.
 */
#include "display/window/PageScaler.h"

#include "display/window/PagePixels.h"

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
    scaledStale_ = true;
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

void PageScaler::draw(const PictureLayout& layout) {
  if (layout.empty() || !pageTexture_) return;
  const SDL_Rect picture{layout.xPx, layout.yPx, layout.widthPx, layout.heightPx};
  if (onCpu_) {
    if (SDL_Texture* scaled = scaledOnCpu(layout)) {
      SDL_RenderCopy(renderer_, scaled, nullptr, &picture);
      return;
    }
    uploadTexture(*page_);  // no texture of the picture's size: the renderer scales
  }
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

SDL_Texture* PageScaler::scaledOnCpu(const PictureLayout& layout) {
  if (!pictureTexture_ || pictureLayout_.widthPx != layout.widthPx ||
      pictureLayout_.heightPx != layout.heightPx) {
    if (pictureTexture_) SDL_DestroyTexture(pictureTexture_);
    // No alpha: copying it is a plain copy into the window's pixels.
    pictureTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          layout.widthPx, layout.heightPx);
    if (!pictureTexture_) return nullptr;
    SDL_SetTextureBlendMode(pictureTexture_, SDL_BLENDMODE_NONE);
    scaledStale_ = true;
  }
  // A layout of the same size that differs otherwise keeps the texture but is scaled afresh.
  if (scaledStale_ || !(pictureLayout_ == layout)) {
    void* pixels = nullptr;
    int pitchBytes = 0;
    // Null sends draw to the renderer's route for this frame.
    if (SDL_LockTexture(pictureTexture_, nullptr, &pixels, &pitchBytes) != 0) return nullptr;
    sharpScaler_.scale(*page_, layout, static_cast<std::uint32_t*>(pixels),
                       pitchBytes / int(sizeof(std::uint32_t)));
    SDL_UnlockTexture(pictureTexture_);
    pictureLayout_ = layout;
    scaledStale_ = false;
  }
  return pictureTexture_;
}

}  // namespace ornament
