#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/PageSet.h"

namespace ornament {

// The pages as images of kitty's graphics protocol. The terminal keeps the
// images it was sent: a page it already holds is shown again by its number
// alone, a few dozen bytes, so playback, which cycles through six pages, costs
// next to nothing once each was sent. A new page goes as RGB, enlarged by
// whole numbers, deflated (the terminal inflates it), in chunks of 4096
// base64 characters as the protocol asks. Every command asks for no answer
// (q=2), so none ever reaches the keys.
class KittyImages {
 public:
  // How many pages the terminal is asked to keep at once: the six of
  // playback and two to spare.
  static constexpr std::size_t kKept = 8;

  // The bytes that show `page` enlarged `scaleX` x `scaleY` at the cursor in
  // place of the page shown before, leaving the cursor where it is.
  std::string show(const Page& page, int scaleX, int scaleY);
  // Frees every image the terminal keeps for the program; the next show
  // sends its page anew. Also for when the terminal may have lost what it
  // was sent (a cut-off frame).
  std::string forgetAll();
  // Takes the shown page away, keeping the images for later.
  std::string hide();
  // The bytes that take every image off the screen and free those, for
  // when nothing is known of what was sent (a crash).
  static std::string deleteShown();

 private:
  struct Kept {
    Page page;
    std::uint32_t id;
    std::uint64_t lastShown;
  };

  std::string transmit(const Page& page, int scaleX, int scaleY, std::uint32_t id);

  std::vector<Kept> kept_;
  int scaleX_ = 0, scaleY_ = 0;
  std::uint32_t shownId_ = 0;
  std::uint32_t nextId_ = 1;
  std::uint64_t clock_ = 0;
};

// Standard base64, with padding.
std::string base64(const std::uint8_t* data, std::size_t size);

}  // namespace ornament
