#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "display/terminal/CellWriter.h"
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

// A terminal that spells each foreground colour it is asked for.
TerminalCapabilities spellingTerminal() {
  TerminalCapabilities terminal;
  terminal.normal = "<normal>";
  terminal.bold = "<bold>";
  terminal.foreground = [](int colour) {
    char spelt[16];
    std::snprintf(spelt, sizeof spelt, "<%X>", unsigned(colour));
    return std::string(spelt);
  };
  return terminal;
}

struct ColourCodeCase {
  ColourDepth depth;
  std::string lightBlue, lightRed, blue;  // PC colours 9, 12 and 1
};
// What a case tries, as ctest lists it.
std::string describe(const ColourCodeCase& c) {
  return c.lightBlue.empty() ? "no colours" : "light blue as " + c.lightBlue;
}
void PrintTo(const ColourCodeCase& c, std::ostream* os) {
  *os << describe(c);
}

class ColourCodes : public ::testing::TestWithParam<ColourCodeCase> {};

// The PC's colours reach the terminal as its own RGB at direct colour, as
// the ANSI colour of the same hue with 16, and with 8 as the dark half of
// that, bold for the bright half.
TEST_P(ColourCodes, AskTheTerminalForThePcsColourAtEachDepth) {
  const ColourCodeCase& c = GetParam();
  const TerminalCodes codes = terminalCodes(spellingTerminal(), c.depth);
  EXPECT_EQ(codes.colour[9], c.lightBlue);
  EXPECT_EQ(codes.colour[12], c.lightRed);
  EXPECT_EQ(codes.colour[1], c.blue);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, ColourCodes,
    ::testing::Values(ColourCodeCase{ColourDepth::Direct, "<5555FF>", "<FF5555>", "<AA>"},
                      ColourCodeCase{ColourDepth::Ansi16, "<C>", "<9>", "<4>"},
                      ColourCodeCase{ColourDepth::Ansi8, "<bold><4>", "<bold><1>", "<normal><4>"},
                      ColourCodeCase{ColourDepth::None, "", "", ""}));

struct DepthCase {
  const char* colorterm;
  int terminfoColours;
  bool directEntry;
  ColourDepth depth;
};
void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << (*c.colorterm ? c.colorterm : "no COLORTERM") << ", " << c.terminfoColours << " colours"
      << (c.directEntry ? ", a direct-colour entry" : "");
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
                                           DepthCase{"", -1, false, ColourDepth::None}));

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
