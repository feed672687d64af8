#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/Result.h"
#include "display/terminal/CellPicture.h"
#include "display/terminal/TerminalColours.h"
#include "display/terminal/TerminalInfo.h"

namespace ornament {

// What the environment says about the terminal the program runs in.
struct TerminalEnvironment {
  std::string term;       // $TERM
  std::string colorterm;  // $COLORTERM
  std::string codeset;    // the locale's character set, as nl_langinfo(CODESET) says
};

// How to drive the terminal: the terminfo entry to open it with, its colours
// and the cells its picture is made of.
struct TerminalChoice {
  std::string entryName;
  ColourDepth depth;
  CellPattern pattern;
};

using TerminfoLookup = std::function<std::optional<TerminfoEntry>(const std::string& name)>;

// Judges the terminal from the environment and the system's terminfo entries
// alone: how it is to be driven, or why it cannot be (a line for the user).
Result<TerminalChoice> probeTerminal(const TerminalEnvironment& environment,
                                     const TerminfoLookup& lookUp);

}  // namespace ornament
