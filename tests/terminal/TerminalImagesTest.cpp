/*
 * Checks the pure parts of picture output to a terminal: reading the terminal's answers, choosing
 * a format from them, placing the image, and encoding it as sixel or kitty bytes. The tests need
 * no terminal. The encoders are checked by small decoders here, which turn the bytes back into
 * pixels or commands that are then compared with the page and kPalette. One hand-made page serves
 * both encoders. The kitty tests depend on the order of their calls, since a KittyImages object
 * remembers what earlier calls sent.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "display/Palette.h"
#include "display/terminal/GraphicsProbe.h"
#include "display/terminal/ImageLayout.h"
#include "display/terminal/KittyImages.h"
#include "display/terminal/SixelImage.h"

namespace ornament {
namespace {

// --- the terminal's answers -------------------------------------------------

struct AnswerCase {
  // Becomes part of the test's name through the lambda at the instantiation, so it must be unique
  // and hold only letters, digits and underscores.
  std::string name;
  std::vector<std::string> reads;  // as the bytes arrive
  bool kitty, sixel, complete;
  CellSizePx cell;
  std::string other;  // what goes on to the keys
};

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, PicksTheAnswersOutAndKeepsTheKeys) {
  const AnswerCase& c = GetParam();
  // One reader takes all the reads, because an answer may be cut at any byte and has to be joined
  // across calls.
  GraphicsAnswerReader reader;
  for (const std::string& bytes : c.reads) reader.feed(bytes);
  EXPECT_EQ(reader.answers().kitty, c.kitty);
  EXPECT_EQ(reader.answers().sixel, c.sixel);
  EXPECT_EQ(reader.answers().complete, c.complete);
  EXPECT_EQ(reader.answers().cell, c.cell);
  EXPECT_EQ(reader.takeOtherBytes(), c.other);
}

// The size report gives height before width, so "6;20;10t" becomes the cell {10, 20}. Sixel rests
// on a whole parameter 4 in the "?...c" answer: "?64;4c" has it, "?62;c" does not. That answer
// also sets complete, yet a key that comes after it is still passed on. A refused kitty answer is
// swallowed, not handed to the keys, while a sequence that never finishes comes out unchanged. A
// cell size of zero counts as unknown.
INSTANTIATE_TEST_SUITE_P(
    Terminals, AnswerTest,
    ::testing::Values(
        AnswerCase{"kitty",
                   {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c"},
                   true,
                   false,
                   true,
                   {10, 20},
                   ""},
        AnswerCase{"xtermAsVt340",
                   {"\x1b[6;13;6t\x1b[?63;1;2;3;4;6;9;15;16;22;29c"},
                   false,
                   true,
                   true,
                   {6, 13},
                   ""},
        AnswerCase{"kittyRefused",
                   {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1;2c"},
                   false,
                   false,
                   true,
                   {},
                   ""},
        AnswerCase{"splitAnywhere",
                   {"\x1b", "_Gi=31;O", "K\x1b", "\\\x1b[6;1", "6;8t\x1b[?6", "4;4c"},
                   true,
                   true,
                   true,
                   {8, 16},
                   ""},
        AnswerCase{"keysAround", {"a\x1b[A\x1b[?1;2c", "\r"}, false, false, true, {}, "a\x1b[A\r"},
        AnswerCase{"loneEscAndAltKey", {"\x1b", "x"}, false, false, false, {}, "\x1bx"},
        AnswerCase{"unfinishedAtTheEnd", {"\x1b[6;20"}, false, false, false, {}, "\x1b[6;20"},
        AnswerCase{"zeroCellSize", {"\x1b[6;0;0t\x1b[?4c"}, false, true, true, {}, ""}),
    [](const auto& info) { return info.param.name; });

TEST(ChooseGraphics, AskedFirstThenKittySixelBraille) {
  // The values stand for kitty, sixel, cell and complete, an order that differs from AnswerCase,
  // where complete comes before cell.
  const GraphicsAnswers both{true, true, {10, 20}, true};
  const GraphicsAnswers sixel{false, true, {10, 20}, true};
  const GraphicsAnswers sixelNoCell{false, true, {}, true};
  EXPECT_EQ(chooseGraphics(std::nullopt, false, both), Graphics::Kitty);
  EXPECT_EQ(chooseGraphics(std::nullopt, false, sixel), Graphics::Sixel);
  // Sixel without a cell size is no use, as layOutImage gives an empty placement for an unknown
  // cell.
  EXPECT_EQ(chooseGraphics(std::nullopt, false, sixelNoCell), Graphics::Braille);
  EXPECT_EQ(chooseGraphics(std::nullopt, true, both), Graphics::Braille);
  EXPECT_EQ(chooseGraphics(std::nullopt, false, {}), Graphics::Braille);
  // An explicit request wins even over a format that would otherwise be preferred: kitty was
  // answered here too.
  EXPECT_EQ(chooseGraphics(Graphics::Sixel, false, both), Graphics::Sixel);
  EXPECT_EQ(chooseGraphics(Graphics::Braille, false, both), Graphics::Braille);
}

TEST(ChooseGraphics, MultiplexersAreKnownByTheirVariablesOrTerm) {
  EXPECT_TRUE(insideMultiplexer("xterm-256color", true, false));
  EXPECT_TRUE(insideMultiplexer("xterm-256color", false, true));
  // Either variable is enough by itself, and so is TERM when both are absent.
  EXPECT_TRUE(insideMultiplexer("screen.xterm-256color", false, false));
  EXPECT_TRUE(insideMultiplexer("tmux-256color", false, false));
  EXPECT_FALSE(insideMultiplexer("xterm-kitty", false, false));
  EXPECT_FALSE(worthAsking("linux"));
  EXPECT_FALSE(worthAsking("linux-16color"));
  EXPECT_TRUE(worthAsking("xterm-256color"));
}

TEST(GraphicsNames, RoundTrip) {
  for (Graphics g : {Graphics::Braille, Graphics::Sixel, Graphics::Kitty})
    EXPECT_EQ(graphicsNamed(graphicsName(g)), g);
  // Names match by exact case, and an unknown or empty name gives nullopt, not a default.
  EXPECT_EQ(graphicsNamed("Sixel"), std::nullopt);
  EXPECT_EQ(graphicsNamed(""), std::nullopt);
}

// --- where the image goes ----------------------------------------------------

struct LayoutCase {
  std::string name;
  int columns, rows;
  CellSizePx cell;
  // Left and top in cells, then the scale across and down, then the image's size in pixels.
  ImagePlacement expected;
};

class ImageLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ImageLayoutTest, WholeNumbersCentredOnCells) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(layOutImage(c.columns, c.rows, c.cell), c.expected);
}

// One row is kept free, and a part-filled cell counts as whole. For xterm120x45, 44 rows of 13 px
// give the 572; 640 / 6 rounds up to 107 columns and 400 / 13 to 31 rows, so left is (120 - 107) /
// 2 = 6 and top is (44 - 31) / 2 = 6. An empty placement means that not even 320 x 200 fits:
// lastRowKeptFree has 200 px in all but only 180 without its last row.
INSTANTIATE_TEST_SUITE_P(
    Panes, ImageLayoutTest,
    ::testing::Values(
        // 720 x 572 usable: twice across and down; 107 x 31 cells of image.
        LayoutCase{"xterm120x45", 120, 45, {6, 13}, {6, 6, 2, 2, 640, 400}},
        // 1600 x 1200 and more: the monitor's own shape, 5 across, 6 down.
        LayoutCase{"roomForTheMonitorShape", 170, 64, {10, 20}, {5, 1, 5, 6, 1600, 1200}},
        // 1280 x 1020: 4 x 5 (1280 x 1000) beats 4 x 4 and stays near 4:3.
        LayoutCase{"fourByFive", 128, 52, {10, 20}, {0, 0, 4, 5, 1280, 1000}},
        // Too narrow for 5:6 at 5: 1600 x 1000 is larger than 1280 x 1000.
        LayoutCase{"wide", 192, 55, {10, 20}, {16, 2, 5, 5, 1600, 1000}},
        LayoutCase{"oneToOne", 33, 12, {10, 20}, {0, 0, 1, 1, 320, 200}},
        LayoutCase{"tooSmall", 31, 40, {10, 20}, {}},
        LayoutCase{"lastRowKeptFree", 40, 10, {10, 20}, {}},
        LayoutCase{"cellUnknown", 200, 60, {}, {}}),
    [](const auto& info) { return info.param.name; });

// --- sixel ---------------------------------------------------------------------

// Reads a sixel image as a terminal would: the colours defined, then the
// pixels painted; unpainted pixels are -1.
struct SixelPicture {
  int width = 0, height = 0;
  std::map<int, Rgb> colours;
  std::vector<int> pixels;  // colour register per pixel
};

// Walks the string once with the index i. It understands just the commands handled below and takes
// any other character as pixel data, so stray bytes show up as wrong pixels.
SixelPicture decodeSixel(const std::string& image) {
  SixelPicture picture;
  const std::size_t start = image.find('q');
  EXPECT_EQ(image.substr(0, start + 1), "\x1bP9;1;0q");
  std::size_t i = start + 1;
  // Stops on the first character that is not a digit, so the caller must step over the separator
  // itself. Without digits it gives 0.
  auto number = [&] {
    int n = 0;
    while (i < image.size() && std::isdigit(static_cast<unsigned char>(image[i])))
      n = n * 10 + (image[i++] - '0');
    return n;
  };
  EXPECT_EQ(image[i++], '"');
  EXPECT_EQ(number(), 1);
  ++i;
  EXPECT_EQ(number(), 1);
  ++i;
  picture.width = number();
  ++i;
  picture.height = number();
  // -1 is no palette index, so a pixel the image leaves out can't pass for black.
  picture.pixels.assign(std::size_t(picture.width) * picture.height, -1);
  int colour = 0, x = 0, band = 0;
  while (i < image.size() && image[i] != '\x1b') {
    const char c = image[i++];
    if (c == '#') {
      colour = number();
      // "#n;2;r;g;b" defines a register and selects it; a bare "#n" only selects.
      if (image[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);
        int rgb[3];
        for (int& v : rgb) {
          ++i;
          v = number();
        }
        picture.colours[colour] =
            Rgb{std::uint8_t((rgb[0] * 255 + 50) / 100), std::uint8_t((rgb[1] * 255 + 50) / 100),
                std::uint8_t((rgb[2] * 255 + 50) / 100)};
      }
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another colour can be laid over the pixels
      // already painted.
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      int count = 1;
      char sixel = c;
      if (c == '!') {
        count = number();
        sixel = image[i++];
      }
      // A character less '?' is six bits, the lowest for the top row: '@' paints the top pixel
      // alone and '~' all six.
      for (int k = 0; k < count; ++k, ++x)
        for (int bit = 0; bit < 6; ++bit)
          if ((sixel - '?') >> bit & 1) {
            // At 400 rows the last band is number 66 and starts at row 396, so only its bits 0 to
            // 3 lie inside the image.
            const int y = band * 6 + bit;
            EXPECT_LT(y, picture.height) << "a pixel below the image";
            EXPECT_LT(x, picture.width) << "a pixel right of the image";
            // EXPECT_LT does not stop the test, so this check is what keeps a stray pixel from
            // being written outside the vector.
            if (y < picture.height && x < picture.width)
              picture.pixels[std::size_t(y) * picture.width + x] = colour;
          }
    }
  }
  EXPECT_EQ(image.substr(i), "\x1b\\");
  return picture;
}

// Marks both upper corners and the bottom row, where an error in scale or in the last, partly used
// band would show. With the background it uses five colours, the number the sixel test expects.
Page testPage() {
  Page page{};
  page[0] = 12;                                                      // top left
  page[kScreenWidthPx - 1] = 9;                                      // top right
  page[199 * kScreenWidthPx + 5] = 15;                               // bottom row
  for (int x = 100; x < 140; ++x) page[7 * kScreenWidthPx + x] = 6;  // a line
  return page;
}

TEST(SixelImage, PaintsEveryPixelEnlargedInThePalettesPercent) {
  const Page page = testPage();
  for (auto [scaleX, scaleY] : {std::pair{1, 1}, {2, 2}, {2, 3}, {5, 6}}) {
    const SixelPicture picture = decodeSixel(sixelImage(page, scaleX, scaleY));
    ASSERT_EQ(picture.width, kScreenWidthPx * scaleX);
    ASSERT_EQ(picture.height, kScreenHeightPx * scaleY);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        // Dividing undoes the enlargement: at 2 x 3, image pixel (11, 599) comes from page pixel
        // (5, 199), colour 15.
        const int want = page[std::size_t(y / scaleY) * kScreenWidthPx + x / scaleX];
        if (picture.pixels[std::size_t(y) * picture.width + x] != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << scaleX << " x " << scaleY;
    // Only the colours used, each within a percent of the palette's.
    EXPECT_EQ(picture.colours.size(), 5u);
    // Whole percents can't carry every byte value: 85 is 33.3 percent, and 33 reads back as (33 *
    // 255 + 50) / 100 = 84. Hence the margin of 2.
    for (const auto& [index, rgb] : picture.colours) {
      EXPECT_NEAR(rgb.r, kPalette[index].r, 2) << index;
      EXPECT_NEAR(rgb.g, kPalette[index].g, 2) << index;
      EXPECT_NEAR(rgb.b, kPalette[index].b, 2) << index;
    }
  }
}

TEST(SixelImage, ABlackPageIsAFewBytesABand) {
  const Page black{};
  // 67 bands of "#0!640~-": the runs keep it small.
  EXPECT_LT(sixelImage(black, 2, 2).size(), 700u);
}

// --- kitty ---------------------------------------------------------------------

TEST(Base64, KnownVectors) {
  const std::string text = "foobar";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // The lengths cover each remainder of a division by three: one byte over is padded with two '=',
  // two bytes with one, and none with nothing.
  EXPECT_EQ(base64(bytes, 0), "");
  EXPECT_EQ(base64(bytes, 1), "Zg==");
  EXPECT_EQ(base64(bytes, 2), "Zm8=");
  EXPECT_EQ(base64(bytes, 3), "Zm9v");
  EXPECT_EQ(base64(bytes, 6), "Zm9vYmFy");
}

std::vector<std::uint8_t> fromBase64(const std::string& text) {
  std::vector<std::uint8_t> out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t v = digits.find(c);
    // Skips the '=' padding, which carries no bits.
    if (v == std::string::npos) continue;
    bits = bits << 6 | unsigned(v);
    // count is the number of bits not yet given out; the cast drops the older ones above them.
    // "Zg" gives 25 << 6 | 32 = 1632 with 12 bits, so 1632 >> 4 = 102, 'f', and the last 4 bits
    // are left unused.
    if ((count += 6) >= 8) out.push_back(std::uint8_t(bits >> (count -= 8)));
  }
  return out;
}

// The commands in a stretch of bytes: their keys and payloads.
struct KittyCommand {
  std::string keys, payload;
};
// Bytes between commands, such as cursor movements, are passed over. A command without a semicolon
// is all keys and has an empty payload.
std::vector<KittyCommand> commands(const std::string& bytes) {
  std::vector<KittyCommand> out;
  for (std::size_t at = bytes.find("\x1b_G"); at != std::string::npos;
       at = bytes.find("\x1b_G", at + 1)) {
    const std::size_t end = bytes.find("\x1b\\", at);
    const std::string body = bytes.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    out.push_back({body.substr(0, semicolon),
                   semicolon == std::string::npos ? "" : body.substr(semicolon + 1)});
  }
  return out;
}

TEST(KittyImages, SendsAPageOnceEnlargedThenShowsItByItsNumber) {
  KittyImages images;
  const Page a = testPage();
  Page b = a;
  b[160 * kScreenWidthPx + 160] = 10;

  const std::string first = images.show(a, 2, 3);
  std::string payload;
  // The payload is one base64 text split over several commands, so the pieces are joined before
  // decoding. The command that places the image is left out.
  for (const KittyCommand& c : commands(first))
    if (c.keys.find("a=p") == std::string::npos) payload += c.payload;
  const std::vector<std::uint8_t> deflated = fromBase64(payload);
  std::vector<std::uint8_t> rgb(std::size_t(640) * 600 * 3);
  uLongf size = uLongf(rgb.size());
  // Too much data fails here, as the buffer has exactly the size of the image; too little is
  // caught by the comparison of sizes that follows.
  ASSERT_EQ(uncompress(rgb.data(), &size, deflated.data(), uLong(deflated.size())), Z_OK);
  ASSERT_EQ(size, rgb.size());
  // Samples on both sides of a page pixel's edge: rows 0 and 2 are page row 0, row 3 is page row
  // 1. Row 21 with column 200 meets the start of the line, page pixel (100, 7).
  for (int y : {0, 2, 3, 21, 599})
    for (int x : {0, 1, 2, 200, 639}) {
      const Rgb want = kPalette[a[std::size_t(y / 3) * kScreenWidthPx + x / 2]];
      const std::uint8_t* got = &rgb[(std::size_t(y) * 640 + x) * 3];
      EXPECT_EQ((Rgb{got[0], got[1], got[2]}), want) << x << "," << y;
    }
  EXPECT_NE(first.find("a=t,f=24,o=z,q=2,i=1,s=640,v=600,m=1"), std::string::npos);
  // Every command asks for no answer, or continues one that did.
  for (const KittyCommand& c : commands(first))
    EXPECT_TRUE(c.keys.find("q=2") != std::string::npos || c.keys.starts_with("m=")) << c.keys;

  EXPECT_EQ(images.show(a, 2, 3), "") << "the same page again costs nothing";
  const std::string second = images.show(b, 2, 3);
  EXPECT_NE(second.find("a=t"), std::string::npos);
  const std::string again = images.show(a, 2, 3);
  EXPECT_EQ(again.find("a=t"), std::string::npos) << "a page the terminal has is not sent";
  EXPECT_NE(again.find("a=p,i=1,"), std::string::npos);
  EXPECT_NE(again.find("a=d,d=i,i=2,"), std::string::npos);
  EXPECT_LT(again.size(), 80u);
}

TEST(KittyImages, KeepsAFewPagesAndFreesTheOldest) {
  KittyImages images;
  std::string all;
  // Shows one page more than is kept, each different by one pixel, so the images get the numbers 1
  // to kKept + 1 and the last one pushes out number 1.
  for (int n = 0; n <= int(KittyImages::kKept); ++n) {
    Page page{};
    page[n] = 1;
    all += images.show(page, 1, 1);
  }
  // The comma after the number matters: without it "i=1" would also match "i=10".
  EXPECT_NE(all.find("a=d,d=I,i=1,"), std::string::npos);
  EXPECT_EQ(all.find("a=d,d=I,i=2,"), std::string::npos);
  // Must free just what is still held, which is everything but image 1.
  const std::string freed = images.forgetAll();
  for (int id = 2; id <= int(KittyImages::kKept) + 1; ++id)
    EXPECT_NE(freed.find("a=d,d=I,i=" + std::to_string(id) + ","), std::string::npos) << id;
}

}  // namespace
}  // namespace ornament
