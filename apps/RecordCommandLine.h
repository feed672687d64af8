#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/CommandLine.h"
#include "record/RecordOptions.h"
#include "base/Result.h"

namespace ornament {

// The recorder's command line, taking what the arguments ask for into
// `options`. Every value is checked as it is taken, and every output's path
// as far as the file system can tell before the run, so that a bad argument
// stops the recorder before any output is written.
CommandLine recordCommandLine(RecordOptions& options);

// The options a run would use, or the refusal of the arguments (without the
// program name). --help and --version change nothing here.
Result<RecordOptions> parseRecordOptions(const std::vector<std::string>& args);

// "#N" or a time in seconds such as "2.5s".
std::optional<RunMoment> parseRunMoment(std::string_view text);
// enter, esc, left, right, up, down, or one printable ASCII character.
std::optional<KeyCode> parseKeyName(std::string_view text);

}  // namespace ornament
