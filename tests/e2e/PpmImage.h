#pragma once

// A binary PPM (P6) with 8-bit channels, as ImageMagick and grim write the
// screenshots that the end-to-end checks read.

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

struct PpmImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[3 * (std::size_t(y) * width + x)]; }
  // The pixel as 0xRRGGBB.
  unsigned packed(int x, int y) const {
    const unsigned char* p = at(x, y);
    return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
  }
};

inline bool readPpm(const std::string& path, PpmImage& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P6" || maxValue != 255)
    return false;
  in.get();  // the one whitespace before the pixels
  image.rgb.resize(std::size_t(3) * image.width * image.height);
  return bool(in.read(reinterpret_cast<char*>(image.rgb.data()), image.rgb.size()));
}
