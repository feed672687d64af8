#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/terminal/CellWriter.h"
#include "tests/PngFixtures.h"

namespace ornament {
namespace {

// A terminal as far as the picture's bytes need one: it takes cursor
// positioning (CUP), cursor forward (CUF), SGR (kept as its parameters, the
// colour written with each cell) and UTF-8 characters. Anything else, or a
// character written past the right edge, is a fault.
class TerminalModel {
 public:
  TerminalModel(int columns, int rows)
      : columns_(columns),
        rows_(rows),
        glyphs_(std::size_t(columns) * rows, " "),
        colours_(glyphs_.size()) {}

  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "at byte " << i;
        std::size_t end = i + 2;
        while (end < bytes.size() &&
               (std::isdigit(bytes[end]) || bytes[end] == ';' || bytes[end] == ':'))
          ++end;
        ASSERT_LT(end, bytes.size());
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      const std::size_t length = c < 0x80 ? 1 : c >= 0xE0 ? 3 : 2;
      ASSERT_LT(column_, columns_) << "a character past the right edge at row " << row_;
      const std::size_t cell = std::size_t(row_) * columns_ + column_;
      glyphs_[cell] = bytes.substr(i, length);
      colours_[cell] = sgr_;
      ++column_;
      i += length;
    }
  }

  const std::string& glyph(int row, int column) const {
    return glyphs_[std::size_t(row) * columns_ + column];
  }
  const std::string& colour(int row, int column) const {
    return colours_[std::size_t(row) * columns_ + column];
  }
  bool atHomeInNormalColours() const { return row_ == 0 && column_ == 0 && sgr_.empty(); }

 private:
  void control(const std::string& parameters, char final) {
    switch (final) {
      case 'H': {
        const auto semicolon = parameters.find(';');
        row_ = std::stoi(parameters.substr(0, semicolon)) - 1;
        column_ = std::stoi(parameters.substr(semicolon + 1)) - 1;
        ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
        break;
      }
      case 'C':
        ASSERT_LT(column_, columns_);
        column_ =
            std::min(columns_ - 1, column_ + (parameters.empty() ? 1 : std::stoi(parameters)));
        break;
      case 'm':
        // Bold comes before a colour and only the normal attributes end it.
        sgr_ = parameters.empty() ? "" : sgr_ == "1" ? "1;" + parameters : parameters;
        break;
      default:
        FAIL() << "unexpected control " << final;
    }
  }

  int columns_, rows_;
  std::vector<std::string> glyphs_, colours_;
  int row_ = 0, column_ = 0;
  std::string sgr_;
};

// The SGR parameters that TerminalModel keeps for a PC colour.
std::string sgrOf(const TerminalCodes& codes, int colour) {
  TerminalModel model(1, 1);
  model.feed(codes.colour[colour] + "x");
  return model.colour(0, 0);
}

// Checks that the model shows `cells` at `picture`, each lit cell in its colour.
void expectShows(const TerminalModel& model, const std::vector<Cell>& cells,
                 const CellRect& picture, const TerminalCodes& codes, ColourDepth depth) {
  int wrong = 0;
  for (int row = 0; row < picture.rows; ++row) {
    for (int column = 0; column < picture.columns; ++column) {
      const Cell& cell = cells[std::size_t(row) * picture.columns + column];
      const int y = picture.top + row, x = picture.left + column;
      bool right = model.glyph(y, x) == cellBytes(cell, CellPattern::Braille);
      if (cell.dots != 0 && depth != ColourDepth::None)
        right = right && model.colour(y, x) == sgrOf(codes, cell.colour);
      if (!right && wrong++ < 5)
        ADD_FAILURE() << "cell at row " << row << ", column " << column << " shows '"
                      << model.glyph(y, x) << "' in " << model.colour(y, x);
    }
  }
}

std::vector<Page> finishedPages() {
  std::vector<Page> pages;
  for (int p = 1; p <= 6; ++p) {
    const auto image =
        testing::readPalettePng(std::filesystem::path(ORNAMENT_SOURCE_DIR) / "tests/golden" /
                                ("page" + std::to_string(p) + ".png"));
    EXPECT_TRUE(image);
    if (!image) return {};
    Page page{};
    std::copy(image->pixels.begin(), image->pixels.end(), page.begin());
    pages.push_back(page);
  }
  return pages;
}

struct PlaybackCase {
  const char* name;
  ColourDepth depth;
  int terminalColumns, terminalRows;
};
void PrintTo(const PlaybackCase& c, std::ostream* os) {
  *os << c.name;
}

class Playback : public ::testing::TestWithParam<PlaybackCase> {};

