/*
 * Turns the recorder's arguments into a RecordOptions. Each option function builds one table entry
 * whose callback parses a value and writes it through a reference to the caller's options, so that
 * object must outlive the CommandLine made by recordCommandLine. Moments for --key, --until and
 * --from share parseRunMoment, which reads a poll number or an exact count of ticks. Rules that
 * involve several options wait for checkTogether, which readCommandLine runs once all the
 * arguments are taken.
 */
#include "apps/RecordCommandLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/Unsigned128.h"
#include "record/FrameFiles.h"
#include "record/OutputPaths.h"

namespace ornament {

namespace {

// A virtual time far beyond any run anyone would wait for, and well inside Ticks.
constexpr std::uint64_t kMaxSeconds = 1000000000;

// The nearest tick to whole.fraction seconds, halves rounded up, reckoned
// in integers, so that a moment is the same number of ticks on every machine
// whatever its long double; fraction digits beyond the 30th are not read.
std::optional<Ticks> ticksOf(std::string_view whole, std::string_view fraction) {
  using Wide = Unsigned128;
  // Both views must hold digits only, which parseSeconds has checked. Testing the limit after each
  // digit stops a long number before it could overflow, while leading zeros do no harm.
  Wide seconds = 0;
  for (char digit : whole) {
    seconds = seconds * 10 + std::uint64_t(digit - '0');
    if (seconds > kMaxSeconds) return std::nullopt;
  }
  // The limit itself is allowed, but nothing above it: "1000000000.0s" passes and "1000000000.5s"
  // does not.
  if (seconds == kMaxSeconds && fraction.find_first_not_of('0') != fraction.npos)
    return std::nullopt;
  constexpr std::size_t kFractionDigits = 30;
  // Short fractions are padded with zeros to 30 digits, so ".5" becomes 5 * 10^29 over 10^30. As
  // 10^30 is below 2^100, the product with kTicksPerSecond fits in 128 bits for any rate up to
  // 2^28; reading more digits would use up that room.
  Wide parts = 0, perSecond = 1;  // the fraction is parts / perSecond
  for (std::size_t i = 0; i < kFractionDigits; ++i, perSecond *= 10)
    parts = parts * 10 + std::uint64_t(i < fraction.size() ? fraction[i] - '0' : 0);
  const Wide fractionTicks = parts * std::uint64_t{kTicksPerSecond};
  const Division128 inTicks = divide(fractionTicks, perSecond);
  // Twice the remainder is compared, so no half of perSecond is needed. A fraction that rounds up
  // to a full second carries into the seconds through the sum below.
  const bool halfOrMore = (inTicks.remainder << 1) >= perSecond;
  return static_cast<Ticks>(
      (seconds * std::uint64_t{kTicksPerSecond} + inTicks.quotient + halfOrMore).low());
}

std::optional<Ticks> parseSeconds(std::string_view text) {
  // At least one character must stand before the 's', so a bare "s" is refused.
  if (text.size() < 2 || text.back() != 's') return std::nullopt;
  text.remove_suffix(1);
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == text.npos ? "" : text.substr(dot + 1);
  const auto digitsOnly = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == s.npos;
  };
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // "2s", "2.5s" and ".5s" pass; "2.s" fails for its empty fraction, and "1.2.3s" because its
  // fraction "2.3" holds a dot. Signs and exponents fail as non-digits.
  if (!digitsOnly(whole) || !digitsOnly(fraction) || (dot != text.npos && fraction.empty()))
    return std::nullopt;
  return ticksOf(whole, fraction);
}

}  // namespace

