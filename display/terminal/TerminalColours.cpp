/*
 * Picks a colour depth from $COLORTERM and the terminfo colour count, and maps PC colour numbers
 * and terminfo names to fit it; each function works from its arguments alone.
 */
#include "display/terminal/TerminalColours.h"

namespace ornament {

int ansiColour(int pcColour) {
  const int blue = pcColour & 1, green = (pcColour >> 1) & 1, red = (pcColour >> 2) & 1;
  return (pcColour & 8) | (blue << 2) | (green << 1) | red;
}

bool colortermSaysDirect(std::string_view colorterm) {
  return colorterm == "truecolor" || colorterm == "24bit";
}

ColourDepth chooseColourDepth(std::string_view colorterm, int terminfoColours, bool directEntry) {
  // A direct-colour entry settles it alone. Otherwise $COLORTERM needs a direct entry behind it:
  // "truecolor" with 256 colours and no such entry gives Ansi16.
  if (terminfoColours >= 0x1000000) return ColourDepth::Direct;
  if (directEntry && colortermSaysDirect(colorterm)) return ColourDepth::Direct;
  if (terminfoColours >= 16) return ColourDepth::Ansi16;
  if (terminfoColours >= 8) return ColourDepth::Ansi8;
  return ColourDepth::None;
}

std::string directSibling(std::string_view term) {
  constexpr std::string_view kDirect = "-direct";
  if (term.empty() || term.ends_with(kDirect)) return {};
  // Entries are named family-variant: strip a colour-count variant.
  for (std::string_view suffix : {"-256color", "-88color", "-16color", "-color"}) {
    if (term.ends_with(suffix)) {
      term.remove_suffix(suffix.size());
      break;
    }
  }
  return std::string(term) + std::string(kDirect);
}

}  // namespace ornament