// Two cycles of playback of the finished ornament, from a blank screen: after
// each frame the terminal shows the frame's picture exactly, and is left in
// its normal colours with the cursor at home.
TEST_P(Playback, EveryFrameShowsItsPictureExactly) {
  const PlaybackCase& c = GetParam();
  const CellRect picture = *layOutTerminalPicture(c.terminalColumns, c.terminalRows);
  const TerminalCodes codes = ecma48Codes(c.depth);
  TerminalModel model(c.terminalColumns, c.terminalRows);
  const std::vector<Page> pages = finishedPages();
  ASSERT_EQ(pages.size(), 6u);
  std::vector<Cell> shown(std::size_t(picture.columns) * picture.rows);
  for (int frame = 0; frame < 12; ++frame) {
    std::vector<Cell> wanted =
        pictureCells(pages[frame % 6], picture.columns, picture.rows, CellPattern::Braille);
    if (c.depth == ColourDepth::None)
      for (Cell& cell : wanted) cell.colour = 0;
    model.feed(cellUpdateBytes(shown, wanted, picture, CellPattern::Braille, codes));
    SCOPED_TRACE("frame " + std::to_string(frame));
    expectShows(model, wanted, picture, codes, c.depth);
    EXPECT_EQ(shown, wanted);
    EXPECT_TRUE(model.atHomeInNormalColours());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Playback,
    ::testing::Values(PlaybackCase{"direct_160x60", ColourDepth::Direct, 160, 60},
                      PlaybackCase{"ansi16_160x60", ColourDepth::Ansi16, 160, 60},
                      PlaybackCase{"ansi8_centred_in_200x50", ColourDepth::Ansi8, 200, 50},
                      PlaybackCase{"mono_in_100x40", ColourDepth::None, 100, 40}));

// One row, from a picture in letters: '.' blank, 'B' a lit cell in light blue,
// 'R' in light red (all with dots 0x01, one braille character).
std::vector<Cell> row(const std::string& text) {
  std::vector<Cell> cells;
  for (char c : text) cells.push_back(c == '.' ? Cell{} : Cell{1, std::uint8_t(c == 'B' ? 9 : 12)});
  return cells;
}

struct RowCase {
  const char* name;
  ColourDepth depth;
  const char* shown;
  const char* wanted;
  const char* bytes;  // with \e for ESC, "#" for the braille character with dot 1
};
void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.name;
}

class Row : public ::testing::TestWithParam<RowCase> {};

// The choices of one row spelled out: gaps moved over or rewritten by the
// bytes they cost, colours changed only when needed, blank cells in any
// colour, and the order of the cells by the bytes of the colour changes.
TEST_P(Row, TakesTheCheaperWay) {
  const RowCase& c = GetParam();
  std::vector<Cell> shown = row(c.shown);
  const std::vector<Cell> wanted = row(c.wanted);
  const CellRect picture{0, 0, static_cast<int>(wanted.size()), 1};
  std::string expected;
  for (const char* p = c.bytes; *p; ++p) {
    if (*p == '#') {
      expected += cellBytes(Cell{1, 9}, CellPattern::Braille);
    } else if (p[0] == '\\' && p[1] == 'e') {
      expected += '\x1b';
      ++p;
    } else {
      expected += *p;
    }
  }
  EXPECT_EQ(cellUpdateBytes(shown, wanted, picture, CellPattern::Braille, ecma48Codes(c.depth)),
            expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Row,
    ::testing::Values(
        RowCase{"unchanged_sends_nothing", ColourDepth::Ansi16, "B.R.", "B.R.", ""},
        RowCase{"blank_gap_rewritten", ColourDepth::Ansi16, "......", "B..B..",
                "\\e[1;1H\\e[94m#  #\\e[m\\e[1;1H"},
        RowCase{"long_gap_moved_over", ColourDepth::Ansi16, "..........", "B........B",
                "\\e[1;1H\\e[94m#\\e[8C#\\e[m\\e[1;1H"},
        RowCase{"blank_needs_no_colour", ColourDepth::Ansi16, "B.B", "...", "\\e[1;1H   \\e[1;1H"},
        RowCase{"colour_changed_when_needed", ColourDepth::Ansi16, ".......", "BR.B...",
                "\\e[1;1H\\e[94m#\\e[91m# \\e[94m#\\e[m\\e[1;1H"},
        RowCase{"direct_colour_by_colour", ColourDepth::Direct, ".......", "BR.B...",
                "\\e[1;1H\\e[38:2::85:85:255m#  #\\e[1;2H\\e[38:2::255:85:85m#\\e[m\\e[1;1H"}));

}  // namespace
}  // namespace ornament
