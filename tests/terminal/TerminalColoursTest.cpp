#include <gtest/gtest.h>

#include "display/terminal/TerminalColours.h"

namespace ornament {
namespace {

TEST(AnsiColour, MapsEachPcColourToTheAnsiColourOfTheSameHue) {
  // PC order: black, blue, green, cyan, red, magenta, brown, light grey, then
  // the bright half. ANSI order: black, red, green, yellow, blue, magenta,
  // cyan, white, then the bright half.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(PackedRgb, PutsRedHighest) {
  EXPECT_EQ(packedRgb(kPalette[9]), 0x5555FF);
  EXPECT_EQ(packedRgb(kPalette[12]), 0xFF5555);
}

struct DepthCase {
  const char* colorterm;
  int terminfoColours;
  bool directEntry;
  ColourDepth depth;
};
void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << c.colorterm << "/" << c.terminfoColours;
}

class Depth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Depth, TakesTheBestColoursTheTerminalOffers) {
  const DepthCase& c = GetParam();
  EXPECT_EQ(chooseColourDepth(c.colorterm, c.terminfoColours, c.directEntry), c.depth);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Depth,
                         ::testing::Values(DepthCase{"", 0x1000000, true, ColourDepth::Direct},
                                           DepthCase{"truecolor", 256, true, ColourDepth::Direct},
                                           DepthCase{"24bit", 8, true, ColourDepth::Direct},
                                           // Without a direct entry ncurses cannot send RGB.
                                           DepthCase{"truecolor", 256, false, ColourDepth::Ansi16},
                                           DepthCase{"", 256, true, ColourDepth::Ansi16},
                                           DepthCase{"yes", 16, true, ColourDepth::Ansi16},
                                           DepthCase{"", 8, false, ColourDepth::Ansi8},
                                           DepthCase{"", 0, false, ColourDepth::None},
                                           DepthCase{"", -1, false, ColourDepth::None}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DirectSibling, NamesTheFamilysDirectColourEntry) {
  EXPECT_EQ(directSibling("tmux-256color"), "tmux-direct");
  EXPECT_EQ(directSibling("xterm-256color"), "xterm-direct");
  EXPECT_EQ(directSibling("xterm"), "xterm-direct");
  EXPECT_EQ(directSibling("vte-256color"), "vte-direct");
  EXPECT_EQ(directSibling("rxvt-unicode-256color"), "rxvt-unicode-direct");
  EXPECT_EQ(directSibling("xterm-direct"), "");
  EXPECT_EQ(directSibling(""), "");
}

}  // namespace
}  // namespace ornament
