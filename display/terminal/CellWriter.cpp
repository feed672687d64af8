#include "display/terminal/CellWriter.h"

#include <algorithm>
#include <limits>
#include <string>

#include "display/Palette.h"

namespace ornament {

namespace {

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool differs(const Cell& a, const Cell& b) {
  return a.dots != b.dots || (a.dots != 0 && a.colour != b.colour);
}

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// What every order of writing a frame shares: the codes, the characters of
// the cells, and the cursor moves to the right by each distance.
struct FrameContext {
  const std::vector<Cell>& wanted;
  const CellRect& picture;
  const TerminalCodes& codes;
  std::array<std::string, 256> glyphs;  // by the cell's dots
  std::vector<std::string> rights;      // by the distance; empty: none
};

// Writes cells in the order it is told, keeping track of the cursor, the
// colour selected and what each cell shows, and chooses for each gap in a row
// whether to move over it or rewrite it.
class FrameWriter {
 public:
  FrameWriter(const FrameContext& frame, const std::vector<Cell>& shown)
      : frame_(frame), screen_(shown), pending_(shown.size(), 0) {}

  // The cell is still to be written later, so whatever it shows until then
  // does not matter.
  void markPending(std::size_t i) { pending_[i] = 1; }

  // Writes cell i as wanted, unless it shows so already.
  void write(std::size_t i) {
    const Cell& want = frame_.wanted[i];
    pending_[i] = 0;
    if (!differs(screen_[i], want)) return;
    const int columns = frame_.picture.columns;
    moveTo(static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    if (want.dots != 0 && want.colour != colour_) selectColour(want.colour);
    out_ += frame_.glyphs[want.dots];
    screen_[i] = want;
    ++column_;
  }

  // The bytes, with the terminal left in its normal attributes and the cursor
  // at the top left, where ncurses takes them to be.
  std::string finish() {
    if (out_.empty()) return out_;
    if (coloured_) out_ += frame_.codes.normal;
    out_ += frame_.codes.cursorTo(0, 0);
    return std::move(out_);
  }

 private:
  void selectColour(int colour) {
    const std::string& code = frame_.codes.colour[colour];
    out_ += code;
    coloured_ = coloured_ || !code.empty();
    colour_ = colour;
  }

  void moveTo(int row, int column) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column > column_) {
      const std::string* right = frame_.rights.empty() ? nullptr : &frame_.rights[column - column_];
      const std::string jump = right ? std::string() : cursorTo(row, column);
      const std::string& move = right ? *right : jump;
      if (fillCost(row, column_, column, move.size()) < move.size()) {
        fill(row, column_, column);
      } else {
        out_ += move;
      }
      column_ = column;
      return;
    }
    out_ += cursorTo(row, column);
    row_ = row;
    column_ = column;
  }

  std::string cursorTo(int row, int column) const {
    return frame_.codes.cursorTo(frame_.picture.top + row, frame_.picture.left + column);
  }

  // The bytes that rewrite the cells [from, to) of a row in the colour
  // selected; kNever when that cannot be done in fewer than `limit` bytes.
  std::size_t fillCost(int row, int from, int to, std::size_t limit) const {
    std::size_t cost = 0;
    const std::size_t start = static_cast<std::size_t>(row) * frame_.picture.columns;
    for (std::size_t i = start + from; i < start + to; ++i) {
      const Cell& cell = screen_[i];
      if (pending_[i] || cell.dots == 0) {
        cost += 1;  // a blank
      } else if (cell.colour == colour_) {
        cost += frame_.glyphs[cell.dots].size();
      } else {
        return kNever;
      }
      if (cost >= limit) return kNever;
    }
    return cost;
  }

  void fill(int row, int from, int to) {
    const std::size_t start = static_cast<std::size_t>(row) * frame_.picture.columns;
    for (std::size_t i = start + from; i < start + to; ++i) {
      if (pending_[i]) screen_[i] = Cell{};
      out_ += frame_.glyphs[screen_[i].dots];
    }
  }

