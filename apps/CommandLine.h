#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "base/WholeNumber.h"

namespace ornament {

// One option a program takes beside --help and --version.
struct CommandLineOption {
  std::string_view name;       // "--scale"
  std::string_view valueName;  // "N" as the help writes it; empty for an option without one
  // Its lines of --help, '\n' between them.
  std::string help;
  // Takes the option (with its value, if it takes one); fails with what is
  // wrong with the value, in one line that names the option.
  std::function<Status(std::string_view value)> take;
  // Whether it may be given more than once; any other given twice would
  // silently undo the first, and is refused.
  bool repeatable = false;
};

// A program's command line, from which both the parsing and --help come.
struct CommandLine {
  std::string_view program;  // "ornament"
  std::string_view about;    // the paragraph between the synopsis and the options
  std::vector<CommandLineOption> options;
  std::string_view epilogue;  // the paragraph after the options
  // Once every argument is taken: what is wrong with them together, if
  // anything. Checked before --help or --version is answered, as every
  // argument is.
  std::function<Status()> check = {};
  // The synopsis, "usage: ...\n", where the options' list does not say it
  // (a program with more than one form); empty to make it from the options.
  std::string_view synopsis = {};
  // Where the options' help starts; 0 for two columns after the widest.
  std::size_t helpColumn = 0;
};

enum class CommandLineRequest { Run, Help, Version };

// The rule of every program: each argument is taken in order and the first
// bad one refuses the whole line, even beside --help or --version; then
// --help is answered, else --version, else the program runs. A refusal is
// one line, naming the argument, safe to print.
Result<CommandLineRequest> readCommandLine(const CommandLine& commandLine,
                                           const std::vector<std::string>& args);

// The start-up every program shares: reads the command line, answers --help
// (the usage on `out`) and --version, and refuses a bad argument with one
// line on `err`. Returns the exit status when the program is to stop here (0
// after help or version, 1 when they cannot be written, 2 after a bad
// argument), or nothing when it is to run. Nothing else is touched, so a bad
// argument stops the program before any window or terminal mode is.
std::optional<int> parseCommandLine(const CommandLine& commandLine,
                                    const std::vector<std::string>& args, std::FILE* out,
                                    std::FILE* err);

// What --help prints: the synopsis, the about, every option with its help
// (--help and --version last), and the epilogue.
std::string usage(const CommandLine& commandLine);

// "NAME VERSION", the line --version prints.
std::string versionLine(std::string_view program);

}  // namespace ornament
