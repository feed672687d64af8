/*
 * Checks how a page of pixels becomes a picture made of terminal character cells: the rectangle it
 * is given, the dots and colour of each cell, the pattern picked for a terminal and the character
 * that draws a cell. Tables of cases pin exact results, and sweeps over many sizes check the rules
 * that must hold between them. The dot tests build a page, run it through pictureCells and compare
 * the resulting masks and colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/terminal/CellPicture.h"

namespace ornament {
namespace {

// An empty picture means the terminal is too small to hold one.
struct LayoutCase {
  int columns, rows;
  std::optional<CellRect> picture;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace;
// without it a failing case may print as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.columns << "x" << c.rows;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesTheLargestCentredFourByThreePicture) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(layOutTerminalPicture(c.columns, c.rows), c.picture);
}

// The picture is 8 columns to 3 rows. At 200 x 50 the height limits it: 50 * 8 / 3 is 133 columns,
// and half of the 67 left over puts it at column 33. At 100 x 60 the width limits it: 37.5 rows
// round to 38, leaving 11 above. The cases of 39 columns and of 11 rows fall just short of the 40
// x 12 that still gets a picture.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Layout,
    ::testing::Values(LayoutCase{160, 60, CellRect{0, 0, 160, 60}},  // exactly 8:3
                      LayoutCase{80, 24, CellRect{8, 0, 64, 24}},
                      LayoutCase{40, 12, CellRect{4, 0, 32, 12}},
                      LayoutCase{200, 50, CellRect{33, 0, 133, 50}},
                      LayoutCase{100, 60, CellRect{0, 11, 100, 38}},  // tall: bands above and below
                      LayoutCase{40, 100, CellRect{0, 42, 40, 15}},
                      LayoutCase{1000, 12, CellRect{484, 0, 32, 12}},
                      LayoutCase{39, 40, std::nullopt}, LayoutCase{120, 11, std::nullopt},
                      LayoutCase{0, 0, std::nullopt}));

// The parameterised cases register under the prefix Terminals/Layout, so this plain test forms a
// suite of its own despite the shared name.
TEST(Layout, EveryPictureFitsFillsOneSideAndKeepsItsShape) {
  for (int columns = kMinTerminalColumns; columns <= 300; ++columns) {
    for (int rows = kMinTerminalRows; rows <= 120; ++rows) {
      const auto p = layOutTerminalPicture(columns, rows);
      ASSERT_TRUE(p) << columns << "x" << rows;
      EXPECT_TRUE(p->columns == columns || p->rows == rows) << columns << "x" << rows;
      EXPECT_LE(p->left + p->columns, columns);
      EXPECT_LE(p->top + p->rows, rows);
      // An odd spare column or row goes to the right or the bottom: 200 - 133 - 2 * 33 leaves 1.
      EXPECT_LE(columns - p->columns - 2 * p->left, 1);  // centred
      EXPECT_LE(rows - p->rows - 2 * p->top, 1);
      // 8:3 in cells, to within the rounding to whole cells.
      EXPECT_LE(std::abs(3 * p->columns - 8 * p->rows), 4) << columns << "x" << rows;
    }
  }
}

Page blankPage() {
  Page page{};
  return page;
}

struct Lit {
  int column, row;
  std::uint8_t dots;
};

// Cells lie row by row, so index i is column i % columns of row i / columns; the result keeps that
// order.
std::vector<Lit> litCells(const std::vector<Cell>& cells, int columns) {
  std::vector<Lit> lit;
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].dots) lit.push_back({int(i) % columns, int(i) / columns, cells[i].dots});
  return lit;
}

struct DotCase {
  int x, y;  // the one lit pixel
  int columns, rows;
  CellPattern pattern;
  Lit expected;
};
void PrintTo(const DotCase& c, std::ostream* os) {
  const char* pattern = c.pattern == CellPattern::Braille     ? "braille"
                        : c.pattern == CellPattern::HalfBlock ? "half blocks"
                                                              : "ASCII";
  *os << c.x << "," << c.y << " at " << c.columns << "x" << c.rows << " in " << pattern;
}

class LoneDot : public ::testing::TestWithParam<DotCase> {};

// Exactly one lit cell with exactly the expected mask shows that the pixel is neither dropped nor
// spread over neighbouring dots.
TEST_P(LoneDot, SurvivesScalingDownAsExactlyOneDot) {
  const DotCase& c = GetParam();
  Page page = blankPage();
  // Any colour but 0 would do, as 0 is the unlit background.
  page[c.y * kScreenWidthPx + c.x] = 9;
  const auto cells = pictureCells(page, c.columns, c.rows, c.pattern);
  ASSERT_EQ(cells.size(), std::size_t(c.columns * c.rows));
  const auto lit = litCells(cells, c.columns);
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].column, c.expected.column);
  EXPECT_EQ(lit[0].row, c.expected.row);
  EXPECT_EQ(lit[0].dots, c.expected.dots);
  EXPECT_EQ(cells[lit[0].row * c.columns + lit[0].column].colour, 9);
}

// Braille masks follow Unicode's dot order: 0x01, 0x02 and 0x04 run down the left column, 0x08,
// 0x10 and 0x20 down the right, and 0x40 and 0x80 form the bottom row. Dot edges round down to
// whole pixels: at 48 dots over 200 rows, dot row 27 starts at 112.5, taken as 112, so pixel (165,
// 112) falls in the last dot row of cell row 6. Half blocks and ASCII have just an upper dot,
// 0x01, and a lower one, 0x02.
INSTANTIATE_TEST_SUITE_P(
    Pictures, LoneDot,
    ::testing::Values(DotCase{0, 0, 32, 12, CellPattern::Braille, {0, 0, 0x01}},
                      DotCase{319, 199, 32, 12, CellPattern::Braille, {31, 11, 0x80}},
                      // 64 x 48 dots: a dot is 5 pixels wide, and 4 or 5 tall.
                      DotCase{160, 100, 32, 12, CellPattern::Braille, {16, 6, 0x01}},
                      DotCase{165, 112, 32, 12, CellPattern::Braille, {16, 6, 0x80}},
                      DotCase{4, 4, 32, 12, CellPattern::Braille, {0, 0, 0x02}},
                      DotCase{319, 0, 64, 24, CellPattern::Braille, {63, 0, 0x08}},
                      DotCase{319, 199, 32, 12, CellPattern::HalfBlock, {31, 11, 0x02}},
                      DotCase{10, 7, 32, 12, CellPattern::HalfBlock, {1, 0, 0x01}},
                      DotCase{10, 9, 32, 12, CellPattern::Ascii, {1, 0, 0x02}}));

// Here dots are no larger than pixels, so one pixel may light several. At 333 x 124 cells there
// are 666 x 496 dots, about 2.1 by 2.5 to a pixel, which can straddle two cells each way: hence at
// most 4.
TEST(ScaledUp, ALoneDotStaysLitAtEverySize) {
  for (int columns : {160, 200, 333}) {
    const int rows = columns * 3 / 8;
    for (auto [x, y] : {std::pair{0, 0}, {319, 199}, {123, 45}}) {
      Page page = blankPage();
      page[y * kScreenWidthPx + x] = 12;
      const auto lit = litCells(pictureCells(page, columns, rows, CellPattern::Braille), columns);
      ASSERT_FALSE(lit.empty()) << columns << " " << x << "," << y;
      EXPECT_LE(lit.size(), 4u);
    }
  }
}

// At 40 x 15 cells a dot covers about 4 x 3.3 pixels, so a line one pixel wide survives only if a
// single lit pixel is enough to light its dot. The vertical line is followed down cell column 201
// * 40 / 320 = 25.
TEST(ThinStrokes, AOnePixelLineLightsEveryCellAlongIt) {
  Page page = blankPage();
  for (int x = 0; x < kScreenWidthPx; ++x) page[137 * kScreenWidthPx + x] = 9;
  for (int y = 0; y < kScreenHeightPx; ++y) page[y * kScreenWidthPx + 201] = 12;
  const int columns = 40, rows = 15;
  const auto cells = pictureCells(page, columns, rows, CellPattern::Braille);
  int litRows = 0, litColumns = 0;
  for (int row = 0; row < rows; ++row)
    litRows += cells[row * columns + 201 * columns / 320].dots != 0;
  // The horizontal line lies in cell row 137 * 15 / 200 = 10, by whole-number division.
  for (int column = 0; column < columns; ++column)
    litColumns += cells[(137 * rows / 200) * columns + column].dots != 0;
  EXPECT_EQ(litRows, rows);
  EXPECT_EQ(litColumns, columns);
}

// A pixel index counts along rows of 10, so 155 is x 5, y 15, in the bottom right dot. Indexes
// must stay below 160 to remain inside the cell.
struct MajorityCase {
  const char* name;
  std::vector<std::pair<int, int>> pixels;  // (pixel index in cell 0's 10 x 16 area, colour)
  std::uint8_t colour;
  std::uint8_t dots;
};
void PrintTo(const MajorityCase& c, std::ostream* os) {
  *os << c.name;
}

class Majority : public ::testing::TestWithParam<MajorityCase> {};

TEST_P(Majority, ACellTakesTheColourOfMostOfItsLitPixels) {
  // At 32 x 12 braille cells, cell (0, 0) covers pixels x 0..9, y 0..15, and
  // its dots are 5 pixels wide and 4 tall.
  const MajorityCase& c = GetParam();
  Page page = blankPage();
  for (auto [at, colour] : c.pixels) page[(at / 10) * kScreenWidthPx + at % 10] = colour;
  const auto cells = pictureCells(page, 32, 12, CellPattern::Braille);
  EXPECT_EQ(cells[0].colour, c.colour);
  EXPECT_EQ(cells[0].dots, c.dots);
  // No lit pixel lies outside cell 0, so every other cell must equal a default one; a wrong cell
  // boundary would show up here.
  for (std::size_t i = 1; i < cells.size(); ++i) ASSERT_EQ(cells[i], Cell{}) << i;
}

// Colour and dots are settled separately: outvoted pixels still light their dots, drawn in the
// winning colour. In the first case the two light blue pixels add 0x08 and 0x80 although light red
// wins by three to two. An equal count goes to the lower colour number, whichever pixel comes
// first.
INSTANTIATE_TEST_SUITE_P(Pictures, Majority,
                         ::testing::Values(
                             // Three light red pixels in one dot outvote two light blue in two.
                             MajorityCase{"three_against_two",
                                          {{0, 12}, {1, 12}, {2, 12}, {5, 9}, {155, 9}},
                                          12,
                                          0x01 | 0x08 | 0x80},
                             // Spread pixels count as much as bunched ones.
                             MajorityCase{"spread_wins",
                                          {{0, 9}, {1, 9}, {45, 12}, {89, 12}, {130, 12}},
                                          12,
                                          0x01 | 0x10 | 0x20 | 0x40},
                             MajorityCase{"tie_to_lower_colour",
                                          {{0, 12}, {159, 12}, {40, 9}, {80, 9}},
                                          9,
                                          0x01 | 0x02 | 0x04 | 0x80},
                             MajorityCase{"one_colour", {{77, 14}}, 14, 0x10},
                             MajorityCase{"empty", {}, 0, 0}));

// The character set counts before the terminal type: without UTF-8 both terminals get ASCII, and
// with it the linux console gets half blocks instead of braille.
TEST(CellPattern, BrailleWhereTheLocaleAndFontHaveIt) {
  EXPECT_EQ(chooseCellPattern("UTF-8", "xterm-256color"), CellPattern::Braille);
  EXPECT_EQ(chooseCellPattern("UTF-8", "tmux-256color"), CellPattern::Braille);
  EXPECT_EQ(chooseCellPattern("UTF-8", "linux"), CellPattern::HalfBlock);
  EXPECT_EQ(chooseCellPattern("ANSI_X3.4-1968", "xterm-256color"), CellPattern::Ascii);
  EXPECT_EQ(chooseCellPattern("ISO-8859-1", "linux"), CellPattern::Ascii);
}

// A braille character is U+2800 plus the mask, so 0xFF gives U+28FF. An empty cell is a plain
// space, not the blank braille character U+2800. The other two patterns use only the low two bits,
// upper then lower, and 0x03 joins both.
TEST(CellCharacter, ShowsTheLitDotsInEachPattern) {
  EXPECT_EQ(cellCharacter({0, 0}, CellPattern::Braille), U' ');
  EXPECT_EQ(cellCharacter({0x01, 9}, CellPattern::Braille), U'\u2801');
  EXPECT_EQ(cellCharacter({0xFF, 9}, CellPattern::Braille), U'\u28FF');
  EXPECT_EQ(cellCharacter({0x01, 9}, CellPattern::HalfBlock), U'\u2580');
  EXPECT_EQ(cellCharacter({0x02, 9}, CellPattern::HalfBlock), U'\u2584');
  EXPECT_EQ(cellCharacter({0x03, 9}, CellPattern::HalfBlock), U'\u2588');
  EXPECT_EQ(cellCharacter({0x01, 9}, CellPattern::Ascii), U'\'');
  EXPECT_EQ(cellCharacter({0x02, 9}, CellPattern::Ascii), U'.');
  EXPECT_EQ(cellCharacter({0x03, 9}, CellPattern::Ascii), U':');
  EXPECT_EQ(cellCharacter({0, 0}, CellPattern::Ascii), U' ');
}

}  // namespace
}  // namespace ornament
