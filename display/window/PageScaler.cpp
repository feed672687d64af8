#include "display/window/PageScaler.h"

#include "display/window/PagePixels.h"

namespace ornament {

PageScaler::PageScaler(SDL_Renderer* renderer) : renderer_(renderer) {
  createPageTexture();
}

PageScaler::~PageScaler() {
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

void PageScaler::texturesLost() {
  if (scaledTexture_) SDL_DestroyTexture(scaledTexture_);
  scaledTexture_ = nullptr;
  scaledX_ = scaledY_ = 0;
  if (pageTexture_) SDL_DestroyTexture(pageTexture_);
  createPageTexture();
}

void PageScaler::upload(const Page& page) {
  void* pixels = nullptr;
  int pitchBytes = 0;
  if (!pageTexture_ || SDL_LockTexture(pageTexture_, nullptr, &pixels, &pitchBytes) != 0) return;
  pageToArgb(page, static_cast<std::uint32_t*>(pixels), pitchBytes / int(sizeof(std::uint32_t)));
  SDL_UnlockTexture(pageTexture_);
  scaledStale_ = true;
}

void PageScaler::draw(const PictureLayout& layout) {
  if (layout.empty() || !pageTexture_) return;
  const SDL_Rect picture{layout.xPx, layout.yPx, layout.widthPx, layout.heightPx};
  // Exact whole-number sizes need no second pass; and if the intermediate
  // cannot be had, nearest neighbour alone still shows every pixel.
  SDL_Texture* source = layout.exact() ? pageTexture_ : scaledPage(layout);
  SDL_RenderCopy(renderer_, source ? source : pageTexture_, nullptr, &picture);
}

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
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, scaledTexture_);
    SDL_RenderCopy(renderer_, pageTexture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, target);
    scaledStale_ = false;
  }
  return scaledTexture_;
}

}  // namespace ornament
