#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace ornament {

class CommitGroup;
class Output;
struct RecordOptions;

// Every output the recorder can make, in the order of its help. Adding one
// takes its name here and in kOutputCount, its row and maker in
// OutputTable.cpp, and its own source file (in record/CMakeLists.txt); the
// command line, --help, the man page and the progress bar follow the row.
enum class OutputId { Trace, Pages, Gif, Webp, Still, GifRun, Video, LoopVideo, Frames };
inline constexpr std::size_t kOutputCount = 9;

// What an output's option names.
enum class OutputPath {
  File,         // written whole or into an existing device or pipe
  Folder,       // made, or filled where it exists
  EmptyFolder,  // made, or filled where it exists and is empty
};

// Starts an output at `path`; its file or folder, once finished, waits in the
// group to be put in place with the others.
using MakeOutput = Result<std::unique_ptr<Output>> (*)(const std::string& path,
                                                       const RecordOptions& options,
                                                       CommitGroup& group);

struct OutputDescription {
  OutputId id;
  std::string_view option;  // "--gif"
  OutputPath path;
  bool takesStandardOutput;  // "-" for standard output
  // Its lines of --help, as they follow the option and its value.
  std::string_view help;
  // How the progress bar names it while recording; empty for an output made
  // only when the run has ended, which takes no time worth naming.
  std::string_view progressName;
  // Null where this build cannot make it.
  MakeOutput make;
};

// The table, in OutputId order.
std::span<const OutputDescription> outputTable();
const OutputDescription& describe(OutputId id);

// "FILE" or "DIR", as the help writes the option's value.
std::string_view valueName(OutputPath path);

// The path that stands for standard output, where an output takes it.
inline constexpr std::string_view kStandardOutput = "-";

}  // namespace ornament
