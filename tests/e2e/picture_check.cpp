// picture-check: checks a screenshot of ornament's window against the pages
// of a finished run.
//
//   picture-check [--reduced] SHOT.ppm X Y WIDTH HEIGHT PAGE.ppm...
//
// X Y WIDTH HEIGHT is where the 4:3 picture must be in the shot. Outside it
// everything must be black (the bars). Inside, there must be plenty of light
// blue (strokes) and light red (rosettes) in exactly the palette's colours,
// and each such pixel must lie, mapped back onto the 320 x 200 page, on (or
// beside, for the filtered edges) a pixel of the same colour in one of the
// pages. A picture in the wrong place, shape or colours fails. The PPM files
// are binary (P6) with 8-bit channels, as ImageMagick writes them.
//
// --reduced is for a picture smaller than the page (a preview pane), where
// hardly a pixel keeps a palette colour: each of its pixels mixes several of
// the page's. A lit pixel there counts as a stroke's where blue leads it and
// as a rosette's where red does, and must lie within two page pixels of that
// colour in one of the pages.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PpmImage.h"

namespace {

using Image = PpmImage;

constexpr unsigned kBlack = 0x000000, kLightBlue = 0x5555FF, kLightRed = 0xFF5555;

// What a pixel of the shot shows: a stroke's blue, a rosette's red, or
// neither.
unsigned exactColour(unsigned rgb) {
  return rgb == kLightBlue || rgb == kLightRed ? rgb : kBlack;
}
// In a reduced picture, a mix in which blue or red clearly leads.
unsigned leadingColour(unsigned rgb) {
  const int r = int(rgb >> 16), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  constexpr int kLeastLit = 0x30;
  if (b >= kLeastLit && b > r && b > g) return kLightBlue;
  if (r >= kLeastLit && r > b && r > g) return kLightRed;
  return kBlack;
}
// Enough lit pixels to say the ornament is there, at any window size tested.
constexpr long kFewestLit = 200;

}  // namespace

int main(int argc, char** argv) {
  const bool reduced = argc > 1 && std::string(argv[1]) == "--reduced";
  if (reduced) {
    --argc;
    ++argv;
  }
  if (argc < 7) {
    std::fprintf(stderr,
                 "usage: picture-check [--reduced] SHOT.ppm X Y WIDTH HEIGHT PAGE.ppm...\n");
    return 2;
  }
  Image shot;
  if (!readPpm(argv[1], shot)) {
    std::fprintf(stderr, "picture-check: cannot read %s\n", argv[1]);
    return 2;
  }
  const int left = std::atoi(argv[2]), top = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  std::vector<Image> pages(argc - 6);
  for (int i = 6; i < argc; ++i) {
    if (!readPpm(argv[i], pages[i - 6]) || pages[i - 6].width != 320 ||
        pages[i - 6].height != 200) {
      std::fprintf(stderr, "picture-check: cannot read a 320x200 page from %s\n", argv[i]);
      return 2;
    }
  }

  // Whether some page has `colour` at page pixel (px, py) or near it.
  const int reach = reduced ? 2 : 1;
  auto pagesHave = [&](unsigned colour, int px, int py) {
    for (const Image& page : pages)
      for (int y = py - reach; y <= py + reach; ++y)
        for (int x = px - reach; x <= px + reach; ++x)
          if (x >= 0 && x < 320 && y >= 0 && y < 200 && page.packed(x, y) == colour) return true;
    return false;
  };

  long litInBars = 0, blue = 0, red = 0, misplaced = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const unsigned rgb = shot.packed(x, y);
      const unsigned colour = reduced ? leadingColour(rgb) : exactColour(rgb);
      const bool inPicture = x >= left && x < left + width && y >= top && y < top + height;
      if (!inPicture) {
        litInBars += rgb != kBlack;
        continue;
      }
      if (colour == kBlack) continue;
      (colour == kLightBlue ? blue : red) += 1;
      const int px = int((x - left + 0.5) * 320 / width), py = int((y - top + 0.5) * 200 / height);
      misplaced += !pagesHave(colour, px, py);
    }
  }
  std::printf(
      "picture-check: %dx%d shot, picture %dx%d at %d,%d: %ld light blue, %ld light red, "
      "%ld misplaced, %ld lit in the bars\n",
      shot.width, shot.height, width, height, left, top, blue, red, misplaced, litInBars);
  // A dot the drawing later overwrote on every page may remain on screen.
  const bool ok =
      litInBars == 0 && blue >= kFewestLit && red >= kFewestLit && misplaced * 100 <= (blue + red);
  return ok ? 0 : 1;
}
