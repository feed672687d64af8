#include "record/RecordOptions.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "record/FrameFiles.h"

namespace ornament {

const char* const kRecordUsage =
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
    "                  Default 40.5s: the whole drawing (40.26 s) and one playback cycle.\n"
    "  --trace FILE    write one line per display event to FILE ('-' for standard output)\n"
    "  --pages DIR     when the run ends, write DIR/page0.png ... DIR/page7.png\n"
    "  --gif FILE      the playback cycle as a GIF that loops forever: pages 1 to 6, each for\n"
    "                  the pause in force when the run ended\n"
    "  --still FILE    the finished ornament as a PNG: every dot of pages 1 to 6\n"
    "  --gif-run FILE  the whole run as a GIF that plays once: the drawing sampled every 13th\n"
    "                  frame (about 32 a second), then each playback page for its pause\n"
    "  --video FILE    the whole run as an H.264 MP4 at 60 frames a second, 4:3, 960 x 720\n"
    "                  unless --scale says otherwise\n"
    "  --frames DIR    the video's frames as PNGs DIR/00000.png, DIR/00001.png, ... (the\n"
    "                  pattern %05d.png), frame k the screen at k/60 s; DIR must be new or empty\n"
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

const char* const kRecordVersion = "ornament-record " ORNAMENT_VERSION "\n";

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

namespace fs = std::filesystem;

// A name the file system would refuse only when the file is made, after the
// run: a part of the path longer than its folder takes, or the whole path
// longer than the system takes.
std::optional<UsageError> checkNameLengths(const std::string& option, const std::string& path) {
  if (path.size() >= PATH_MAX) return UsageError{option + ": path too long"};
  fs::path folder = fs::path(path).is_absolute() ? fs::path("/") : fs::path(".");
  for (const fs::path& part : fs::path(path).relative_path()) {
    std::error_code error;
    // The nearest existing folder says how long a name may be.
    const fs::path existing = fs::is_directory(folder, error) ? folder : fs::path(".");
    const long most = pathconf(existing.c_str(), _PC_NAME_MAX);
    if (part.native().size() > std::size_t(most > 0 ? most : NAME_MAX))
      return UsageError{option + ": name too long: '" + part.string() + "'"};
    if (fs::is_directory(folder / part, error)) folder /= part;
  }
  return std::nullopt;
}

std::optional<UsageError> checkOutputFile(const std::string& option, const std::string& path) {
  std::error_code error;
  if (path.empty()) return UsageError{option + ": empty file name"};
  if (auto tooLong = checkNameLengths(option, path)) return tooLong;
  const fs::path file(path);
  if (!file.has_filename() || file.filename() == "." || file.filename() == "..")
    return UsageError{option + ": '" + path + "' names a directory"};
  if (fs::is_directory(file, error)) return UsageError{option + ": '" + path + "' is a directory"};
  const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(parent, error))
    return UsageError{option + ": no such directory '" + parent.string() + "'"};
  // An existing device or pipe is written into; anything else is made beside.
  const bool special = fs::exists(file, error) && !fs::is_regular_file(file, error);
  const fs::path written = special ? file : parent;
  if (access(written.c_str(), W_OK) != 0)
    return UsageError{option + ": cannot write to '" + written.string() +
                      "': " + std::strerror(errno)};
  return std::nullopt;
}

std::optional<UsageError> checkOutputDir(const std::string& option, const std::string& path,
                                         bool mustBeEmpty) {
  std::error_code error;
  if (path.empty()) return UsageError{option + ": empty directory name"};
  if (auto tooLong = checkNameLengths(option, path)) return tooLong;
  if (fs::exists(path, error)) {
    if (!fs::is_directory(path, error))
      return UsageError{option + ": '" + path + "' is not a directory"};
    if (mustBeEmpty && !fs::is_empty(path, error))
      return UsageError{option + ": '" + path + "' is not empty"};
    if (access(path.c_str(), W_OK) != 0)
      return UsageError{option + ": cannot write to '" + path + "': " + std::strerror(errno)};
  }
  // The files are made in a folder beside it first; missing folders on the
  // way are made, in the nearest one that exists.
  fs::path parent = fs::path(path).lexically_normal().parent_path();
  if (parent.empty()) parent = ".";
  while (!fs::exists(parent, error) && parent.has_parent_path() && parent != parent.parent_path())
    parent = parent.parent_path();
  if (!fs::exists(parent, error)) parent = ".";
  if (!fs::is_directory(parent, error))
    return UsageError{option + ": '" + parent.string() + "' is not a directory"};
  if (access(parent.c_str(), W_OK) != 0)
    return UsageError{option + ": cannot write to '" + parent.string() +
                      "': " + std::strerror(errno)};
  return std::nullopt;
}

