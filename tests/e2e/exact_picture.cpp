// exact-picture: checks that a screenshot of a terminal shows one of the
// pages of a finished run exactly: enlarged by whole numbers, pixel for
// pixel, each channel within the rounding of a sixel terminal's percent
// colours, and nothing but black around it.
//
//   exact-picture SHOT.ppm PAGE.ppm...
//
// Prints "page N at X,Y scale SXxSY" for the page found and exits 0; exits 1
// when no page is shown exactly. The PPM files are binary (P6) with 8-bit
// channels, as ImageMagick and grim write them.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PpmImage.h"

namespace {

using Image = PpmImage;

// Whether a pixel shows more than the black around the picture.
bool lit(const Image& image, int x, int y) {
  constexpr int kDark = 24;
  const unsigned char* p = image.at(x, y);
  return p[0] > kDark || p[1] > kDark || p[2] > kDark;
}

struct Box {
  int left, top, right, bottom;  // inclusive; left > right when nothing is lit
};

Box litBox(const Image& image) {
  Box box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (lit(image, x, y)) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// 33 % of 255 shows as 84 for 0x55, 67 % as 171 for 0xAA.
constexpr int kChannelSlack = 3;

bool sameColour(const unsigned char* a, const unsigned char* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > kChannelSlack) return false;
  return true;
}

// Whether `shot` is `page` enlarged scaleX x scaleY at (x0, y0), black around.
bool shows(const Image& shot, const Image& page, int x0, int y0, int scaleX, int scaleY) {
  if (x0 < 0 || y0 < 0 || x0 + page.width * scaleX > shot.width ||
      y0 + page.height * scaleY > shot.height)
    return false;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int px = (x - x0) / scaleX, py = (y - y0) / scaleY;
      const bool inside = x >= x0 && y >= y0 && px < page.width && py < page.height;
      if (inside ? !sameColour(shot.at(x, y), page.at(px, py)) : lit(shot, x, y)) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: exact-picture SHOT.ppm PAGE.ppm...\n");
    return 2;
  }
  Image shot;
  if (!readPpm(argv[1], shot)) {
    std::fprintf(stderr, "exact-picture: cannot read %s\n", argv[1]);
    return 2;
  }
  const Box shotBox = litBox(shot);
  if (shotBox.left > shotBox.right) {
    std::fprintf(stderr, "exact-picture: nothing is lit in %s\n", argv[1]);
    return 1;
  }
  for (int n = 2; n < argc; ++n) {
    Image page;
    if (!readPpm(argv[n], page)) {
      std::fprintf(stderr, "exact-picture: cannot read %s\n", argv[n]);
      return 2;
    }
    const Box pageBox = litBox(page);
    const int pageWidth = pageBox.right - pageBox.left + 1;
    const int pageHeight = pageBox.bottom - pageBox.top + 1;
    const int shotWidth = shotBox.right - shotBox.left + 1;
    const int shotHeight = shotBox.bottom - shotBox.top + 1;
    if (pageWidth <= 0 || shotWidth % pageWidth || shotHeight % pageHeight) continue;
    const int scaleX = shotWidth / pageWidth, scaleY = shotHeight / pageHeight;
    const int x0 = shotBox.left - pageBox.left * scaleX, y0 = shotBox.top - pageBox.top * scaleY;
    if (shows(shot, page, x0, y0, scaleX, scaleY)) {
      std::printf("page %d at %d,%d scale %dx%d\n", n - 1, x0, y0, scaleX, scaleY);
      return 0;
    }
  }
  std::fprintf(stderr, "exact-picture: %s shows none of the pages exactly (lit %d,%d to %d,%d)\n",
               argv[1], shotBox.left, shotBox.top, shotBox.right, shotBox.bottom);
  return 1;
}
