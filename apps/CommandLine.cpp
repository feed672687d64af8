/*
 * Reads a program's arguments against a table of options and makes the help's option list from the
 * same table. parseCommandLine calls readCommandLine, which makes any refusal of readArguments fit
 * to print; there each argument is matched to its table entry and handed to that entry's take
 * callback, which stores the result in the caller's settings. The joint check comes after the last
 * argument, and help or version is answered after that. On a refusal, options taken earlier have
 * already changed those settings.
 */
#include "apps/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/PrintableText.h"

namespace ornament {

namespace {

// The synopsis wraps before this column.
constexpr std::size_t kSynopsisWidth = 90;

// Both are matched by name in readArguments before the table is searched, so their empty take is
// not called.
const CommandLineOption kHelp{"--help", "", "show this help", {}};
const CommandLineOption kVersion{"--version", "", "show the version", {}};

// "--scale N", as the help names the option.
std::string withValue(const CommandLineOption& option) {
  std::string named(option.name);
  if (!option.valueName.empty()) named.append(" ").append(option.valueName);
  return named;
}

std::string synopsis(const CommandLine& commandLine) {
  const std::string start = "usage: " + std::string(commandLine.program);
  // `line` holds just the current line, to measure it, while `text` collects them all.
  std::string text = start, line = start;
  for (const CommandLineOption& option : commandLine.options) {
    // Appended, not "[" + ...: GCC 12 warns falsely (-Wrestrict) on the
    // insertion at the front that operator+ does for a literal and a temporary.
    std::string item = "[";
    item.append(withValue(option)).append(option.repeatable ? "]..." : "]");
    // A continued line starts under the first option.
    if (line.size() + 1 + item.size() > kSynopsisWidth) {
      // The indent includes the separating space: "usage: ornament-record" is 22 characters, so
      // its next line starts with 23 spaces.
      line = std::string(start.size() + 1, ' ');
      text += "\n" + line;
    } else {
      text += " ";
      line += " ";
    }
    text += item;
    line += item;
  }
  return text + "\n";
}

// "  --scale N     open the window ...", the help's lines from one column; an
// option too wide for it is followed by two spaces.
std::string helpLines(const CommandLineOption& option, std::size_t column) {
  std::string lines = "  " + withValue(option);
  // With column 16, "  --scale N" is 11 characters and gets 5 spaces; "  --window-id ID" is 16
  // already and gets 2, so its help starts further right.
  lines.append(lines.size() + 2 <= column ? column - lines.size() : 2, ' ');
  // The <= lets an empty help still end its row with one newline. After the last line `end` is the
  // size, so `start` passes it and the loop stops.
  for (std::size_t start = 0; start <= option.help.size();) {
    const std::size_t end = std::min(option.help.find('\n', start), option.help.size());
    if (start > 0) lines.append(column, ' ');
    lines.append(option.help.substr(start, end - start)).append("\n");
    start = end + 1;
  }
  return lines;
}

std::string repeatableNames(const CommandLine& commandLine) {
  std::string names;
  for (const CommandLineOption& option : commandLine.options)
    if (option.repeatable) names += (names.empty() ? "" : " and ") + std::string(option.name);
  return names;
}

// Takes the arguments in order; a refusal's message is as made, with the
// user's text in it not yet made safe to print.
Result<CommandLineRequest> readArguments(const CommandLine& commandLine,
                                         const std::vector<std::string>& args) {
  bool help = false, version = false;
  std::vector<std::string_view> given;  // the options seen, to refuse a second of one
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> value;
    // Split at the first '=', so a value may hold more of them. "--scale=" gives a value that is
    // empty but present, so the next argument is not taken in its place.
    if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    // Just noted here, since a later argument may still refuse the line. "--help=x" has a value,
    // so it goes on to the table search instead.
    if (!value && (name == kHelp.name || name == "-h")) {
      help = true;
      continue;
    }
    if (!value && name == kVersion.name) {
      version = true;
      continue;
    }
    const auto option = std::find_if(commandLine.options.begin(), commandLine.options.end(),
                                     [&](const CommandLineOption& o) { return o.name == name; });
    if (option == commandLine.options.end())
      return Failure{"unknown argument '" + args[i] + "' (try --help)"};
    if (!option->repeatable) {
      if (std::find(given.begin(), given.end(), name) != given.end()) {
        const std::string repeatable = repeatableNames(commandLine);
        return Failure{std::string(name) + ": given twice" +
                       (repeatable.empty() ? "" : " (only " + repeatable + " may be repeated)")};
      }
      given.push_back(name);
    }
    const bool takesValue = !option->valueName.empty();
    if (takesValue && !value) {
      if (i + 1 == args.size()) return Failure{std::string(name) + ": missing value"};
      // The next argument is the value whatever it looks like: "--scale --help" hands "--help" to
      // the option. Advancing i keeps the loop from reading it again.
      value = args[++i];
    }
    if (!takesValue && value)
      return Failure{std::string(name) + " takes no value: '" + args[i] + "'"};
    ORNAMENT_TRY(option->take(value.value_or("")));
  }
  if (commandLine.check) ORNAMENT_TRY(commandLine.check());
  if (help) return CommandLineRequest::Help;
  if (version) return CommandLineRequest::Version;
  return CommandLineRequest::Run;
}

}  // namespace

