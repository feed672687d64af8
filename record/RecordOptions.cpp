/*
 * Builds the help text and turns the command line into RecordOptions or a UsageError.
 * parseRecordOptions leaves the work to parseUnquoted, which walks the arguments once, checks each
 * value with a small parser that returns nullopt on bad text, and stops at the first error. Checks
 * that need several options together come after that walk. The output options come from
 * outputTable both in the help and in the parsing, so the two agree on their names.
 */
#include "record/RecordOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "record/FrameFiles.h"
#include "record/OutputPaths.h"

namespace ornament {

namespace {

// "  --gif FILE      the playback cycle ...": an option and its value, then
// its help from the column where all the options' help starts.
std::string helpLines(std::string_view option, std::string_view help) {
  constexpr std::size_t kHelpColumn = 18;
  std::string lines = "  " + std::string(option);
  // An option of up to 16 characters, indent included, is padded to column 18: "  --gif FILE" has
  // 12 and gets 6 spaces. A longer one gets two spaces, and its help starts further right.
  lines.append(lines.size() + 2 <= kHelpColumn ? kHelpColumn - lines.size() : 2, ' ');
  // The `<=` lets an empty help text still end its line. At the last piece find returns npos,
  // which min cuts to the size, so start moves past the end and the loop stops.
  for (std::size_t start = 0; start <= help.size();) {
    const std::size_t end = std::min(help.find('\n', start), help.size());
    if (start > 0) lines.append(kHelpColumn, ' ');
    lines.append(help.substr(start, end - start)).append("\n");
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string recordUsage() {
  std::string usage =
      "usage: ornament-record [--key WHEN:KEY]... [--until WHEN] [--trace FILE] [--pages DIR]\n"
      "                       [--gif FILE] [--still FILE] [--gif-run FILE] [--video FILE]\n"
      "                       [--frames DIR] [--scale N] [--aspect]\n"
      "\n"
      "Runs ornament once without a screen, on a virtual clock, as fast as the machine allows,\n"
      "and writes what the screen showed. Any outputs may be asked for in one run.\n"
      "\n"
      "  --key WHEN:KEY  press KEY at WHEN (repeatable). KEY: enter, esc, left, right, up, down,\n"
      "                  or one printable character. Keys for the same poll queue in order given.\n"
      "  --until WHEN    switch the machine off at WHEN: nothing at or after it happens.\n"
      "                  Default 40.5s: the whole drawing (40.26 s) and one playback cycle.\n";
  for (const OutputDescription& output : outputTable())
    usage += helpLines(std::string(output.option) + " " + std::string(valueName(output.path)),
                       output.help);
  usage +=
      "  --scale N       enlarge every image by N, 1 to 8, with sharp pixels (default 1; the\n"
      "                  video 3)\n"
      "  --aspect        make the GIFs, the still and the frames 4:3 as the screen looked: each\n"
      "                  pixel N wide and 6N/5 tall (--scale 5 --aspect: 1600 x 1200)\n"
      "  --help          show this help\n"
      "  --version       show the version\n"
      "\n"
      "WHEN is #N, the N-th key poll of the run (from 1), or a virtual time such as 2.5s.\n"
      "A presentFrame lasts 1/420 s and a countdown step of the playback pause 1/690 s.\n"
      "Every file is written whole or not at all; an existing device or named pipe is written\n"
      "into, not replaced.\n";
  return usage;
}

const char* const kRecordVersion = "ornament-record " ORNAMENT_VERSION "\n";

namespace {

// A virtual time far beyond any run anyone would wait for, and well inside Ticks.
constexpr long double kMaxSeconds = 1e9L;

std::optional<std::int64_t> parseCount(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use, so the end is compared too:
  // "12x" is refused, as are overflow and anything below 1, since polls count from 1.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

std::optional<Ticks> parseSeconds(std::string_view text) {
  if (text.size() < 2 || text.back() != 's') return std::nullopt;
  text.remove_suffix(1);
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == text.npos ? "" : text.substr(dot + 1);
  const auto digitsOnly = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == s.npos;
  };
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // ".5" passes and "2." does not. Allowing digits only keeps out the other forms strtold would
  // take, such as signs, exponents, hexadecimal and "inf".
  if (!digitsOnly(whole) || !digitsOnly(fraction) || (dot != text.npos && fraction.empty()))
    return std::nullopt;
  const long double seconds = std::strtold(std::string(text).c_str(), nullptr);
  // This has to come before llround, whose result is unspecified when the value does not fit. A
  // very long row of digits becomes infinity in strtold and is refused here.
  if (!(seconds <= kMaxSeconds)) return std::nullopt;
  return static_cast<Ticks>(std::llround(seconds * kTicksPerSecond));
}

}  // namespace

std::optional<RunMoment> parseRunMoment(std::string_view text) {
  if (!text.empty() && text.front() == '#') {
    if (auto n = parseCount(text.substr(1))) return RunMoment::poll(*n);
    return std::nullopt;
  }
  if (auto ticks = parseSeconds(text)) return RunMoment::time(*ticks);
  return std::nullopt;
}

std::optional<KeyCode> parseKeyName(std::string_view text) {
  if (text == "enter") return keys::kEnter;
  if (text == "esc") return keys::kEscape;
  if (text == "left") return keys::kLeft;
  if (text == "right") return keys::kRight;
  if (text == "up") return keys::kUp;
  if (text == "down") return keys::kDown;
  // The named keys are matched first, so only a single character gets this far. The range is
  // printable ASCII, with space included and DEL left out.
  if (text.size() == 1 && text[0] >= 0x20 && text[0] < 0x7F) return characterKey(text[0]);
  return std::nullopt;
}

namespace {

std::optional<int> parseScale(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "3x" and "2.5" are refused, not cut to 3 and 2.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kLargestScale) return std::nullopt;
  return value;
}

}  // namespace

namespace {

std::variant<RecordOptions, UsageError> parseUnquoted(const std::vector<std::string>& args) {
  RecordOptions options;
  std::vector<std::string> given;  // the options seen, to refuse a second of one
  const auto outputs = outputTable();
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // The split is at the first '=', so "--gif=a=b.gif" gives the value "a=b.gif". "--gif=" gives
    // an empty value that still counts as given, so the next argument is not taken in its place.
    if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // Only --key is meant to be given more than once; a second of any other
    // would silently undo the first.
    if (name.starts_with("--") && name != "--key" && name != "--help" && name != "--version") {
      if (std::find(given.begin(), given.end(), name) != given.end())
        return UsageError{name + ": given twice (only --key may be repeated)"};
      given.push_back(name);
    }
    // These options take no value: "--aspect=1" skips this branch and is refused below as unknown.
    // Parsing goes on after --help or --version, so a bad argument later in the line still ends in
    // an error.
    if ((name == "--help" || name == "-h" || name == "--version" || name == "--aspect") && !value) {
      if (name == "--version")
        options.version = true;
      else if (name == "--aspect")
        options.aspect = true;
      else
        options.help = true;
      continue;
    }
    const auto output = std::find_if(outputs.begin(), outputs.end(),
                                     [&](auto& candidate) { return name == candidate.option; });
    // Tested before a value is fetched, so that a mistyped option at the end of the line is
    // reported as unknown and not as missing its value.
    if (name != "--key" && name != "--until" && name != "--scale" && output == outputs.end())
      return UsageError{"unknown argument '" + args[i] + "' (try --help)"};
    if (!value) {
      if (i + 1 == args.size()) return UsageError{name + ": missing value"};
      // The next argument is taken whatever it looks like, even if it starts with "--"; advancing
      // i keeps the loop from reading it again as an option.
      value = args[++i];
    }
    if (name == "--key") {
      const auto colon = value->find(':');
      // The first colon divides moment from key, so "#3::" presses ':' at poll 3. Without a colon
      // `when` stays empty and the return below comes before colon + 1 is used.
      auto when = colon == value->npos ? std::nullopt : parseRunMoment(value->substr(0, colon));
      if (!when) return UsageError{"--key: bad moment in '" + *value + "' (want #N or 2.5s)"};
      auto key = parseKeyName(value->substr(colon + 1));
      if (!key) return UsageError{"--key: unknown key in '" + *value + "'"};
      options.keys.push_back({*when, *key});
    } else if (name == "--until") {
      auto when = parseRunMoment(*value);
      if (!when) return UsageError{"--until: bad moment '" + *value + "' (want #N or 2.5s)"};
      options.stop = *when;
    } else if (name == "--scale") {
      options.scale = parseScale(*value);
      if (!options.scale)
        return UsageError{"--scale: '" + *value + "' is not a whole number from 1 to 8"};
    } else {
      if (Status usable = checkOutputPath(*output, *value); !usable)
        return UsageError{usable.error()};
      options.outputs[std::size_t(output->id)] = *value;
    }
  }
  // Paths can be compared only once all options are read. The frame check after it rounds up,
  // because a stop one tick past a whole number of frame periods needs one more frame.
  if (Status distinct = checkDistinctPaths(options); !distinct) return UsageError{distinct.error()};
  // Five digits number the frames; a run known to need more is refused now.
  if (options.output(OutputId::Frames) && options.stop.kind == RunMoment::Kind::Time &&
      (options.stop.value + kVideoFrameTicks - 1) / kVideoFrameTicks > kMostFrameFiles)
    return UsageError{"--frames: a run that long makes more than " +
                      withThousands(kMostFrameFiles) + " frames"};
  // A stop given as a key poll gets here without a frame check, since the time it falls at is not
  // known before the run.
  return options;
}

}  // namespace

std::variant<RecordOptions, UsageError> parseRecordOptions(const std::vector<std::string>& args) {
  auto parsed = parseUnquoted(args);
  // Messages quote the user's arguments as typed; passing them through printable at this one exit
  // covers every error return of parseUnquoted.
  if (auto* usage = std::get_if<UsageError>(&parsed)) usage->message = printable(usage->message);
  return parsed;
}

}  // namespace ornament
