#include "apps/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "display/PrintableText.h"

namespace ornament {

std::string versionLine(std::string_view program) {
  return std::string(program) + " " + ORNAMENT_VERSION;
}

bool asksForVersion(const std::vector<std::string>& args) {
  return args.size() == 1 && args[0] == "--version";
}

std::optional<int> parseWholeNumber(std::string_view text, int least, int most) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  if (number < least || number > most) return {};
  return number;
}

std::optional<int> parseCommandLine(std::string_view program, std::string_view usage,
                                    const std::vector<CommandLineOption>& options,
                                    const std::vector<std::string>& args, std::FILE* out,
                                    std::FILE* err) {
  const auto refuse = [&](const std::string& why) {
    std::fprintf(err, "%.*s: %s\n", int(program.size()), program.data(), printable(why).c_str());
    return 2;
  };
  // The help or the version written whole, or one line why not (a full
  // device, a closed pipe) and status 1.
  const auto answered = [&] {
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    const std::string why = errno ? std::strerror(errno) : "write failed";
    std::fprintf(err, "%.*s: standard output: %s\n", int(program.size()), program.data(),
                 why.c_str());
    return 1;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> value;
    if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (!value && (name == "--help" || name == "-h")) {
      std::fwrite(usage.data(), 1, usage.size(), out);
      return answered();
    }
    if (!value && name == "--version") {
      std::fprintf(out, "%s\n", versionLine(program).c_str());
      return answered();
    }
    const CommandLineOption* option = nullptr;
    for (const CommandLineOption& candidate : options)
      if (candidate.name == name) option = &candidate;
    if (!option) return refuse("unknown argument '" + args[i] + "' (try --help)");
    if (option->takesValue && !value) {
      if (i + 1 == args.size()) return refuse(std::string(name) + ": missing value");
      value = args[++i];
    }
    if (!option->takesValue && value) return refuse(std::string(name) + " takes no value");
    if (auto problem = option->take(value.value_or(""))) return refuse(*problem);
  }
  return std::nullopt;
}

}  // namespace ornament