std::optional<int> parseScale(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kLargestScale) return std::nullopt;
  return value;
}

// Two outputs aimed at one file would overwrite each other.
std::optional<UsageError> checkDistinct(const RecordOptions& options) {
  const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
      {"--trace", &options.tracePath},    {"--pages", &options.pagesDir},
      {"--gif", &options.gifPath},        {"--still", &options.stillPath},
      {"--gif-run", &options.gifRunPath}, {"--video", &options.videoPath},
      {"--frames", &options.framesDir}};
  std::vector<std::pair<const char*, fs::path>> seen;
  for (const auto& [option, path] : outputs) {
    if (!*path || **path == "-") continue;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(**path, error), error);
    for (const auto& [other, otherPath] : seen)
      if (otherPath == resolved)
        return UsageError{std::string(other) + " and " + option + " both write '" + **path + "'"};
    seen.emplace_back(option, resolved);
  }
  return std::nullopt;
}

}  // namespace

namespace {

std::variant<RecordOptions, UsageError> parseUnquoted(const std::vector<std::string>& args) {
  RecordOptions options;
  std::vector<std::string> given;  // the options seen, to refuse a second of one
  const std::pair<const char*, std::optional<std::string> RecordOptions::*> files[] = {
      {"--trace", &RecordOptions::tracePath},
      {"--gif", &RecordOptions::gifPath},
      {"--still", &RecordOptions::stillPath},
      {"--gif-run", &RecordOptions::gifRunPath},
      {"--video", &RecordOptions::videoPath}};
  const std::pair<const char*, std::optional<std::string> RecordOptions::*> dirs[] = {
      {"--pages", &RecordOptions::pagesDir}, {"--frames", &RecordOptions::framesDir}};
  const auto named = [](auto& table, const std::string& name) {
    return std::find_if(std::begin(table), std::end(table),
                        [&](auto& entry) { return name == entry.first; });
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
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
    if ((name == "--help" || name == "-h" || name == "--version" || name == "--aspect") && !value) {
      if (name == "--version")
        options.version = true;
      else if (name == "--aspect")
        options.aspect = true;
      else
        options.help = true;
      continue;
    }
    const auto file = named(files, name);
    const auto dir = named(dirs, name);
    if (name != "--key" && name != "--until" && name != "--scale" && file == std::end(files) &&
        dir == std::end(dirs))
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
    } else if (name == "--scale") {
      options.scale = parseScale(*value);
      if (!options.scale)
        return UsageError{"--scale: '" + *value + "' is not a whole number from 1 to 8"};
    } else if (file != std::end(files)) {
      if (!(name == "--trace" && *value == "-"))
        if (auto error = checkOutputFile(name, *value)) return *error;
      options.*(file->second) = *value;
    } else {
      if (auto error = checkOutputDir(name, *value, name == "--frames")) return *error;
      options.*(dir->second) = *value;
    }
  }
  if (auto error = checkDistinct(options)) return *error;
  // Five digits number the frames; a run known to need more is refused now.
  if (options.framesDir && options.stop.kind == RunMoment::Kind::Time &&
      (options.stop.value + kVideoFrameTicks - 1) / kVideoFrameTicks > kMostFrameFiles)
    return UsageError{"--frames: a run that long makes more than 100,000 frames"};
  return options;
}

}  // namespace

std::variant<RecordOptions, UsageError> parseRecordOptions(const std::vector<std::string>& args) {
  auto parsed = parseUnquoted(args);
  if (auto* usage = std::get_if<UsageError>(&parsed)) usage->message = printable(usage->message);
  return parsed;
}

}  // namespace ornament
