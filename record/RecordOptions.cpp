#include "record/RecordOptions.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace ornament {

const char* const kRecordUsage =
    "usage: ornament-record [--key WHEN:KEY]... [--until WHEN] [--trace FILE] [--pages DIR]\n"
    "\n"
    "Runs ornament once without a screen, on a virtual clock, as fast as the machine allows.\n"
    "\n"
    "  --key WHEN:KEY  press KEY at WHEN (repeatable). KEY: enter, esc, left, right, up, down,\n"
    "                  or one printable character. Keys for the same poll queue in order given.\n"
    "  --until WHEN    switch the machine off at WHEN: nothing at or after it happens.\n"
    "                  Default 40.5s: the whole drawing (40.26 s) and one playback cycle.\n"
    "  --trace FILE    write one line per display event to FILE ('-' for standard output)\n"
    "  --pages DIR     when the run ends, write DIR/page0.png ... DIR/page7.png\n"
    "  --help          show this help\n"
    "  --version       show the version\n"
    "\n"
    "WHEN is #N, the N-th key poll of the run (from 1), or a virtual time such as 2.5s.\n"
    "A presentFrame lasts 1/420 s and a countdown step of the playback pause 1/690 s.\n";

namespace {

// A virtual time far beyond any run anyone would wait for, and well inside Ticks.
constexpr long double kMaxSeconds = 1e9L;

std::optional<std::int64_t> parseCount(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
  if (!digitsOnly(whole) || !digitsOnly(fraction) || (dot != text.npos && fraction.empty()))
    return std::nullopt;
  const long double seconds = std::strtold(std::string(text).c_str(), nullptr);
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
  if (text.size() == 1 && text[0] >= 0x20 && text[0] < 0x7F) return characterKey(text[0]);
  return std::nullopt;
}

namespace {

std::optional<UsageError> checkOutputFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path file(path);
  if (fs::is_directory(file, error)) return UsageError{"--trace: '" + path + "' is a directory"};
  const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(parent, error))
    return UsageError{"--trace: no such directory '" + parent.string() + "'"};
  return std::nullopt;
}

std::optional<UsageError> checkPagesDir(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(path, error) && !fs::is_directory(path, error))
    return UsageError{"--pages: '" + path + "' is not a directory"};
  return std::nullopt;
}

}  // namespace

std::variant<RecordOptions, UsageError> parseRecordOptions(const std::vector<std::string>& args) {
  RecordOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name != "--key" && name != "--until" && name != "--trace" && name != "--pages")
      return UsageError{"unknown argument '" + args[i] + "' (try --help)"};
    if (!value) {
      if (i + 1 == args.size()) return UsageError{name + ": missing value"};
      value = args[++i];
    }
    if (name == "--key") {
      const auto colon = value->find(':');
      auto when = colon == value->npos ? std::nullopt : parseRunMoment(value->substr(0, colon));
      if (!when) return UsageError{"--key: bad moment in '" + *value + "' (want #N or 2.5s)"};
      auto key = parseKeyName(value->substr(colon + 1));
      if (!key) return UsageError{"--key: unknown key in '" + *value + "'"};
      options.keys.push_back({*when, *key});
    } else if (name == "--until") {
      auto when = parseRunMoment(*value);
      if (!when) return UsageError{"--until: bad moment '" + *value + "' (want #N or 2.5s)"};
      options.stop = *when;
    } else if (name == "--trace") {
      if (*value != "-")
        if (auto error = checkOutputFile(*value)) return *error;
      options.tracePath = *value;
    } else {
      if (value->empty()) return UsageError{"--pages: empty directory name"};
      if (auto error = checkPagesDir(*value)) return *error;
      options.pagesDir = *value;
    }
  }
  return options;
}

}  // namespace ornament
