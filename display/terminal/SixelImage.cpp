#include "display/terminal/SixelImage.h"

#include <array>

#include "display/Palette.h"
#include "display/Screen.h"

namespace ornament {

namespace {

constexpr int kBandPx = 6;  // a sixel is six pixels, one above the other

int percent(std::uint8_t channel) {
  return (channel * 100 + 127) / 255;
}

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// `count` sixels `ch` in a row: runs of more than three as "!count ch".
void appendRun(std::string& out, char ch, int count) {
  if (count > 3) {
    out += '!';
    appendNumber(out, count);
    out += ch;
  } else {
    out.append(std::size_t(count), ch);
  }
}

// One colour's sixels across one band: each page column gives `scaleX`
// equal sixels, so the runs are counted on the page and multiplied out.
// Trailing empty sixels are left out: they change nothing.
void appendColourLine(std::string& out, const std::array<std::uint8_t, kScreenWidthPx>& bits,
                      int scaleX) {
  int end = kScreenWidthPx;
  while (end > 0 && bits[end - 1] == 0) --end;
  for (int x = 0; x < end;) {
    int next = x + 1;
    while (next < end && bits[next] == bits[x]) ++next;
    appendRun(out, char('?' + bits[x]), (next - x) * scaleX);
    x = next;
  }
}

}  // namespace

std::string sixelImage(const Page& page, int scaleX, int scaleY) {
  const int widthPx = kScreenWidthPx * scaleX, heightPx = kScreenHeightPx * scaleY;
  std::array<bool, kColourCount> used{};
  for (std::uint8_t colour : page) used[colour & 15] = true;

  // Aspect 1:1 (P1 = 9), unset bits left alone (P2 = 1).
  std::string out = "\x1bP9;1;0q\"1;1;";
  appendNumber(out, widthPx);
  out += ';';
  appendNumber(out, heightPx);
  for (int c = 0; c < kColourCount; ++c) {
    if (!used[c]) continue;
    out += '#';
    appendNumber(out, c);
    out += ";2;";
    appendNumber(out, percent(kPalette[c].r));
    out += ';';
    appendNumber(out, percent(kPalette[c].g));
    out += ';';
    appendNumber(out, percent(kPalette[c].b));
  }

  std::array<std::array<std::uint8_t, kScreenWidthPx>, kColourCount> bits;
  for (int top = 0; top < heightPx; top += kBandPx) {
    for (auto& line : bits) line.fill(0);
    std::array<bool, kColourCount> inBand{};
    for (int k = 0; k < kBandPx && top + k < heightPx; ++k) {
      const std::uint8_t* row = &page[std::size_t((top + k) / scaleY) * kScreenWidthPx];
      for (int x = 0; x < kScreenWidthPx; ++x) {
        const int colour = row[x] & 15;
        bits[colour][x] |= std::uint8_t(1 << k);
        inBand[colour] = true;
      }
    }
    bool first = true;
    for (int c = 0; c < kColourCount; ++c) {
      if (!inBand[c]) continue;
      if (!first) out += '$';  // back to the band's start for the next colour
      first = false;
      out += '#';
      appendNumber(out, c);
      appendColourLine(out, bits[c], scaleX);
    }
    if (top + kBandPx < heightPx) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace ornament
