/*
 * Turns a page into kitty escape strings and mirrors, in kept_, which images the terminal holds. A
 * page not yet held is enlarged to RGB, deflated, encoded as base64 and sent in chunks under a new
 * id; one already held is only placed again. Everything is returned as bytes, so the mirror stays
 * true only if the caller sends them whole and in order, or calls forgetAll after a loss.
 */
#include "display/terminal/KittyImages.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "display/Palette.h"
#include "display/Screen.h"

namespace ornament {

namespace {

// A multiple of 4, so a cut never splits a base64 group: a full chunk carries 3072 bytes.
constexpr std::size_t kChunkChars = 4096;

std::string command(const std::string& keys, std::string_view payload = {}) {
  std::string out = "\x1b_G" + keys;
  if (!payload.empty()) {
    out += ';';
    out += payload;
  }
  out += "\x1b\\";
  return out;
}

std::string place(std::uint32_t id) {
  return command("a=p,i=" + std::to_string(id) + ",p=1,C=1,q=2");
}

std::string unplace(std::uint32_t id) {
  return command("a=d,d=i,i=" + std::to_string(id) + ",p=1,q=2");
}

// The page in RGB, each pixel scaleX x scaleY.
std::vector<std::uint8_t> enlargedRgb(const Page& page, int scaleX, int scaleY) {
  const std::size_t rowBytes = std::size_t(kScreenWidthPx) * scaleX * 3;
  std::vector<std::uint8_t> rgb(rowBytes * kScreenHeightPx * scaleY);
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < kScreenHeightPx; ++y) {
    std::uint8_t* rowStart = out;
    for (int x = 0; x < kScreenWidthPx; ++x) {
      const Rgb colour = kPalette[page[std::size_t(y) * kScreenWidthPx + x] & 15];
      for (int k = 0; k < scaleX; ++k) {
        *out++ = colour.r;
        *out++ = colour.g;
        *out++ = colour.b;
      }
    }
    // The row just written counts as the first copy, so k starts at 1: scaleY 3 copies it twice.
    for (int k = 1; k < scaleY; ++k, out += rowBytes) std::memcpy(out, rowStart, rowBytes);
  }
  return rgb;
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& data) {
  // The worst-case size, so the buffer cannot run out; compress2 then sets it to the length really
  // written.
  uLongf size = compressBound(uLong(data.size()));
  std::vector<std::uint8_t> out(size);
  // The fastest level: the picture is mostly long runs, which it finds too.
  if (compress2(out.data(), &size, data.data(), uLong(data.size()), 1) != Z_OK) return {};
  out.resize(size);
  return out;
}

}  // namespace

std::string base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    const unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8 | data[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes are left over: the single byte 0x4D gives 19 and 16, hence "TQ==".
  if (i < size) {
    const unsigned v = unsigned(data[i]) << 16 | (i + 1 < size ? unsigned(data[i + 1]) << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string KittyImages::show(const Page& page, int scaleX, int scaleY) {
  std::string out;
  // Kept images have the old enlargement baked in, so none can be reused. The factors start at 0,
  // so the first show comes through here too.
  if (scaleX != scaleX_ || scaleY != scaleY_) {
    out += forgetAll();
    scaleX_ = scaleX;
    scaleY_ = scaleY;
  }
  ++clock_;
  auto found =
      std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.page == page; });
  if (found != kept_.end() && found->id == shownId_) {
    found->lastShown = clock_;
    return out;
  }
  if (found == kept_.end()) {
    if (kept_.size() == kKept) {
      auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) {
        return a.lastShown < b.lastShown;
      });
      out += command("a=d,d=I,i=" + std::to_string(oldest->id) + ",q=2");
      if (oldest->id == shownId_) shownId_ = 0;
      kept_.erase(oldest);
    }
    kept_.push_back(Kept{page, nextId_++, clock_});
    // The erase and push_back above invalidate iterators, so it is taken afresh.
    found = kept_.end() - 1;
    out += transmit(page, scaleX, scaleY, found->id);
  } else {
    found->lastShown = clock_;
  }
  // The new page first, then the old one away: the terminal never shows
  // neither.
  out += place(found->id);
  if (shownId_ != 0) out += unplace(shownId_);
  shownId_ = found->id;
  return out;
}

std::string KittyImages::transmit(const Page& page, int scaleX, int scaleY, std::uint32_t id) {
  const std::vector<std::uint8_t> data = deflated(enlargedRgb(page, scaleX, scaleY));
  const std::string text = base64(data.data(), data.size());
  std::string out;
  std::string keys = "a=t,f=24,o=z,q=2,i=" + std::to_string(id) +
                     ",s=" + std::to_string(kScreenWidthPx * scaleX) +
                     ",v=" + std::to_string(kScreenHeightPx * scaleY) + ",";
  // Only the first chunk carries the image's keys, later ones just m: 10000 characters go as 4096,
  // 4096 and 1808, with m=1, 1 and 0. Testing at == 0 sends one command even for empty text.
  for (std::size_t at = 0; at < text.size() || at == 0; at += kChunkChars) {
    const bool last = at + kChunkChars >= text.size();
    out += command(keys + (last ? "m=0" : "m=1"), std::string_view(text).substr(at, kChunkChars));
    keys.clear();
  }
  return out;
}

std::string KittyImages::forgetAll() {
  // An image cut off part-way is ended first, so that what follows is not
  // taken for its rest.
  std::string out = command("m=0,q=2");
  // Freed by id, since deleteShown reaches only images placed on the screen. nextId_ runs on, so
  // old ids are not taken up again.
  for (const Kept& k : kept_) out += command("a=d,d=I,i=" + std::to_string(k.id) + ",q=2");
  kept_.clear();
  shownId_ = 0;
  return out + deleteShown();
}

std::string KittyImages::hide() {
  std::string out = shownId_ ? unplace(shownId_) : std::string();
  // Ids start at 1, so 0 means none is shown, and the next show places even the same page again.
  shownId_ = 0;
  return out;
}

std::string KittyImages::deleteShown() {
  return command("a=d,d=A,q=2");
}

}  // namespace ornament
