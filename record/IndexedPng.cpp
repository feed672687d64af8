/*
 * Encodes indexed pictures as palette PNGs through libpng and turns its failures into Status
 * values. encodePng() does the work on an open stream; writePngFile() and writePagePng() supply
 * that stream, from a plain file or through writeWhole(). An error inside libpng does not return:
 * quietError() saves errno and jumps back into encodePng(), which cleans up.
 */
#include "record/IndexedPng.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "display/Palette.h"
#include "record/AtomicFile.h"

namespace ornament {

namespace {

// libpng's own handlers print to standard error; the caller says what failed,
// with the reason a write failed for (a full disk, a file size limit), kept
// here before anything else can change errno.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
  *static_cast<int*>(png_get_error_ptr(png)) = errno;
  // libpng's error handler must not return, so this goes to the setjmp() in encodePng().
  png_longjmp(png, 1);
}

Failure encodingFailure(int error) {
  return Failure{error ? std::strerror(error) : "PNG encoding failed"};
}
void quietWarning(png_structp, png_const_charp) {}

}  // namespace

Status encodePng(const IndexedImage& image, std::FILE* out) {
  int writeError = 0;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &writeError, quietError, quietWarning);
  if (!png) return encodingFailure(0);
  png_infop info = png_create_info_struct(png);
  // Reached a second time, with setjmp() non-zero, when a later libpng call fails; writeError then
  // holds the errno that quietError() saved.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return encodingFailure(writeError);
  }
  png_init_io(png, out);
  // At 8 bits a pixel each index fills one byte, so rows go to libpng straight from the image
  // without packing.
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[kColourCount];
  for (int i = 0; i < kColourCount; ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, colours, kColourCount);
  png_write_info(png, info);
  for (int row = 0; row < image.height; ++row)
    png_write_row(png, image.pixels.data() + std::size_t(row) * image.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::ferror(out)) return encodingFailure(errno);
  return {};
}

Status writePngFile(const IndexedImage& image, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return Failure{std::strerror(errno)};
  Status encoded = encodePng(image, out);
  // Closing flushes what stdio still buffers, so a full disk may show only here. The file is
  // closed even after an encoding failure, whose error is then the one returned.
  const int closeError = std::fclose(out) == 0 ? 0 : errno;
  if (!encoded) return encoded;
  if (closeError) return encodingFailure(closeError);
  return {};
}

Status writePagePng(const Page& page, const std::string& path) {
  return writeWhole(path, nullptr, [&](std::FILE* out) -> Status {
    if (Status encoded = encodePng(scalePage(page, ImageScale{}), out); !encoded)
      return Failure{path + ": " + encoded.error()};
    return {};
  });
}

}  // namespace ornament
