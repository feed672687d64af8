/*
 * Encodes pictures as an animated GIF through giflib, writing only what differs from the canvas a
 * viewer already shows. add() keeps the two newest frames back, because a frame's delay is known
 * only when the next one starts and the last may yet be dropped. A frame that is released goes
 * through write(), which has patchOf() choose the rectangle and put() send it, and giflib returns
 * the bytes to writeOut(). status_ keeps the first failure and turns later pictures away, and
 * finish() must come last to write the held frames and the trailer.
 */
#include "record/GifEncoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "display/Palette.h"

namespace ornament {

namespace {

constexpr int kBitsPerPixel = 4;  // 16 colours
constexpr std::int64_t kLongestGifDelay = 65535;

using Rectangle = GifEncoder::Rectangle;

int countBytes(GifFileType* gif, const GifByteType*, int length) {
  *static_cast<std::size_t*>(gif->UserData) += std::size_t(length);
  // Reporting the full length tells giflib that the write succeeded, though the bytes are only
  // counted.
  return length;
}

// The caller owns the map and frees it with GifFreeMapObject, which it may do once the screen
// descriptor is written, as giflib keeps its own copy.
ColorMapObject* standardColours() {
  std::vector<GifColorType> colours;
  for (const Rgb& c : kPalette) colours.push_back({c.r, c.g, c.b});
  return GifMakeMapObject(kColourCount, colours.data());
}

// The smallest rectangle holding every pixel that differs.
Rectangle changedRectangle(const IndexedImage& from, const IndexedImage& to) {
  // The bounds start inside out, so right stays at -1 when no row differs. Both images must have
  // the same size.
  int left = to.width, right = -1, top = to.height, bottom = -1;
  for (int y = 0; y < to.height; ++y) {
    const std::uint8_t* a = from.pixels.data() + std::size_t(y) * to.width;
    const std::uint8_t* b = to.pixels.data() + std::size_t(y) * to.width;
    int x = 0;
    while (x < to.width && a[x] == b[x]) ++x;
    if (x == to.width) continue;
    // This scan needs no bound, since the pixel at x is known to differ and stops it.
    int last = to.width - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, x);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {0, 0, 1, 1};  // a frame holds at least one pixel
  return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<GifPixelType> crop(const IndexedImage& image, const Rectangle& r) {
  std::vector<GifPixelType> pixels;
  pixels.reserve(std::size_t(r.width) * r.height);
  for (int y = r.top; y < r.top + r.height; ++y) {
    const auto* row = image.pixels.data() + std::size_t(y) * image.width + r.left;
    pixels.insert(pixels.end(), row, row + r.width);
  }
  return pixels;
}

// The bytes a rectangle of pixels takes once compressed.
std::size_t encodedSize(std::vector<GifPixelType>& pixels, int width, int height) {
  std::size_t bytes = 0;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, countBytes, &error);
  // SIZE_MAX makes a failed trial lose the size comparison in patchOf().
  if (!gif) return SIZE_MAX;
  ColorMapObject* colours = standardColours();
  bool ok = EGifPutScreenDesc(gif, width, height, kBitsPerPixel, 0, colours) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < height; ++y)
    ok = EGifPutLine(gif, pixels.data() + std::size_t(y) * width, width) == GIF_OK;
  // Closing writes the trailer through countBytes, so the count is read only afterwards. Header
  // and palette cost the same in both trials and do not sway the comparison.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(colours);
  return ok ? bytes : SIZE_MAX;
}

}  // namespace

int GifEncoder::writeOut(GifFileType* gif, const unsigned char* data, int length) {
  auto* encoder = static_cast<GifEncoder*>(gif->UserData);
  const std::size_t written = std::fwrite(data, 1, std::size_t(length), encoder->out_);
  // Only the first errno is kept, and the short count returned below lets giflib see that the
  // write failed.
  if (written < std::size_t(length) && !encoder->writeError_) encoder->writeError_ = errno;
  return int(written);
}

Failure GifEncoder::whyFailed(int gifError) const {
  return Failure{writeError_ ? std::strerror(writeError_) : GifErrorString(gifError)};
}

GifEncoder::GifEncoder(std::FILE* out, int width, int height, Looping looping)
    : out_(out), width_(width), height_(height) {
  int status = 0;
  gif_ = EGifOpen(this, writeOut, &status);
  if (!gif_) {
    status_ = whyFailed(status);
    return;
  }
  // Selects GIF89a, which the extensions for delay, transparency and looping belong to. It must
  // precede the screen descriptor, since the version is written with it.
  EGifSetGifVersion(gif_, true);
  ColorMapObject* colours = standardColours();
  status_ = check(EGifPutScreenDesc(gif_, width, height, kBitsPerPixel, 0, colours));
  GifFreeMapObject(colours);
  if (status_ && looping == Looping::Forever) status_ = writeLoopingForever();
}

GifEncoder::~GifEncoder() {
  // gif_ is still set here only when finish() was not called.
  if (gif_) EGifCloseFile(gif_, nullptr);
}

// The application extension that browsers read as "loop forever".
Status GifEncoder::writeLoopingForever() {
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kForever[] = {1, 0, 0};
  ORNAMENT_TRY(check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE)));
  ORNAMENT_TRY(check(EGifPutExtensionBlock(gif_, sizeof kNetscape, kNetscape)));
  ORNAMENT_TRY(check(EGifPutExtensionBlock(gif_, sizeof kForever, kForever)));
  return check(EGifPutExtensionTrailer(gif_));
}

