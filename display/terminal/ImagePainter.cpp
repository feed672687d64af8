#include "display/terminal/ImagePainter.h"

#include "display/terminal/SixelImage.h"

namespace ornament {

namespace {

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// Normal attributes, so that the cleared cells take the default background.
constexpr std::string_view kClearScreen = "\x1b[m\x1b[H\x1b[2J";

}  // namespace

void ImagePainter::layOut(int columns, int rows, CellSizePx cell) {
  if (cell.known()) cell_ = cell;
  placement_ = layOutImage(columns, rows, cell_);
  forgetShown();
}

void ImagePainter::forgetShown() {
  shown_ = false;
  shownPage_.reset();
  cutOff_ = true;
}

std::string ImagePainter::paint(const Screen& screen) {
  const Page& page = screen.visiblePixels();
  if (shown_ && shownPage_ && *shownPage_ == page) return {};
  std::string out = "\x1b[?2026h";
  if (!shown_) {
    if (graphics_ == Graphics::Kitty && cutOff_) out += kitty_.forgetAll();
    out += kClearScreen;
    cutOff_ = false;
  }
  out += cursorTo(placement_.row, placement_.column);
  if (graphics_ == Graphics::Kitty) {
    out += kitty_.show(page, placement_.scaleX, placement_.scaleY);
  } else {
    out += sixelImage(page, placement_.scaleX, placement_.scaleY);
  }
  // Some terminals show the cursor again after an image (xterm after a
  // sixel): it stays hidden.
  out += "\x1b[?25l\x1b[?2026l";
  shown_ = true;
  shownPage_ = page;
  return out;
}

std::string ImagePainter::leave() {
  shown_ = false;
  shownPage_.reset();
  // A sixel image goes with the text when the screen is cleared, here, before
  // ncurses (which may switch to the alternate screen anew, and xterm then
  // keeps the image); kitty's images lie above the text and are taken away.
  return graphics_ == Graphics::Kitty ? kitty_.hide() : std::string(kClearScreen);
}

std::string ImagePainter::lastWords() {
  shown_ = false;
  shownPage_.reset();
  if (graphics_ == Graphics::Kitty) return kitty_.forgetAll();
  return std::string(kClearScreen);
}

std::string ImagePainter::lastWordsFor(Graphics graphics) {
  if (graphics == Graphics::Kitty) return "\x1b_Gm=0,q=2\x1b\\" + KittyImages::deleteShown();
  if (graphics == Graphics::Sixel) return std::string(kClearScreen);
  return {};
}

}  // namespace ornament
