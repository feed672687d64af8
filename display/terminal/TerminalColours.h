#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/Palette.h"

namespace ornament {

// How many colours a terminal can show, best first.
enum class ColourDepth {
  Direct,  // any RGB: the PC's colours exactly
  Ansi16,  // the 16 ANSI colours, as the terminal's theme paints them
  Ansi8,   // 8 ANSI colours; the bright half by the bold attribute
  None,    // monochrome
};

// The ANSI colour (0..15, in ANSI order) that shows a PC colour. Both have
// 8 colours with a bright half, but a PC numbers its colour bits blue, green,
// red from the lowest, and ANSI red, green, blue: PC 9 (light blue) is ANSI 12
// (bright blue), PC 12 (light red) is ANSI 9 (bright red).
int ansiColour(int pcColour);

// Red, green and blue in one number, as ncurses takes direct colours.
inline int packedRgb(Rgb c) {
  return (c.r << 16) | (c.g << 8) | c.b;
}

// What the terminal offers. `colorterm` is $COLORTERM, which terminals set to
// "truecolor" or "24bit" when they take any RGB colour; `terminfoColours` is
// the terminfo entry's colour count (0x1000000 for a direct-colour entry).
// `directEntry` says whether a direct-colour terminfo entry for this terminal
// can be had (the entry in use, or its "-direct" sibling).
ColourDepth chooseColourDepth(std::string_view colorterm, int terminfoColours, bool directEntry);

// Whether $COLORTERM says the terminal takes any RGB colour.
bool colortermSaysDirect(std::string_view colorterm);

// The name of the direct-colour terminfo entry of a terminal's family, which
// ncurses needs to send RGB colours: "tmux-256color" -> "tmux-direct",
// "xterm-256color" -> "xterm-direct". Empty for an entry that is already one.
std::string directSibling(std::string_view term);

}  // namespace ornament
