#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "display/Screen.h"
#include "display/window/PageDamage.h"
#include "display/window/PictureReplay.h"
#include "display/window/SharpScaler.h"
#include "display/window/WindowLayout.h"

namespace ornament {

class XPictureStore;

// Draws the visible page into a renderer at a picture's size, sharp and in its
// 4:3 shape: the 320 x 200 page is blown up by whole numbers with nearest
// neighbour into an intermediate texture, which is then brought to the
// picture's size with linear filtering (see PictureLayout). A GPU does both
// passes; on SDL's software renderer, whose own linear stretch costs more than
// everything else a frame does, SharpScaler does them at once, and the
// renderer only copies the finished picture. There, where the window keeps
// what was drawn into it, a picture is drawn in full only when the window's
// size or the layout changed or the renderer lost its drawing; otherwise
// only the parts of the page that changed are scaled and copied again (see
// PageDamage), and in the window's own pixels a change from one page to
// another that was scaled before is only copied again (see PictureReplay).
// It owns its textures; the renderer must outlive it.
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
  // Draws the last page uploaded into the current render target, with black
  // around the picture.
  void draw(const PictureLayout& layout);
  // Shows what was drawn: SDL_RenderPresent, or where the picture was
  // written into the window's own pixels, only the parts that changed.
  void present();

  // The renderer lost what it had drawn into textures, or the window what
  // was drawn into it (a window of a new size, say): draw it again.
  void targetsLost() { scaledStale_ = windowStale_ = true; }
  // The window system lost what the window showed (it was uncovered, or
  // mapped again): the next present shows all of it again.
  void exposed() { wholeToShow_ = true; }
  // The renderer lost every texture: make them anew. The page must be
  // uploaded again.
  void texturesLost();

 private:
  bool createPageTexture();
  void uploadTexture(const Page& page);
  void clearTarget();
  static void clearAroundPicture(SDL_Surface* window, const PictureLayout& layout);
  SDL_Texture* scaledPage(const PictureLayout& layout);
  // The window's pixels, where the picture can be written straight in.
  SDL_Surface* windowSurface() const;
  // False when there is nothing of the picture's size to draw it into.
  bool drawOnCpu(const PictureLayout& layout);
  bool makePictureTexture(const PictureLayout& layout);
  // Makes the picture drawn that of the page last uploaded; it is that of
  // the page seen last, unless there is none. Gives the parts written.
  // `intoWindow`: the picture is the window's own pixels.
  std::vector<SharpScaler::PictureRect> changePicture(const PictureLayout& layout,
                                                      std::uint32_t* picture, int pitchPx,
                                                      bool intoWindow);
  // Keeps the picture just drawn into the window's pixels on the X server,
  // for a page seen again.
  void keepOnServer(const PictureReplay::Sighting& seen, const PictureLayout& layout,
                    const std::uint32_t* picture, int pitchPx, bool intoWindow);

  SDL_Renderer* renderer_;
  // On the software renderer: the page last uploaded, what of it the picture
  // drawn does not show yet, and the picture scaled from it at the size of
  // the texture below, for the window of the size below.
  bool onCpu_ = false;
  std::unique_ptr<Page> page_;
  PageDamage damage_;
  SharpScaler sharpScaler_;
  SDL_Texture* pictureTexture_ = nullptr;
  PictureLayout pictureLayout_{};
  int targetWidthPx_ = 0, targetHeightPx_ = 0;
  const void* target_ = nullptr;  // the pixels drawn into: the window's or the texture
  bool windowStale_ = true;       // the window's pixels are not the picture's
  // Drawn straight into the window's pixels: what is still to be shown.
  bool intoWindow_ = false;
  bool wholeToShow_ = false;
  std::vector<SDL_Rect> shownParts_;
  // The pages drawn, and changes of the picture between them; the page
  // whose picture was drawn last (none when it is to be drawn whole); and,
  // once a change was replayed, the page that the scaler last made a picture
  // of (it knows nothing of replayed changes, so it is told what it missed
  // when it scales again).
  PictureReplay replay_;
  std::optional<PictureReplay::PageId> shownPage_;
  std::unique_ptr<Page> scaledPage_;
  bool scalerBehind_ = false;
  // Where the X server keeps pictures of pages: one of them shown, the
  // window's pixels are behind the window, and have the picture of the page
  // below (and the next present is to show it).
  std::unique_ptr<XPictureStore> pixmaps_;
  std::unique_ptr<Page> surfacePage_;
  bool surfaceBehind_ = false;
  bool pictureToShow_ = false;
  std::vector<SharpScaler::RowSpan> written_;
  // The page as it was last uploaded: 320 x 200, drawn with nearest neighbour.
  SDL_Texture* pageTexture_ = nullptr;
  // The page blown up by whole numbers, for the second, linear pass.
  SDL_Texture* scaledTexture_ = nullptr;
  int scaledX_ = 0, scaledY_ = 0;
  bool scaledStale_ = true;
};

}  // namespace ornament
