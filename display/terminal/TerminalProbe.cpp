#include "display/terminal/TerminalProbe.h"

namespace ornament {

namespace {

constexpr int kDirectColours = 0x1000000;

}  // namespace

Result<TerminalChoice> probeTerminal(const TerminalEnvironment& environment,
                                     const TerminfoLookup& lookUp) {
  const std::string& term = environment.term;
  if (term.empty()) return Failure{"TERM is not set"};
  const auto entry = lookUp(term);
  if (!entry) return Failure{"no terminfo entry for TERM=" + term};
  if (!entry->positionsCursor)
    return Failure{"the terminal (TERM=" + term + ") cannot position its cursor"};

  // ncurses sends RGB colours only through a direct-colour entry; a terminal
  // that says it takes them gets its family's one, where the system has it.
  std::string entryName = term;
  bool directEntry = entry->colours >= kDirectColours;
  if (!directEntry && colortermSaysDirect(environment.colorterm)) {
    const std::string sibling = directSibling(term);
    if (const auto direct = sibling.empty() ? std::nullopt : lookUp(sibling);
        direct && direct->colours >= kDirectColours) {
      entryName = sibling;
      directEntry = true;
    }
  }
  return TerminalChoice{entryName,
                        chooseColourDepth(environment.colorterm, entry->colours, directEntry),
                        chooseCellPattern(environment.codeset, term)};
}

}  // namespace ornament