  const FrameContext& frame_;
  std::vector<Cell> screen_;           // what each cell shows now
  std::vector<std::uint8_t> pending_;  // to be written later
  std::string out_;
  int row_ = -1, column_ = -1;  // the cursor, in the picture's cells; unknown at first
  int colour_ = -1;             // -1: the normal attributes
  bool coloured_ = false;
};

// Row by row, changing colour where the next lit cell needs another.
std::string inRowOrder(const FrameContext& frame, const std::vector<Cell>& shown) {
  FrameWriter writer(frame, shown);
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (differs(shown[i], frame.wanted[i])) writer.write(i);
  return writer.finish();
}

// Colour by colour, each colour's cells row by row: one colour change per
// colour. A blank cell goes with the lit cell before it in its row (or after
// it, at the row's start), where the cursor passes anyway.
std::string inColourOrder(const FrameContext& frame, const std::vector<Cell>& shown) {
  const int columns = frame.picture.columns;
  std::array<std::vector<std::size_t>, kColourCount> passes;
  std::vector<std::size_t> loose;  // blanks in a row with nothing lit to write
  FrameWriter writer(frame, shown);
  std::vector<std::size_t> blanks;
  for (std::size_t start = 0; start < shown.size(); start += columns) {
    int colour = -1;
    blanks.clear();
    for (std::size_t i = start; i < start + columns; ++i) {
      if (!differs(shown[i], frame.wanted[i])) continue;
      writer.markPending(i);
      if (frame.wanted[i].dots == 0) {
        if (colour >= 0) {
          passes[colour].push_back(i);
        } else {
          blanks.push_back(i);
        }
        continue;
      }
      colour = frame.wanted[i].colour;
      if (!blanks.empty()) {
        passes[colour].insert(passes[colour].end(), blanks.begin(), blanks.end());
        blanks.clear();
      }
      passes[colour].push_back(i);
    }
    loose.insert(loose.end(), blanks.begin(), blanks.end());
  }
  bool first = true;
  for (auto& pass : passes) {
    if (pass.empty()) continue;
    if (first && !loose.empty()) {
      // Row by row with the first colour's cells.
      const std::size_t middle = pass.size();
      pass.insert(pass.end(), loose.begin(), loose.end());
      std::inplace_merge(pass.begin(), pass.begin() + middle, pass.end());
      loose.clear();
    }
    first = false;
    for (std::size_t i : pass) writer.write(i);
  }
  for (std::size_t i : loose) writer.write(i);
  return writer.finish();
}

}  // namespace

std::string cellBytes(Cell cell, CellPattern pattern) {
  std::string bytes;
  appendUtf8(cellCharacter(cell, pattern), bytes);
  return bytes;
}

std::string cellUpdateBytes(std::vector<Cell>& shown, const std::vector<Cell>& wanted,
                            const CellRect& picture, CellPattern pattern,
                            const TerminalCodes& codes) {
  FrameContext frame{wanted, picture, codes, {}, {}};
  for (int dots = 0; dots < 256; ++dots)
    frame.glyphs[dots] = cellBytes(Cell{static_cast<std::uint8_t>(dots), 0}, pattern);
  if (codes.cursorRight) {
    frame.rights.resize(picture.columns + 1);
    for (int cells = 1; cells <= picture.columns; ++cells)
      frame.rights[cells] = codes.cursorRight(cells);
  }
  std::string bytes = inRowOrder(frame, shown);
  std::string byColour = inColourOrder(frame, shown);
  if (byColour.size() < bytes.size()) bytes = std::move(byColour);
  shown = wanted;
  return bytes;
}

TerminalCodes terminalCodes(const TerminalCapabilities& capabilities, ColourDepth depth) {
  TerminalCodes codes;
  codes.cursorTo = capabilities.cursorTo;
  codes.cursorRight = capabilities.cursorRight;
  codes.normal = capabilities.normal;
  if (depth == ColourDepth::None || !capabilities.foreground) return codes;
  for (int c = 0; c < kColourCount; ++c) {
    switch (depth) {
      case ColourDepth::Direct:
        codes.colour[c] = capabilities.foreground(packedRgb(kPalette[c]));
        break;
      case ColourDepth::Ansi16:
        codes.colour[c] = capabilities.foreground(ansiColour(c));
        break;
      default:  // the bright half by the bold attribute, which only `normal` ends
        codes.colour[c] = (c >= 8 ? capabilities.bold : capabilities.normal) +
                          capabilities.foreground(ansiColour(c) & 7);
        break;
    }
  }
  return codes;
}

TerminalCodes ecma48Codes(ColourDepth depth) {
  TerminalCapabilities ecma48;
  ecma48.cursorTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  ecma48.cursorRight = [](int cells) {
    return cells == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(cells) + "C";
  };
  ecma48.normal = "\x1b[m";
  ecma48.bold = "\x1b[1m";
  ecma48.foreground = [](int colour) {
    if (colour < 8) return "\x1b[3" + std::to_string(colour) + "m";
    if (colour < 16) return "\x1b[9" + std::to_string(colour - 8) + "m";
    return "\x1b[38:2::" + std::to_string(colour >> 16) + ":" +
           std::to_string((colour >> 8) & 0xFF) + ":" + std::to_string(colour & 0xFF) + "m";
  };
  return terminalCodes(ecma48, depth);
}

}  // namespace ornament
