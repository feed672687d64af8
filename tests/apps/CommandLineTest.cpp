/*
 * Runs the option parser on a made-up program, prog, and compares what it writes and returns with
 * exact texts. parse() hands a fresh Outcome to programLine(), whose callbacks store the option
 * values in it, while two in-memory streams catch standard output and standard error. The status
 * runs through the cases: none means that the program may go on, 0 that help or the version was
 * printed, 1 that printing failed and 2 that an argument was refused. shortened(),
 * parseWholeNumber() and usage() are also called directly.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "apps/CommandLine.h"
#include "base/PrintableText.h"

namespace ornament {
namespace {

// What one parse wrote and returned.
struct Outcome {
  // Empty when the program is to go on with its run, else the status it should exit with.
  std::optional<int> status;
  std::string out, err;
  bool fullScreen = false;
  int scale = 0;
  std::vector<std::string> names;
};

// A program with a flag, an option with a value and a repeatable one.
CommandLine programLine(Outcome& outcome) {
  // The callbacks hold outcome by reference, so it must outlive the returned CommandLine and stay
  // where it is. --help and --version are not listed: the parser adds them itself.
  return {"prog",
          "Does what prog does.\n",
          {{"--fullscreen", "", "fill the screen",
            [&](std::string_view) -> Status {
              outcome.fullScreen = true;
              return {};
            }},
           {"--scale", "N", "enlarge by N,\nfrom 1 to 16",
            [&](std::string_view value) -> Status {
              const auto scale = parseWholeNumber(value, 1, 16);
              // The value stands in single quotes because a long refusal is cut inside its quoted
              // parts; the parser adds the program's name in front and the line's end.
              if (!scale) return Failure{"--scale: bad '" + std::string(value) + "'"};
              outcome.scale = *scale;
              return {};
            }},
           {"--name", "TEXT", "a name (repeatable)",
            [&](std::string_view value) -> Status {
              outcome.names.emplace_back(value);
              return {};
            },
            true}},
          "The end.\n"};
}

Outcome parse(std::vector<std::string> args) {
  Outcome outcome;
  char *outText = nullptr, *errText = nullptr;
  std::size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  outcome.status = parseCommandLine(programLine(outcome), args, out, err);
  // open_memstream makes the buffer and its size valid only on a flush or close, so both streams
  // are closed before they are read. The buffers are then the caller's to free.
  std::fclose(out);
  std::fclose(err);
  outcome.out.assign(outText, outSize);
  outcome.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return outcome;
}

// The help texts start after 16 characters: two spaces, the 12 of --fullscreen, the longest entry,
// and two more. The second line of --scale's text is indented to the same place.
const char* const kProgUsage =
    "usage: prog [--fullscreen] [--scale N] [--name TEXT]...\n"
    "\n"
    "Does what prog does.\n"
    "\n"
    "  --fullscreen  fill the screen\n"
    "  --scale N     enlarge by N,\n"
    "                from 1 to 16\n"
    "  --name TEXT   a name (repeatable)\n"
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "The end.\n";

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAndStop) {
  for (const char* help : {"--help", "-h"}) {
    const Outcome outcome = parse({"--scale", "2", help});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kProgUsage);
    EXPECT_EQ(outcome.err, "");
  }
  const Outcome version = parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, versionLine("prog") + "\n");
  EXPECT_TRUE(version.out.starts_with("prog ")) << version.out;
  EXPECT_EQ(version.err, "");
  // Both asked for: the help, which names the version's option too.
  EXPECT_EQ(parse({"--version", "--help"}).out, kProgUsage);
}

// Lines of the synopsis end before column 90; "[--four VALUE]" would end at 92.
TEST(CommandLine, TheSynopsisWrapsUnderTheProgramName) {
  Outcome ignored;
  CommandLine line = programLine(ignored);
  line.program = "a-program-with-a-long-name";
  // The first line is 77 characters long: 34 for the indent, then 14 + 1 + 11 + 1 + 16. [--one
  // VALUE] with its space would bring it to 91, so it opens the next line. The callbacks can stay
  // empty, as usage() only prints.
  for (const char* name : {"--one", "--two", "--three", "--four", "--five", "--six"})
    line.options.push_back({name, "VALUE", "", {}});
  const std::string text = usage(line);
  const std::string indent(std::string("usage: a-program-with-a-long-name ").size(), ' ');
  EXPECT_EQ(text.substr(0, text.find("\n\n")),
            "usage: a-program-with-a-long-name [--fullscreen] [--scale N] [--name TEXT]...\n" +
                indent + "[--one VALUE] [--two VALUE] [--three VALUE]\n" + indent +
                "[--four VALUE] [--five VALUE] [--six VALUE]");
}

// A stream whose every write fails as a full device's does.
std::FILE* fullStream() {
  const cookie_io_functions_t full = {nullptr,
                                      [](void*, const char*, std::size_t) -> ssize_t {
                                        // The message is expected to quote strerror(ENOSPC), so
                                        // errno must hold the reason when the write fails.
                                        errno = ENOSPC;
                                        return -1;
                                      },
                                      nullptr, nullptr};
  return fopencookie(nullptr, "w", full);
}

TEST(CommandLine, HelpOrVersionThatCannotBeWrittenSaysSoWithStatusOne) {
  for (const char* asked : {"--help", "--version"}) {
    std::FILE* out = fullStream();
    char* errText = nullptr;
    std::size_t errSize = 0;
    std::FILE* err = open_memstream(&errText, &errSize);
    Outcome ignored;
    // Text this short can sit in the stream's buffer, so the parser has to flush before it can
    // tell that the write failed.
    EXPECT_EQ(parseCommandLine(programLine(ignored), {asked}, out, err), 1) << asked;
    std::fclose(err);
    EXPECT_EQ(std::string(errText, errSize),
              "prog: standard output: " + std::string(std::strerror(ENOSPC)) + "\n")
        << asked;
    std::free(errText);
    std::fclose(out);
  }
}

TEST(CommandLine, AVeryLongArgumentIsCutInTheRefusal) {
  const std::string huge(100000, 'x');
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{huge}, {"--scale", huge}, {"--scale=" + huge}}) {
    const Outcome outcome = parse(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_LT(outcome.err.size(), 200u) << outcome.err.substr(0, 300);
    // What is left is the first kMostQuoted characters, an ellipsis and the closing quote, so it
    // stays visible where the quoted part ends.
    EXPECT_NE(outcome.err.find("'" + std::string(kMostQuoted, 'x') + "\u2026'"), std::string::npos)
        << outcome.err;
  }
}

TEST(CommandLine, AShortenedMessageKeepsWholeCharactersAndWhatFollowsTheQuote) {
  // Two bytes a character: the cut falls inside the 61st, which goes whole.
  const std::string accents = std::string("'") + [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "\u00e9";
    return text;
  }() + "' is bad";
  // 121 bytes hold 60 two-byte characters and half of the next, so 120 bytes stay. substr(1, 120)
  // leaves out the opening quote, which the limit does not count.
  EXPECT_EQ(shortened(accents, 121), "'" + accents.substr(1, 120) + "\u2026' is bad");
  EXPECT_EQ(shortened("a 'short' and 'long one' end", 4), "a 'shor\u2026' and 'long\u2026' end");
  // A quote never closed is not a quoted part; the whole line is still cut.
  EXPECT_EQ(shortened("it's " + std::string(50, 'y'), 4, 20),
            "it's " + std::string(15, 'y') + "\u2026");
  EXPECT_EQ(shortened("nothing to cut", 4), "nothing to cut");
}

TEST(CommandLine, OptionsAreTakenWithTheirValuesInEitherForm) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--scale", "3", "--fullscreen"},
                                                                {"--fullscreen", "--scale=3"}}) {
    const Outcome outcome = parse(args);
    EXPECT_EQ(outcome.status, std::nullopt);
    EXPECT_TRUE(outcome.fullScreen);
    EXPECT_EQ(outcome.scale, 3);
    EXPECT_EQ(outcome.out + outcome.err, "");
  }
}

TEST(CommandLine, OnlyARepeatableOptionMayBeGivenAgain) {
  const Outcome outcome = parse({"--name", "a", "--name=b", "--name", "a"});
  EXPECT_EQ(outcome.status, std::nullopt);
  EXPECT_EQ(outcome.names, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(parse({"--help", "--help"}).status, 0);
}

// line is the refusal without the program's name in front and the newline behind, which the test
// adds.
struct BadCase {
  std::vector<std::string> args;
  std::string line;
};
// What a case tries, as ctest lists it.
std::string describe(const BadCase& c) {
  std::string words;
  for (const auto& arg : c.args) words += (words.empty() ? "" : " ") + arg;
  return words.empty() ? "nothing" : words;
}
// GoogleTest finds this by its name and argument type and shows a parameter with it, instead of
// the bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << describe(c);
}

class BadArgument : public ::testing::TestWithParam<BadCase> {};

// Standard output must stay empty even in the cases with --help or --version: a refusal comes
// before the answer.
TEST_P(BadArgument, IsRefusedWithOneLineAndStatusTwo) {
  const Outcome outcome = parse(GetParam().args);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "prog: " + GetParam().line + "\n");
  EXPECT_EQ(outcome.out, "");
}

// A listed option gets a message of its own for a missing, bad or unwanted value; --help=me falls
// to the unknown arguments, since --help is matched only as a whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgument,
    ::testing::Values(BadCase{{"--bogus"}, "unknown argument '--bogus' (try --help)"},
                      BadCase{{"file"}, "unknown argument 'file' (try --help)"},
                      // Every argument is read before --help or --version is answered.
                      BadCase{{"-x", "--help"}, "unknown argument '-x' (try --help)"},
                      BadCase{{"--help", "-x"}, "unknown argument '-x' (try --help)"},
                      BadCase{{"--version", "extra"}, "unknown argument 'extra' (try --help)"},
                      BadCase{{"--scale"}, "--scale: missing value"},
                      BadCase{{"--scale", "0"}, "--scale: bad '0'"},
                      BadCase{{"--scale=2x"}, "--scale: bad '2x'"},
                      BadCase{{"--help=me"}, "unknown argument '--help=me' (try --help)"},
                      BadCase{{"--fullscreen=yes"},
                              "--fullscreen takes no value: '--fullscreen=yes'"},
                      // A second of one would silently undo the first.
                      BadCase{{"--scale", "2", "--scale=3"},
                              "--scale: given twice (only --name may be repeated)"},
                      BadCase{{"--fullscreen", "--fullscreen"},
                              "--fullscreen: given twice (only --name may be repeated)"},
                      // Echoed escaped: it can neither break the line nor steer the terminal.
                      BadCase{{"a\nb\x1b[2J"}, "unknown argument 'a\\nb\\e[2J' (try --help)"},
                      BadCase{{"--scale=\x07"}, "--scale: bad '\\x07'"}));

TEST(CommandLine, WholeNumbersWithinTheirBoundsOnly) {
  EXPECT_EQ(parseWholeNumber("1", 1, 16), 1);
  EXPECT_EQ(parseWholeNumber("16", 1, 16), 16);
  // Digits only, and within the bounds: a sign is refused even in +2, where the number itself
  // would fit. 99999999999 is too large for an int and must be refused, not wrapped.
  for (const char* bad : {"", "0", "17", "-1", "+2", "2.0", " 2", "99999999999", "-0"})
    EXPECT_EQ(parseWholeNumber(bad, 1, 16), std::nullopt) << bad;
  EXPECT_EQ(parseWholeNumber<std::int64_t>("99999999999", 1, INT64_MAX), 99999999999);
}

}  // namespace
}  // namespace ornament
