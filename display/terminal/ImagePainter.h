#pragma once

#include <optional>
#include <string>

#include "display/Screen.h"
#include "display/terminal/GraphicsProbe.h"
#include "display/terminal/ImageLayout.h"
#include "display/terminal/KittyImages.h"

namespace ornament {

// Paints the graphics screen as the page's own pixels, in a terminal that
// draws sixel or kitty images, where the pane has room for the page at least
// once its size; elsewhere (the text screen, a pane too small) the cells'
// painter does. Each paint gives the bytes to send, in one synchronised
// update; a page the same as the one shown costs nothing.
class ImagePainter {
 public:
  ImagePainter(Graphics graphics, CellSizePx cell) : graphics_(graphics), cell_(cell) {}

  // Takes the pane's size, and the cell size where the terminal says it
  // anew (after a change of font); the next paint draws everything.
  void layOut(int columns, int rows, CellSizePx cell);
  bool fits() const { return placement_.fits(); }
  const ImagePlacement& placement() const { return placement_; }
  // Whether the next paint must draw everything: nothing of it is up.
  bool showsNothing() const { return !shown_; }
  // What is on the terminal may be gone.
  void forgetShown();

  // The bytes that show the screen's visible page. The first paint clears
  // the screen (of the text, the cells) beneath.
  std::string paint(const Screen& screen);
  // The bytes that take the image away before the cells' painter takes over.
  std::string leave();
  // The bytes that take every image away for good, before the terminal is
  // given back.
  std::string lastWords();
  // The same for a crash, when nothing is known of what was shown.
  static std::string lastWordsFor(Graphics graphics);

 private:
  Graphics graphics_;
  CellSizePx cell_;
  ImagePlacement placement_;
  KittyImages kitty_;
  bool shown_ = false;
  bool cutOff_ = false;  // kitty: what was sent may have been cut off
  std::optional<Page> shownPage_;
};

}  // namespace ornament