std::optional<RunMoment> parseRunMoment(std::string_view text) {
  // A leading '#' settles the form: "#0" or "#2.5s" is refused and not tried as a time.
  if (!text.empty() && text.front() == '#') {
    if (auto n = parseWholeNumber<std::int64_t>(text.substr(1), 1, INT64_MAX))
      return RunMoment::poll(*n);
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
  // The range takes in the space and leaves out DEL. A byte of a non-ASCII character fails it
  // whether char is signed or not.
  if (text.size() == 1 && text[0] >= 0x20 && text[0] < 0x7F) return characterKey(text[0]);
  return std::nullopt;
}

namespace {

constexpr const char* kAbout =
    "Runs ornament once without a screen, on a virtual clock, as fast as the machine allows,\n"
    "and writes what the screen showed. Any outputs may be asked for in one run.\n";

constexpr const char* kEpilogue =
    "WHEN is #N, the N-th key poll of the run (from 1), or a virtual time such as 2.5s.\n"
    "A key at a time is typed as a person types it and acts where it can: Enter at the\n"
    "next poll for Enter, Esc and the arrows at the next poll for the speed. A key at #N\n"
    "is read by poll N, whatever that poll reads for.\n"
    "A presentFrame lasts 1/420 s and a countdown step of the playback pause 1/690 s.\n"
    "Every file is written whole or not at all; an existing device or named pipe is written\n"
    "into, not replaced.\n";

CommandLineOption keyOption(RecordOptions& options) {
  return {"--key", "WHEN:KEY",
          "press KEY at WHEN (repeatable). KEY: enter, esc, left, right, up, down,\n"
          "or one printable character. Keys for the same poll queue in order given.",
          [&options](std::string_view value) -> Status {
            // The first colon separates, since no valid moment contains one; the key may then be a
            // colon itself, as in "#3::".
            const auto colon = value.find(':');
            const auto when =
                colon == value.npos ? std::nullopt : parseRunMoment(value.substr(0, colon));
            if (!when)
              return Failure{"--key: bad moment in '" + std::string(value) + "' (want #N or 2.5s)"};
            // A missing colon has already been refused through the empty `when`; otherwise colon +
            // 1 would wrap to 0 and the whole value would be read as the key.
            const auto key = parseKeyName(value.substr(colon + 1));
            if (!key) return Failure{"--key: unknown key in '" + std::string(value) + "'"};
            options.keys.push_back({*when, *key});
            return {};
          },
          true};
}

CommandLineOption untilOption(RecordOptions& options) {
  // The default named in this text is not derived from options.stop, so a change of the default
  // must be made here too.
  return {"--until", "WHEN",
          "switch the machine off at WHEN: nothing at or after it happens.\n"
          "Default 40.5s: the whole drawing (40.26 s) and one playback cycle.",
          [&options](std::string_view value) -> Status {
            const auto when = parseRunMoment(value);
            if (!when)
              return Failure{"--until: bad moment '" + std::string(value) + "' (want #N or 2.5s)"};
            options.stop = *when;
            return {};
          }};
}

CommandLineOption fromOption(RecordOptions& options) {
  return {"--from", "WHEN",
          "start --video, --gif-run and --frames at WHEN, a time such as 20s, on\n"
          "the picture of that moment; the run, its keys and trace are unchanged",
          [&options](std::string_view value) -> Status {
            const auto when = parseRunMoment(value);
            // Only the number is stored, without its kind, and checkTogether compares it as ticks
            // with the stop; "#20" would otherwise pass for 20 ticks.
            if (!when || when->kind != RunMoment::Kind::Time)
              return Failure{"--from: bad moment '" + std::string(value) +
                             "' (want a time such as 20s)"};
            options.from = when->value;
            return {};
          }};
}

CommandLineOption outputOption(const OutputDescription& output, RecordOptions& options) {
  // The callback keeps a reference to `output`, so the description must live as long as the option
  // does.
  return {output.option, valueName(output.path), std::string(output.help),
          [&output, &options](std::string_view value) -> Status {
            const std::string path(value);
            ORNAMENT_TRY(checkOutputPath(output, path));
            // The id doubles as the index into options.outputs, and the path is stored only once
            // its check has passed.
            options.outputs[std::size_t(output.id)] = path;
            return {};
          }};
}

CommandLineOption scaleOption(RecordOptions& options) {
  const std::string largest = std::to_string(kLargestImageScale);
  // `largest` is copied into the callback because it is a local that is gone when the option is
  // taken; `options` is the caller's and is held by reference.
  return {"--scale", "N",
          "enlarge every image by N, 1 to " + largest + ", with sharp pixels (default " +
              std::to_string(kImageScale) + "; the\nvideo " + std::to_string(kVideoScale) +
              ", in square pixels " + std::to_string(kSquarePixelVideoScale) + ", 9:16 " +
              std::to_string(kTallVideoScale) + ")",
          [&options, largest](std::string_view value) -> Status {
            options.scale = parseWholeNumber(value, 1, kLargestImageScale);
            if (!options.scale)
              return Failure{"--scale: '" + std::string(value) +
                             "' is not a whole number from 1 to " + largest};
            return {};
          }};
}

CommandLineOption frameOption(RecordOptions& options) {
  return {"--frame", "SHAPE",
          "frame --video, --loop-video and --frames in SHAPE: 4:3, 16:9, 1:1 or\n"
          "9:16, the picture whole and centred on black (16:9: 1280 x 720)",
          [&options](std::string_view value) -> Status {
            options.frame = parseFrameShape(value);
            if (!options.frame)
              return Failure{"--frame: '" + std::string(value) + "' is not 4:3, 16:9, 1:1 or 9:16"};
            return {};
          }};
}

CommandLineOption aspectOption(RecordOptions& options) {
  // The empty value name makes this a flag, so readArguments refuses "--aspect=1". In the example
  // N is 5: 320 columns of 5 make 1600, and 200 rows of 6 make 1200.
  return {"--aspect", "",
          "make the GIFs, the still and the frames 4:3 as the screen looked: each\n"
          "pixel N wide and 6N/5 tall (--scale 5 --aspect: 1600 x 1200)",
          [&options](std::string_view) -> Status {
            options.aspect = true;
            return {};
          }};
}

// What only the whole command line shows.
Status checkTogether(const RecordOptions& options) {
  // Paths can be compared only here, since each was taken before the later ones were known.
  ORNAMENT_TRY(checkDistinctPaths(options));
  // A run switched off at its very start shows no frame: a video, a run GIF
  // or frames without one would be a file that plays nothing.
  if (options.stop.kind == RunMoment::Kind::Time && options.stop.value == 0)
    for (OutputId id : {OutputId::GifRun, OutputId::Video, OutputId::Frames})
      if (options.output(id))
        return Failure{"--until: a run that ends at 0 s gives " + std::string(describe(id).option) +
                       " no frame"};
  const auto any = [&](std::initializer_list<OutputId> ids) {
    return std::any_of(ids.begin(), ids.end(),
                       [&](OutputId id) { return bool(options.output(id)); });
  };
  // An option that would have no effect is refused rather than ignored, so a forgotten output
  // shows before the run.
  if (options.from && !any({OutputId::Video, OutputId::GifRun, OutputId::Frames}))
    return Failure{"--from: applies to --video, --gif-run and --frames; none is asked for"};
  // Only a stop given as a time can be compared with --from; a poll number says nothing here about
  // the tick it falls on. Equal moments are refused too, as nothing would be left to record.
  if (options.from && options.stop.kind == RunMoment::Kind::Time &&
      *options.from >= options.stop.value)
    return Failure{"--from: at or after the end of the run (--until)"};
  // Not the same outputs as for --from: the loop video counts here and the run GIF does not.
  if (options.frame && !any({OutputId::Video, OutputId::LoopVideo, OutputId::Frames}))
    return Failure{"--frame: applies to --video, --loop-video and --frames; none is asked for"};
  // Five digits number the frames; a run known to need more is refused now.
  if (options.output(OutputId::Frames) && options.stop.kind == RunMoment::Kind::Time &&
      (options.stop.value + kVideoFrameTicks - 1) / kVideoFrameTicks > kMostFrameFiles)
    return Failure{"--frames: a run that long makes more than " + withThousands(kMostFrameFiles) +
                   " frames"};
  return {};
}

}  // namespace

CommandLine recordCommandLine(RecordOptions& options) {
  CommandLine commandLine{
      "ornament-record", kAbout, {}, kEpilogue, [&options] { return checkTogether(options); }};
  // The order of the table is the order of the synopsis and of the help, so a new option's place
  // here decides where it is shown.
  commandLine.options = {keyOption(options), untilOption(options)};
  for (const OutputDescription& output : outputTable())
    commandLine.options.push_back(outputOption(output, options));
  commandLine.options.push_back(scaleOption(options));
  commandLine.options.push_back(aspectOption(options));
  commandLine.options.push_back(frameOption(options));
  commandLine.options.push_back(fromOption(options));
  return commandLine;
}

Result<RecordOptions> parseRecordOptions(const std::vector<std::string>& args) {
  RecordOptions options;
  // The request is dropped, so a line with --help still yields the options read. A refusal has
  // already been made printable by readCommandLine.
  ORNAMENT_TRY(readCommandLine(recordCommandLine(options), args));
  return options;
}

}  // namespace ornament
