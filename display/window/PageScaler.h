#pragma once

#include <SDL.h>

#include <memory>

#include "display/Screen.h"
#include "display/window/SharpScaler.h"
#include "display/window/WindowLayout.h"

namespace ornament {

// Draws the visible page into a renderer at a picture's size, sharp and in its
// 4:3 shape: the 320 x 200 page is blown up by whole numbers with nearest
// neighbour into an intermediate texture, which is then brought to the
// picture's size with linear filtering (see PictureLayout). A GPU does both
// passes; on SDL's software renderer, whose own linear stretch costs more than
// everything else a frame does, SharpScaler does them at once, and the
// renderer only copies the finished picture. It owns its textures; the
// renderer must outlive it.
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
  void uploadTexture(const Page& page);
  SDL_Texture* scaledPage(const PictureLayout& layout);
  SDL_Texture* scaledOnCpu(const PictureLayout& layout);

  SDL_Renderer* renderer_;
  // On the software renderer: the page last uploaded, and the picture scaled
  // from it at the size of the texture below.
  bool onCpu_ = false;
  std::unique_ptr<Page> page_;
  SharpScaler sharpScaler_;
  SDL_Texture* pictureTexture_ = nullptr;
  PictureLayout pictureLayout_{};
  // The page as it was last uploaded: 320 x 200, drawn with nearest neighbour.
  SDL_Texture* pageTexture_ = nullptr;
  // The page blown up by whole numbers, for the second, linear pass.
  SDL_Texture* scaledTexture_ = nullptr;
  int scaledX_ = 0, scaledY_ = 0;
  bool scaledStale_ = true;
};

}  // namespace ornament
