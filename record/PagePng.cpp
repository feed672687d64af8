/*
 * Encodes a page through libpng into an AtomicFile, which is committed only after the encoder has
 * reported success.
 */
#include "record/PagePng.h"

#include <png.h>

#include <csetjmp>

#include "display/Palette.h"
#include "record/AtomicFile.h"

namespace ornament {

namespace {

bool encode(const Page& page, std::FILE* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this setjmp, which then returns nonzero, so one
  // branch cleans up for each later call. `png` and `info` are not changed after it, so they still
  // hold their values then.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, kScreenWidthPx, kScreenHeightPx, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[kColourCount];
  // Palette entries keep their index, so the page's bytes can go out as they are.
  for (int i = 0; i < kColourCount; ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, colours, kColourCount);
  png_write_info(png, info);
  // One byte a pixel: row 3 starts at byte 960.
  for (int row = 0; row < kScreenHeightPx; ++row)
    png_write_row(png, page.data() + row * kScreenWidthPx);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string writePagePng(const Page& page, const std::string& path) {
  AtomicFile file(path);
  if (!file.stream()) return file.error();
  if (!encode(page, file.stream())) return path + ": PNG encoding failed";
  if (!file.commit()) return file.error();
  return {};
}

}  // namespace ornament
