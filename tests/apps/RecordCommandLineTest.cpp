/*
 * Checks how the recorder's arguments become RecordOptions and which of them are refused before a
 * run starts. parse() goes through parseRecordOptions(), which besides reading each option
 * compares them with each other and checks the output paths; request() only reads the line and
 * tells what was asked for. Times are compared in ticks, 9660 to the second. Refusals are matched
 * by a fragment of their message, and several cases lean on the machine's own /tmp, /etc, /proc
 * and /sys.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "apps/RecordCommandLine.h"
#include "base/PrintableText.h"

namespace ornament {
namespace {

Result<RecordOptions> parse(std::vector<std::string> args) {
  return parseRecordOptions(args);
}

Result<CommandLineRequest> request(std::vector<std::string> args) {
  RecordOptions options;
  return readCommandLine(recordCommandLine(options), args);
}

struct MomentCase {
  std::string text;
  std::optional<RunMoment::Kind> kind;  // nullopt: rejected
  // A poll number, or a time in ticks: 2.5 s is 2.5 x 9660 = 24150. Not looked at when the text is
  // rejected.
  std::int64_t value;
};
// What a case tries, as ctest lists it.
std::string describe(const MomentCase& c) {
  return c.text.empty() ? "nothing" : c.text;
}
void PrintTo(const MomentCase& c, std::ostream* os) {
  *os << describe(c);
}

class Moments : public ::testing::TestWithParam<MomentCase> {};

TEST_P(Moments, ParseAsPollNumbersOrVirtualSeconds) {
  const MomentCase& c = GetParam();
  const auto moment = parseRunMoment(c.text);
  ASSERT_EQ(moment.has_value(), c.kind.has_value()) << c.text;
  if (!moment) return;
  EXPECT_EQ(moment->kind, *c.kind);
  EXPECT_EQ(moment->value, c.value);
}

using Kind = RunMoment::Kind;
// Polls count from 1 and time from 0, so #0 is rejected and 0s is taken. A fraction may stand
// without a whole part, but a point needs digits after it: .5s passes, 1.s does not. Rounding is
// to the nearest tick: 0.00005 s is 0.483 ticks, so 0, and the long row of nines comes out as a
// full second, 9660. The upper bound is 1000000000 s itself, and an excess in a far decimal is
// already over it.
INSTANTIATE_TEST_SUITE_P(
    Record, Moments,
    ::testing::Values(MomentCase{"#1", Kind::Poll, 1}, MomentCase{"#16912", Kind::Poll, 16912},
                      MomentCase{"2.5s", Kind::Time, 24150}, MomentCase{"0s", Kind::Time, 0},
                      MomentCase{"40s", Kind::Time, 386400}, MomentCase{".5s", Kind::Time, 4830},
                      MomentCase{"#0", std::nullopt, 0}, MomentCase{"#", std::nullopt, 0},
                      MomentCase{"#-3", std::nullopt, 0}, MomentCase{"#2x", std::nullopt, 0},
                      MomentCase{"2.5", std::nullopt, 0}, MomentCase{"-1s", std::nullopt, 0},
                      MomentCase{"1.s", std::nullopt, 0}, MomentCase{"s", std::nullopt, 0},
                      MomentCase{"1e3s", std::nullopt, 0},
                      MomentCase{"9999999999s", std::nullopt, 0}, MomentCase{"", std::nullopt, 0},
                      // Exact, in integers: 241.5 ticks round up; the bound holds to the digit.
                      MomentCase{"0.025s", Kind::Time, 242}, MomentCase{"0.00005s", Kind::Time, 0},
                      MomentCase{"0001.5s", Kind::Time, 14490},
                      MomentCase{"1000000000.000s", Kind::Time, 9660000000000},
                      MomentCase{"1000000000.0000000000000000000000000000000001s", std::nullopt, 0},
                      MomentCase{"0.99999999999999999999999999999999999s", Kind::Time, 9660}));

TEST(RecordOptions, KeyNames) {
  const std::pair<std::string, KeyCode> cases[] = {{"enter", "\r"},
                                                   {"esc", "\x1b"},
                                                   {"left", keys::kLeft},
                                                   {"right", keys::kRight},
                                                   {"up", keys::kUp},
                                                   {"down", keys::kDown},
                                                   {"k", "k"},
                                                   {":", ":"},
                                                   {" ", " "},
                                                   {"~", "~"}};
  for (const auto& [name, code] : cases) EXPECT_EQ(parseKeyName(name), code) << name;
  // Space and ~, taken above, are the first and last printable ASCII characters; the tab and 0x7f
  // outside that range are refused. Names are case-sensitive, so ENTER is unknown.
  for (std::string bad : {"", "ENTER", "kk", "\t", "\x7f", "f1"})
    EXPECT_FALSE(parseKeyName(bad)) << bad;
}

TEST(RecordOptions, CollectsKeysInOrderAndTheStop) {
  // The moment ends at the first colon, so #3:: is the colon key at poll 3. Keys stay in the order
  // given, though 2.5s stands between two polls.
  auto parsed = parse({"--key", "#3:left", "--key=2.5s:enter", "--key", "#3::", "--until", "#9"});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const RecordOptions& options = *parsed;
  ASSERT_EQ(options.keys.size(), 3u);
  EXPECT_EQ(options.keys[0].key, keys::kLeft);
  EXPECT_EQ(options.keys[1].when.kind, Kind::Time);
  EXPECT_EQ(options.keys[2].key, ":");
  EXPECT_EQ(options.stop.kind, Kind::Poll);
  EXPECT_EQ(options.stop.value, 9);
}

TEST(RecordOptions, DefaultsToTheDrawingAndOnePlaybackCycle) {
  const auto parsed = parse({});
  const RecordOptions& options = *parsed;
  EXPECT_EQ(options.stop.kind, Kind::Time);
  // 16,911 frames of 1/420 s, then six pages of 23 steps of 1/690 s.
  const Ticks drawing = 16911 * 23, cycle = 6 * 23 * 14;
  // In ticks, a drawing frame is 9660 / 420 = 23 and a playback step 9660 / 690 = 14. The drawing
  // takes 388953 and a cycle 1932, so the default stop lies between 390885 and 392817, about 40.5
  // s: enough for one whole cycle, too little for a second.
  EXPECT_GT(options.stop.value, drawing + cycle);
  EXPECT_LT(options.stop.value, drawing + 2 * cycle);
  EXPECT_FALSE(options.output(OutputId::Trace));
  EXPECT_FALSE(options.output(OutputId::Pages));
}

TEST(RecordOptions, ImageOutputsAndTheirScale) {
  const auto plain = *parse({"--gif", "a.gif", "--video=v.mp4"});
  EXPECT_EQ(plain.output(OutputId::Gif), "a.gif");
  EXPECT_EQ(plain.output(OutputId::Video), "v.mp4");
  EXPECT_EQ(plain.imageScale().factor, 1);
  EXPECT_FALSE(plain.imageScale().aspect);
  EXPECT_EQ(plain.videoScale(), 4);  // 1280 x 800, shown 4:3
  const auto scaled = *parse(
      {"--still", "s.png", "--gif-run", "r.gif", "--frames", "f", "--scale", "5", "--aspect"});
  EXPECT_EQ(scaled.output(OutputId::Still), "s.png");
  EXPECT_EQ(scaled.output(OutputId::GifRun), "r.gif");
  EXPECT_EQ(scaled.output(OutputId::Frames), "f");
  // 320 x 5 wide; 200 x 5 = 1000 rows, stretched by 6/5 to 1200 for square pixels.
  EXPECT_EQ(scaled.imageScale().width(), 1600);
  EXPECT_EQ(scaled.imageScale().height(), 1200);
  EXPECT_EQ(scaled.videoScale(), 5);
  EXPECT_EQ(*request({"--version"}), CommandLineRequest::Version);
}

TEST(RecordOptions, SharingOutputsTheirFramingAndStart) {
  const auto plain = *parse({"--webp", "l.webp", "--loop-video", "l.mp4"});
  EXPECT_EQ(plain.output(OutputId::Webp), "l.webp");
  EXPECT_EQ(plain.output(OutputId::LoopVideo), "l.mp4");
  EXPECT_FALSE(plain.frame);
  EXPECT_FALSE(plain.from);
  EXPECT_EQ(plain.videoLook().width(), 1280);
  EXPECT_EQ(plain.videoLook().height(), 800);
  // Vertical: a feed's 720 x 1280 with the 640 x 480 picture in it.
  const auto tall = *parse({"--video", "v.mp4", "--frame", "9:16"});
  EXPECT_EQ(tall.videoLook().width(), 720);
  EXPECT_EQ(tall.videoLook().height(), 1280);
  // The last two are the margins that centre the picture: (720 - 640) / 2 = 40 and (1280 - 480) /
  // 2 = 400.
  EXPECT_EQ(tall.videoLook().framing(), (Framing{720, 1280, 40, 400}));
  // In square pixels, the rows stretched: 960 x 720 as the GIFs have it.
  const auto square = *parse({"--video", "v.mp4", "--aspect"});
  // 320 x 3 by 200 x 3 x 6/5: with the rows stretched, the default enlargement is 3, not 4.
  EXPECT_EQ(square.videoLook().width(), 960);
  EXPECT_EQ(square.videoLook().height(), 720);
  const auto framed = *parse(
      {"--video", "v.mp4", "--frames", "f", "--frame", "16:9", "--from", "20.5s", "--aspect"});
  EXPECT_EQ(framed.frame, FrameShape::Wide16x9);
  EXPECT_EQ(framed.from, kTicksPerSecond * 205 / 10);
  EXPECT_EQ(framed.videoLook().width(), 1280);
  EXPECT_EQ(framed.videoLook().height(), 720);
  // The frames stay at scale 1: 200 rows stretched to 240, for which 16:9 gives a width of 426.67,
  // taken as 426.
  EXPECT_EQ(framed.framesLook().width(), 426);
  EXPECT_EQ(framed.framesLook().height(), 240);
  // A run stopped at a poll may still reach a later start: known only then.
  EXPECT_TRUE(parse({"--gif-run", "r.gif", "--from", "50s", "--until", "#20000"}));
}

TEST(RecordOptions, BadArgumentsAreNamed) {
  // mkdtemp writes the new name over the six Xs, so it needs an array it may change, not a string
  // literal.
  char pattern[] = "/tmp/ornament-empty-XXXXXX";
  const std::string empty = mkdtemp(pattern);
  char hiddenPattern[] = "/tmp/ornament-hidden-XXXXXX";
  const std::string hidden = mkdtemp(hiddenPattern);
  // The temporary stream is closed at the end of this statement, so the file is there before the
  // first case.
  std::ofstream(hidden + "/.left") << "x";
  // Each pair holds the arguments and a piece of text that the refusal must contain. Some numbers
  // sit past a limit: 1700 s at 60 frames a second is 102,000 frames, over 100,000; a name of 256
  // bytes is one more than Linux file systems commonly take, and 5000 is beyond PATH_MAX, 4096.
  // The --frames folder has to be empty or new, which is why the cases about nested outputs use
  // the fresh folder: a filled one could be refused for its contents instead.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--key"}, "--key"},
      {{"--key", "#0:enter"}, "#0:enter"},
      {{"--key", "#1"}, "#1"},
      {{"--key", "#1:return"}, "#1:return"},
      {{"--until", "soon"}, "soon"},
      {{"--trace", "/no/such/dir/trace.txt"}, "/no/such/dir"},
      {{"--trace", "/tmp"}, "/tmp"},
      {{"--pages", "/etc/passwd"}, "/etc/passwd"},
      {{"extra"}, "extra"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "9"}, "--scale"},
      {{"--scale", "3x"}, "3x"},
      {{"--gif", "/tmp"}, "--gif"},
      {{"--video", "/no/such/dir/v.mp4"}, "/no/such/dir"},
      {{"--frames", "/etc/passwd"}, "--frames"},
      {{"--frames", "/etc"}, "not empty"},
      // What ls does not show is named.
      {{"--frames", hidden}, "is not empty: it holds the hidden '.left'"},
      {{"--still", "x.png", "--gif", "./x.png"}, "both write"},
      // "-" is standard output for the trace alone: for the others it is
      // refused, not taken for a file called "-".
      {{"--gif", "-"}, "--gif: cannot write to standard output"},
      {{"--still", "-"}, "--still: cannot write to standard output"},
      {{"--frames", "-"}, "--frames: cannot write to standard output"},
      {{"--aspect=1"}, "--aspect=1"},
      {{"--frames", "new-dir", "--until", "1700s"}, "100,000 frames"},
      {{"--webp", "/tmp"}, "--webp"},
      {{"--loop-video", "/no/such/dir/l.mp4"}, "/no/such/dir"},
      {{"--webp", "x.webp", "--loop-video", "x.webp"}, "both write"},
      {{"--frame", "16:10", "--video", "v.mp4"}, "--frame: '16:10'"},
      {{"--frame", "4x3", "--video", "v.mp4"}, "--frame: '4x3'"},
      {{"--frame", "16:9", "--gif", "a.gif"}, "--frame: applies to"},
      {{"--from", "#5", "--video", "v.mp4"}, "--from: bad moment '#5'"},
      {{"--from", "20", "--video", "v.mp4"}, "--from: bad moment '20'"},
      {{"--from", "20s", "--gif", "a.gif"}, "--from: applies to"},
      {{"--from", "40.5s", "--video", "v.mp4"}, "--from: at or after the end"},
      {{"--from", "3s", "--until", "2s", "--frames", "f"}, "--from: at or after the end"},
      // Malformed values: empty, negative, overflowing, not a number, junk after one.
      {{"--trace", ""}, "--trace: empty"},
      {{"--trace="}, "--trace: empty"},
      {{"--pages", ""}, "--pages: empty"},
      {{"--until", ""}, "--until"},
      {{"--until", "-5s"}, "-5s"},
      {{"--until", "#-1"}, "#-1"},
      {{"--until", "#99999999999999999999"}, "#99999999999999999999"},
      {{"--until", "1e400s"}, "1e400s"},
      {{"--until", "nans"}, "nans"},
      {{"--until", "infs"}, "infs"},
      {{"--until", "2.5sx"}, "2.5sx"},
      {{"--until", " 2s"}, "--until"},
      {{"--scale", ""}, "--scale"},
      {{"--scale", "-2"}, "-2"},
      {{"--scale", "99999999999"}, "99999999999"},
      {{"--scale", "nan"}, "nan"},
      {{"--scale", "2 "}, "--scale"},
      {{"--key", ""}, "--key"},
      {{"--key", ":enter"}, ":enter"},
      {{"--key", "#1:"}, "#1:"},
      {{"--key", "#1:enter:"}, "#1:enter:"},
      {{"--key", "#1:f1"}, "#1:f1"},
      {{"--until"}, "--until: missing value"},
      {{"--scale"}, "--scale: missing value"},
      {{"--trace"}, "--trace: missing value"},
      // Given twice: the second would silently undo the first.
      {{"--trace", "a", "--trace", "b"}, "--trace: given twice"},
      {{"--until", "1s", "--until=2s"}, "--until: given twice"},
      {{"--scale", "2", "--scale", "2"}, "--scale: given twice"},
      {{"--aspect", "--aspect"}, "--aspect: given twice"},
      {{"--pages", "p", "--pages", "q"}, "--pages: given twice"},
      // Paths that cannot be made, found before the run.
      {{"--trace", "/etc/passwd/x"}, "--trace"},
      {{"--still", "/etc/passwd/x"}, "--still"},
      {{"--pages", "/etc/passwd/x"}, "--pages"},
      {{"--frames", "/etc/passwd/x/y"}, "--frames"},
      {{"--trace", "/tmp/"}, "--trace"},
      {{"--gif", "new/"}, "names a directory"},
      {{"--trace", std::string(256, 'n')}, "--trace: name too long"},
      {{"--pages", "a/" + std::string(256, 'n') + "/b"}, "--pages: name too long"},
      {{"--video", std::string(5000, 'n')}, "--video: path too long"},
      // Paths that every check passes and that still take no new file.
      {{"--video", "/proc/version"}, "--video: cannot write to '/proc'"},
      {{"--pages", "/proc/x"}, "--pages: cannot write to '/proc'"},
      {{"--trace", "/sys/kernel/x"}, "--trace: cannot write to '/sys/kernel'"},
      // A run that shows no frame, for an output made of frames.
      {{"--until", "0s", "--video", "v.mp4"}, "gives --video no frame"},
      {{"--gif-run", "r.gif", "--until", "0.0s"}, "gives --gif-run no frame"},
      {{"--until", "0s", "--frames", "new-dir"}, "gives --frames no frame"},
      // One output inside another's folder.
      {{"--frames", empty, "--gif", empty + "/00001.png"}, "inside the folder of --frames"},
      {{"--pages", "/tmp", "--still", "/tmp/page0.png"}, "inside the folder of --pages"},
      {{"--frames", "new-dir/page3.png", "--pages", "new-dir"}, "inside the folder of --pages"},
      {{"--frames", empty + "/f", "--pages", empty + "/f/sub"},
       "--pages: '" + empty + "/f/sub' is inside the folder of --frames"},
  };
  for (const auto& [args, named] : cases) {
    const auto parsed = parse(args);
    ASSERT_FALSE(parsed.ok()) << args[0];
    const std::string& message = parsed.error();
    EXPECT_NE(message.find(named), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
  // The checks made nothing there.
  EXPECT_TRUE(std::filesystem::is_empty(empty));
  // remove takes only an empty folder; the hidden one still holds its file and needs remove_all.
  std::filesystem::remove(empty);
  std::filesystem::remove_all(hidden);
}

TEST(RecordOptions, OutputsBesideEachOtherOrAtTheRunsStartAreTaken) {
  // These are near neighbours of refused cases. There the still was named page0.png, a name the
  // pages use, and --until 0s gave the video no frame; here still.png is free and stopping at the
  // first poll is enough.
  const std::vector<std::string> cases[] = {
      // Beside the pages, not at their names.
      {"--pages", "/tmp", "--still", "/tmp/still.png", "--gif", "/tmp/pages.gif"},
      // Outputs that hold something even when the run ends at once.
      {"--until", "0s", "--trace", "t", "--gif", "g.gif", "--still", "s.png", "--pages", "p"},
      {"--until", "#1", "--video", "v.mp4"},
  };
  for (const auto& args : cases) {
    const auto parsed = parse(args);
    // The message is built only when the expectation fails, so error() is not asked of a parse
    // that went well.
    EXPECT_TRUE(parsed.ok()) << args[0] << " " << args[1] << ": " << parsed.error();
  }
}

TEST(RecordOptions, OnlyKeyMayBeRepeated) {
  const auto parsed = parse({"--key", "#1:left", "--key", "#1:left", "--key=#2:esc"});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->keys.size(), 3u);
  RecordOptions options;
  EXPECT_NE(usage(recordCommandLine(options)).find("(repeatable)"), std::string::npos);
}

TEST(RecordOptions, ARefusalEchoesControlCharactersEscaped) {
  // Literals are split after \x9b because a hex escape takes every hex digit that follows and
  // would swallow the 2. The one with a NUL is built with its length, as the text would otherwise
  // end there.
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb", "a\\nb"},
      {"\x1b[2J", "\\e[2J"},
      {"tab\there", "tab\\there"},
      {"cr\r", "cr\\r"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // C1 CSI, as UTF-8
      {"\x9b"
       "2J",
       "\\x9b2J"},                          // C1 CSI, a lone byte
      {"\xff\xc3", "\\xff\\xc3"},           // not UTF-8, or cut short
      {"\xc0\xaf", "\\xc0\\xaf"},           // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"caf\u00e9 \u65e5 \U0001f600", "caf\u00e9 \u65e5 \U0001f600"},
  };
  for (const auto& [raw, shown] : cases) {
    EXPECT_EQ(printable(raw), shown);
    // Backslashes are not escaped in turn, so text that passes through printable() again stays the
    // same.
    EXPECT_EQ(printable(shown), shown) << "escaped once only";
    // The raw text goes in by several ways that lead to a message: after --key, as a moment, as a
    // number, as an unknown argument and inside a path.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--key", raw},
                                                 {"--until", raw},
                                                 {"--scale", raw},
                                                 {raw},
                                                 {"--trace", "/no/such/" + raw + "/x"}}) {
      const auto parsed = parse(args);
      ASSERT_FALSE(parsed.ok()) << shown;
      const std::string& message = parsed.error();
      EXPECT_NE(message.find(shown), std::string::npos) << message;
      EXPECT_EQ(message, printable(message));
    }
  }
}

// Root may write anywhere; in a user namespace of its own, where the files'
// owner is not mapped, it has no such right, as any other user has none.
bool dropRootsRights() {
  // unshare is tried only for root, and false means that no new user namespace could be had. It
  // works only in a process with a single thread, which a child just forked is.
  return geteuid() != 0 || unshare(CLONE_NEWUSER) == 0;
}

TEST(RecordOptions, AFolderThatCannotBeWrittenIsRefused) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("ornament-readonly-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Its owner may list and enter it, but make no entry in it.
  chmod(dir.c_str(), 0500);
  // In a child, whose namespace the test's other cases do not share.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit ends the child without running the exit handlers or writing out the buffered output it
    // inherited from the test program. 77 stands for a case that cannot be tried here.
    if (!dropRootsRights()) _exit(77);
    int refused = 0;
    for (const std::string option : {"--gif", "--trace", "--video", "--frames", "--pages"}) {
      // x does not exist, so the refusal has to come from the rights of the folder around it, for
      // outputs that are files and folders alike.
      const auto parsed = parse({option, (dir / "x").string()});
      if (!parsed.ok() && parsed.error().find("cannot write") != std::string::npos)
        ++refused;
      else
        std::fprintf(stderr, "%s was not refused\n", option.c_str());
    }
    // 5 is the number of options in the list above and has to change with it.
    _exit(refused == 5 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The rights come back and the folder goes before the assertions, since a failed ASSERT or a
  // skip leaves the test at once.
  chmod(dir.c_str(), 0700);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status));
  // The exit status means something only because the line above made sure that the child exited
  // and was not killed by a signal.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user namespace to run in as another user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace ornament
