#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "display/HeadlessBackend.h"
#include "display/PrintableText.h"
#include "record/ImageScale.h"
#include "record/OutputTable.h"

namespace ornament {

// The default stop: the whole drawing (16,911 presentFrames of 1/420 s, 40.26 s)
// and one full playback cycle at the default speed (six pages of 1/30 s).
inline constexpr Ticks kDefaultStopTicks = kTicksPerSecond * 405 / 10;  // 40.5 s

struct RecordOptions {
  std::vector<ScheduledKey> keys;
  RunMoment stop = RunMoment::time(kDefaultStopTicks);
  // The path of each output asked for, by OutputId.
  std::array<std::optional<std::string>, kOutputCount> outputs;
  std::optional<int> scale;  // 1 to 8
  bool aspect = false;
  bool help = false;
  bool version = false;

  // The enlargement of the GIFs, the still and the frames.
  ImageScale imageScale() const { return {scale.value_or(1), aspect}; }
  // The video's: three times by default (960 x 720), always 4:3.
  int videoScale() const { return scale.value_or(3); }
  const std::optional<std::string>& output(OutputId id) const { return outputs[std::size_t(id)]; }
};

inline constexpr int kLargestScale = 8;

struct UsageError {
  std::string message;  // one line, naming the argument, safe to print
};

// Parses the command line (without the program name). Checks everything a
// run would trip over later, so that a bad argument stops it before any
// output is written.
std::variant<RecordOptions, UsageError> parseRecordOptions(const std::vector<std::string>& args);

// "#N" or a time in seconds such as "2.5s".
std::optional<RunMoment> parseRunMoment(std::string_view text);
// enter, esc, left, right, up, down, or one printable ASCII character.
std::optional<KeyCode> parseKeyName(std::string_view text);

std::string recordUsage();
extern const char* const kRecordVersion;

}  // namespace ornament
