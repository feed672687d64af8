/*
 * Turns a GIF on disk into the full pictures a viewer would show, for tests to compare with what
 * was encoded. giflib loads the whole file, then the frames are painted in order onto one canvas
 * of palette indices, which is copied after each. The result owns its data, so the giflib handle
 * can be closed before returning.
 */
#include "tests/record/GifReader.h"

#include <gif_lib.h>

#include <cstring>

namespace ornament::testing {

int DecodedGif::totalDelay() const {
  int total = 0;
  for (const GifFrame& frame : frames) total += frame.delay;
  return total;
}

std::optional<DecodedGif> readGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  DecodedGif decoded;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  if (gif->SColorMap)
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      decoded.palette.push_back({c.Red, c.Green, c.Blue});
    }
  IndexedImage canvas{decoded.width, decoded.height, {}};
  canvas.pixels.assign(std::size_t(decoded.width) * decoded.height, gif->SBackGroundColor);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
        // The loop count sits in the block after the one with the name.
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        // Low byte first: 5 then 1 gives 261.
        if (data.ByteCount == 3 && data.Bytes[0] == 1)
          decoded.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
      }
    }
    GraphicsControlBlock control{};
    // Stays in force for a frame without a control block, whose delay is then 0.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& desc = image.ImageDesc;
    if (desc.ColorMap) decoded.localPalettes = true;
    for (int y = 0; y < desc.Height; ++y)
      for (int x = 0; x < desc.Width; ++x) {
        const int value = image.RasterBits[y * desc.Width + x];
        // Skipping leaves what earlier frames painted here.
        if (value == control.TransparentColor) continue;
        canvas.pixels[std::size_t(desc.Top + y) * decoded.width + desc.Left + x] =
            std::uint8_t(value);
      }
    decoded.frames.push_back({canvas, control.DelayTime, desc.Left, desc.Top, desc.Width,
                              desc.Height, control.TransparentColor != NO_TRANSPARENT_COLOR});
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

}  // namespace ornament::testing