Status GifEncoder::check(int status) const {
  if (status == GIF_OK) return {};
  return gif_ ? whyFailed(gif_->Error) : Failure{"GIF encoding failed"};
}

void GifEncoder::add(const IndexedImage& image, std::int64_t start) {
  if (!status_) return;
  if (latest_ && (start < latest_->start + kShortestGifDelay || image == latest_->image)) return;
  // With frames at 0 and 10 held, one arriving at 30 writes the first with a delay of 10 and
  // leaves those at 10 and 30 held. previous_ is set only while latest_ is, so latest_ can be read
  // here.
  if (previous_) status_ = write(*previous_, latest_->start - previous_->start);
  previous_ = std::move(latest_);
  latest_ = Frame{image, start};
}

// The frames held back: the last goes unless it would be too short.
Status GifEncoder::writeHeld(std::int64_t end) {
  // With frames at 0 and 10 held and the end at 11, the last would have 1, so it is dropped and
  // the first lasts 11. A lone frame is never dropped but gets at least the shortest delay.
  if (latest_ && previous_ && end - latest_->start < kShortestGifDelay)
    return write(*previous_, end - previous_->start);
  if (previous_) ORNAMENT_TRY(write(*previous_, latest_->start - previous_->start));
  if (latest_) return write(*latest_, std::max(end - latest_->start, kShortestGifDelay));
  return {};
}

Status GifEncoder::finish(std::int64_t end) {
  if (status_) status_ = writeHeld(end);
  previous_.reset();
  latest_.reset();
  int status = 0;
  GifFileType* gif = gif_;
  // giflib frees its structure on closing, so gif_ is cleared first to keep the destructor from
  // closing it again. The error then comes from the local status, and counts only if nothing
  // failed before.
  gif_ = nullptr;
  if (gif && EGifCloseFile(gif, &status) != GIF_OK && status_) status_ = whyFailed(status);
  return status_;
}

GifEncoder::Patch GifEncoder::patchOf(const IndexedImage& image) const {
  // The first frame has no canvas to differ from and is written whole.
  if (canvas_.pixels.empty()) {
    const Rectangle whole{0, 0, width_, height_};
    return {whole, crop(image, whole), NO_TRANSPARENT_COLOR};
  }
  Patch patch{changedRectangle(canvas_, image), {}, NO_TRANSPARENT_COLOR};
  patch.pixels = crop(image, patch.area);
  // Unchanged pixels may take a colour the changed ones do not use.
  bool used[kColourCount] = {};
  // Cropped to the same area, so equal positions in both lists are the same pixel.
  const std::vector<GifPixelType> before = crop(canvas_, patch.area);
  for (std::size_t i = 0; i < patch.pixels.size(); ++i)
    if (patch.pixels[i] != before[i]) used[patch.pixels[i]] = true;
  // A changed pixel in the transparent colour would let the old canvas show, hence a colour that
  // none of them uses. If they use 15 and 14, this stops at 13; if they use all 16, index ends at
  // -1 and the patch stays opaque.
  int index = kColourCount - 1;
  while (index >= 0 && used[index]) --index;
  if (index < 0) return patch;
  std::vector<GifPixelType> seeThrough = patch.pixels;
  for (std::size_t i = 0; i < seeThrough.size(); ++i)
    if (seeThrough[i] == before[i]) seeThrough[i] = GifPixelType(index);
  if (encodedSize(seeThrough, patch.area.width, patch.area.height) <
      encodedSize(patch.pixels, patch.area.width, patch.area.height)) {
    patch.pixels = std::move(seeThrough);
    patch.transparent = index;
  }
  return patch;
}

Status GifEncoder::write(const Frame& frame, std::int64_t delay) {
  Patch patch = patchOf(frame.image);
  // Set after patchOf(), which needs the old canvas, and before the loop below, which reads the
  // new one.
  canvas_ = frame.image;
  // A delay field holds at most 655.35 s: a longer frame goes on in frames
  // that change nothing, one pixel written as it was.
  ORNAMENT_TRY(put(patch.area, patch.pixels, patch.transparent, std::min(delay, kLongestGifDelay)));
  // A delay of 70000 is written as 65535 and then 4465; one of exactly 65535 needs no extra frame.
  for (delay -= kLongestGifDelay; delay > 0; delay -= kLongestGifDelay) {
    std::vector<GifPixelType> same = {canvas_.pixels[0]};
    ORNAMENT_TRY(put({0, 0, 1, 1}, same, NO_TRANSPARENT_COLOR, std::min(delay, kLongestGifDelay)));
  }
  return {};
}

Status GifEncoder::put(const Rectangle& area, std::vector<std::uint8_t>& pixels, int transparent,
                       std::int64_t delay) {
  GraphicsControlBlock control{};
  // The frame must stay on screen, because the next patch covers only what changed from it and
  // canvas_ assumes the rest remains.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = int(delay);
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  // The control extension applies to the image that follows it, so it goes before the image
  // descriptor.
  ORNAMENT_TRY(check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension)));
  ORNAMENT_TRY(
      check(EGifPutImageDesc(gif_, area.left, area.top, area.width, area.height, false, nullptr)));
  for (int y = 0; y < area.height; ++y)
    ORNAMENT_TRY(check(EGifPutLine(gif_, pixels.data() + std::size_t(y) * area.width, area.width)));
  return {};
}

}  // namespace ornament
