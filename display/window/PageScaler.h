#pragma once

#include <SDL.h>

#include "display/Screen.h"
#include "display/window/WindowLayout.h"

namespace ornament {

// Draws the visible page into a renderer at a picture's size, sharp and in its
// 4:3 shape: the 320 x 200 page is blown up by whole numbers with nearest
// neighbour into an intermediate texture, which is then brought to the
// picture's size with linear filtering (see PictureLayout). It owns both
// textures; the renderer must outlive it.
class PageScaler {
 public:
  explicit PageScaler(SDL_Renderer* renderer);
  ~PageScaler();
  PageScaler(const PageScaler&) = delete;
  PageScaler& operator=(const PageScaler&) = delete;

  // False, with SDL's error set, when the page texture cannot be had.
  bool ready() const { return pageTexture_ != nullptr; }

  // Takes a new page; the intermediate is redrawn when next needed.
  void upload(const Page& page);
  // Draws the last page uploaded into the current render target.
  void draw(const PictureLayout& layout);

  // The renderer lost what it had drawn into textures: draw it again.
  void targetsLost() { scaledStale_ = true; }
  // The renderer lost every texture: make them anew. The page must be
  // uploaded again.
  void texturesLost();

 private:
  bool createPageTexture();
  SDL_Texture* scaledPage(const PictureLayout& layout);

  SDL_Renderer* renderer_;
  // The page as it was last uploaded: 320 x 200, drawn with nearest neighbour.
  SDL_Texture* pageTexture_ = nullptr;
  // The page blown up by whole numbers, for the second, linear pass.
  SDL_Texture* scaledTexture_ = nullptr;
  int scaledX_ = 0, scaledY_ = 0;
  bool scaledStale_ = true;
};

}  // namespace ornament
