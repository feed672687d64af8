#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornament {

// One option a program takes beside --help and --version.
struct CommandLineOption {
  std::string_view name;  // "--scale"
  bool takesValue = false;
  // Takes the option (with its value, if it takes one); returns what is
  // wrong with the value, if anything.
  std::function<std::optional<std::string>(std::string_view value)> take;
};

// The start-up every program shares: answers --help (the usage on `out`) and
// --version, and refuses an unknown or malformed argument with one line on
// `err`. Returns the exit status when the program is to stop here (0 after
// help or version, 2 after a bad argument), or nothing when it is to run.
// Nothing else is touched, so a bad argument stops the program before any
// window or terminal mode is.
std::optional<int> parseCommandLine(std::string_view program, std::string_view usage,
                                    const std::vector<CommandLineOption>& options,
                                    const std::vector<std::string>& args, std::FILE* out,
                                    std::FILE* err);

// "NAME VERSION", the line --version prints.
std::string versionLine(std::string_view program);

// Whether the arguments ask for the version alone, as `PROGRAM --version`.
bool asksForVersion(const std::vector<std::string>& args);

// A whole number from `least` to `most`, as an option's value.
std::optional<int> parseWholeNumber(std::string_view text, int least, int most);

}  // namespace ornament