std::string versionLine(std::string_view program) {
  return std::string(program) + " " + ORNAMENT_VERSION;
}

std::string usage(const CommandLine& commandLine) {
  std::size_t widest = std::max(kHelp.name.size(), kVersion.name.size());
  for (const CommandLineOption& option : commandLine.options)
    widest = std::max(widest, withValue(option).size());
  // Two spaces before the name and two after the widest: if that is "--version", 9 characters, the
  // help starts at 13.
  const std::size_t column = commandLine.helpColumn ? commandLine.helpColumn : 2 + widest + 2;
  std::string text =
      (commandLine.synopsis.empty() ? synopsis(commandLine) : std::string(commandLine.synopsis)) +
      "\n" + std::string(commandLine.about) + "\n";
  for (const CommandLineOption& option : commandLine.options) text += helpLines(option, column);
  text += helpLines(kHelp, column) + helpLines(kVersion, column);
  if (!commandLine.epilogue.empty()) text.append("\n").append(commandLine.epilogue);
  return text;
}

Result<CommandLineRequest> readCommandLine(const CommandLine& commandLine,
                                           const std::vector<std::string>& args) {
  auto read = readArguments(commandLine, args);
  // Escaping comes last, so the escapes it adds, such as \xNN, are not themselves cut by the
  // shortening.
  if (!read) return Failure{printable(shortened(read.error()))};
  return read;
}

std::optional<int> parseCommandLine(const CommandLine& commandLine,
                                    const std::vector<std::string>& args, std::FILE* out,
                                    std::FILE* err) {
  const std::string program(commandLine.program);
  const auto read = readCommandLine(commandLine, args);
  if (!read) {
    std::fprintf(err, "%s: %s\n", program.c_str(), read.error().c_str());
    return 2;
  }
  const CommandLineRequest request = *read;
  if (request == CommandLineRequest::Run) return std::nullopt;
  const std::string text =
      request == CommandLineRequest::Help ? usage(commandLine) : versionLine(program) + "\n";
  // Written whole, or one line why not (a full device, a closed pipe) and
  // status 1.
  errno = 0;
  // The count written is not needed: a failed write sets the stream's error flag, and the flush
  // brings out an error that buffering would otherwise hide.
  std::fwrite(text.data(), 1, text.size(), out);
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  // errno was cleared before the write, so an older error is not reported as the reason; if it is
  // still 0, a general phrase stands in.
  const std::string why = errno ? std::strerror(errno) : "write failed";
  std::fprintf(err, "%s: standard output: %s\n", program.c_str(), why.c_str());
  return 1;
}

}  // namespace ornament
