#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "display/terminal/TerminalProbe.h"

namespace ornament {
namespace {

// A system's terminfo entries, as far as the probe asks about them.
const std::map<std::string, TerminfoEntry> kEntries = {
    {"xterm-256color", {256, true}},
    {"xterm-direct", {0x1000000, true}},
    {"tmux-256color", {256, true}},
    {"linux", {8, true}},
    {"vt100", {0, true}},
    {"dumb", {0, false}},
    {"screen", {8, true}},
};

std::optional<TerminfoEntry> lookUp(const std::string& name) {
  const auto found = kEntries.find(name);
  if (found == kEntries.end()) return std::nullopt;
  return found->second;
}

struct ProbeCase {
  TerminalEnvironment environment;
  // Either the refusal, or the entry, colours and cells chosen.
  std::string whyNot;
  std::string entryName = {};
  ColourDepth depth = ColourDepth::None;
  CellPattern pattern = CellPattern::Braille;
};
// What a case tries, as ctest lists it.
std::string describe(const ProbeCase& c) {
  const TerminalEnvironment& e = c.environment;
  return (e.term.empty() ? "no TERM" : e.term) + (e.colorterm.empty() ? "" : " " + e.colorterm) +
         " " + (e.codeset.empty() ? "no codeset" : e.codeset);
}
void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << describe(c);
}

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, JudgesTheTerminalFromItsEnvironmentAndEntries) {
  const ProbeCase& c = GetParam();
  const auto result = probeTerminal(c.environment, lookUp);
  if (!c.whyNot.empty()) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.whyNot);
    return;
  }
  ASSERT_TRUE(result) << result.error();
  const TerminalChoice& choice = *result;
  EXPECT_EQ(choice.entryName, c.entryName);
  EXPECT_EQ(choice.depth, c.depth);
  EXPECT_EQ(choice.pattern, c.pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ProbeTest,
    ::testing::Values(
        ProbeCase{{"", "", "UTF-8"}, "TERM is not set"},
        ProbeCase{{"nosuch", "", "UTF-8"}, "no terminfo entry for TERM=nosuch"},
        ProbeCase{{"dumb", "", "UTF-8"}, "the terminal (TERM=dumb) cannot position its cursor"},
        ProbeCase{{"xterm-256color", "", "UTF-8"},
                  "",
                  "xterm-256color",
                  ColourDepth::Ansi16,
                  CellPattern::Braille},
        // A terminal that takes RGB gets its family's direct entry where
        // there is one, and keeps its own entry where there is none.
        ProbeCase{{"xterm-256color", "truecolor", "UTF-8"},
                  "",
                  "xterm-direct",
                  ColourDepth::Direct,
                  CellPattern::Braille},
        ProbeCase{{"tmux-256color", "24bit", "UTF-8"},
                  "",
                  "tmux-256color",
                  ColourDepth::Ansi16,
                  CellPattern::Braille},
        ProbeCase{{"xterm-direct", "", "UTF-8"},
                  "",
                  "xterm-direct",
                  ColourDepth::Direct,
                  CellPattern::Braille},
        ProbeCase{{"screen", "", "UTF-8"}, "", "screen", ColourDepth::Ansi8, CellPattern::Braille},
        // No Unicode: only what ASCII draws; the console's font has blocks.
        ProbeCase{
            {"vt100", "", "ANSI_X3.4-1968"}, "", "vt100", ColourDepth::None, CellPattern::Ascii},
        ProbeCase{
            {"linux", "", "UTF-8"}, "", "linux", ColourDepth::Ansi8, CellPattern::HalfBlock}));

}  // namespace
}  // namespace ornament
