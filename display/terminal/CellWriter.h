#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "display/Screen.h"
#include "display/terminal/CellPicture.h"
#include "display/terminal/TerminalColours.h"

namespace ornament {

// The control sequences that move a terminal's cursor and choose its colours,
// as its terminfo entry spells them.
struct TerminalCodes {
  // Moves the cursor to a cell, counted from 0 at the terminal's top left.
  std::function<std::string(int row, int column)> cursorTo;
  // Moves the cursor right by `cells` cells within its row; empty when the
  // terminal cannot.
  std::function<std::string(int cells)> cursorRight;
  // Selects the colour that shows PC colour c, whatever was selected before;
  // all empty on a monochrome terminal.
  std::array<std::string, kColourCount> colour;
  // Back to the terminal's normal attributes.
  std::string normal;
};

// What the codes are made of, as a terminal's description gives it.
struct TerminalCapabilities {
  std::function<std::string(int row, int column)> cursorTo;
  std::function<std::string(int cells)> cursorRight;  // may be empty
  std::string normal, bold;
  // Selects foreground colour `colour`: an ANSI colour 0 to 15, or at
  // direct colour a packed RGB (see packedRgb). Empty on a monochrome one.
  std::function<std::string(int colour)> foreground;
};

// The codes for the PC's colours at a colour depth: at direct colour its RGB,
// with 16 colours the ANSI colour of the same hue, with 8 the dark half of
// that and bold for the bright half.
TerminalCodes terminalCodes(const TerminalCapabilities& capabilities, ColourDepth depth);

// The codes of the terminals most in use (xterm, tmux, VTE, kitty...) at a
// colour depth, ECMA-48 as their terminfo entries have it: for tests and
// benchmarks without a terminal.
TerminalCodes ecma48Codes(ColourDepth depth);

// The bytes that turn the picture the terminal shows (`shown`) into `wanted`,
// both row by row, for a picture at `picture` on the terminal; `shown` then
// holds `wanted`. They start with the terminal's normal attributes and leave
// it so, with the cursor at the top left.
//
// Only cells that differ are written (a blank cell shows no colour, so its
// colour never counts). Going row by row, the gap to the next cell to write
// is either moved over or rewritten, by whichever costs fewer bytes, and the
// colour is changed only when the next lit cell needs another. Where colour
// changes are dear (direct colour's are some 19 bytes), writing the frame
// colour by colour can cost less, for more moves: each frame takes whichever
// order costs fewer bytes.
std::string cellUpdateBytes(std::vector<Cell>& shown, const std::vector<Cell>& wanted,
                            const CellRect& picture, CellPattern pattern,
                            const TerminalCodes& codes);

// A cell's character as the terminal takes it: UTF-8.
std::string cellBytes(Cell cell, CellPattern pattern);

}  // namespace ornament
