#include "record/OutputPaths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "record/RecordOptions.h"

namespace ornament {

namespace {

namespace fs = std::filesystem;

// A name the file system would refuse only when the file is made, after the
// run: a part of the path longer than its folder takes, or the whole path
// longer than the system takes.
Status checkNameLengths(const std::string& option, const std::string& path) {
  if (path.size() >= PATH_MAX) return Failure{option + ": path too long"};
  fs::path folder = fs::path(path).is_absolute() ? fs::path("/") : fs::path(".");
  for (const fs::path& part : fs::path(path).relative_path()) {
    std::error_code error;
    // The nearest existing folder says how long a name may be.
    const fs::path existing = fs::is_directory(folder, error) ? folder : fs::path(".");
    const long most = pathconf(existing.c_str(), _PC_NAME_MAX);
    if (part.native().size() > std::size_t(most > 0 ? most : NAME_MAX))
      return Failure{option + ": name too long: '" + part.string() + "'"};
    if (fs::is_directory(folder / part, error)) folder /= part;
  }
  return {};
}

Failure cannotWrite(const std::string& option, const fs::path& where, int error) {
  return Failure{option + ": cannot write to '" + where.string() + "': " + std::strerror(error)};
}

Status checkOutputFile(const std::string& option, const std::string& path) {
  std::error_code error;
  if (path.empty()) return Failure{option + ": empty file name"};
  if (Status lengths = checkNameLengths(option, path); !lengths) return lengths;
  const fs::path file(path);
  if (!file.has_filename() || file.filename() == "." || file.filename() == "..")
    return Failure{option + ": '" + path + "' names a directory"};
  if (fs::is_directory(file, error)) return Failure{option + ": '" + path + "' is a directory"};
  const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(parent, error))
    return Failure{option + ": no such directory '" + parent.string() + "'"};
  // An existing device or pipe is written into; anything else is made beside.
  const bool special = fs::exists(file, error) && !fs::is_regular_file(file, error);
  const fs::path written = special ? file : parent;
  if (access(written.c_str(), W_OK) != 0) return cannotWrite(option, written, errno);
  // A file the user may not write is not replaced either, as cp would not
  // (root may).
  if (!special && fs::exists(file, error) && access(file.c_str(), W_OK) != 0 && errno == EACCES)
    return cannotWrite(option, file, errno);
  return {};
}

Status checkOutputDir(const std::string& option, const std::string& path, bool mustBeEmpty) {
  std::error_code error;
  if (path.empty()) return Failure{option + ": empty directory name"};
  if (Status lengths = checkNameLengths(option, path); !lengths) return lengths;
  if (fs::exists(path, error)) {
    if (!fs::is_directory(path, error))
      return Failure{option + ": '" + path + "' is not a directory"};
    if (mustBeEmpty && !fs::is_empty(path, error))
      return Failure{option + ": '" + path + "' is not empty"};
    if (access(path.c_str(), W_OK) != 0) return cannotWrite(option, path, errno);
    return {};  // the files are made in a folder inside it first
  }
  // The files are made in a folder beside it first; missing folders on the
  // way are made, in the nearest one that exists.
  fs::path parent = fs::path(path).lexically_normal().parent_path();
  if (parent.empty()) parent = ".";
  while (!fs::exists(parent, error) && parent.has_parent_path() && parent != parent.parent_path())
    parent = parent.parent_path();
  if (!fs::exists(parent, error)) parent = ".";
  if (!fs::is_directory(parent, error))
    return Failure{option + ": '" + parent.string() + "' is not a directory"};
  if (access(parent.c_str(), W_OK) != 0) return cannotWrite(option, parent, errno);
  return {};
}

}  // namespace

Status checkOutputPath(const OutputDescription& output, const std::string& path) {
  const std::string option(output.option);
  if (output.takesStandardOutput && path == kStandardOutput) return {};
  if (output.path == OutputPath::File) return checkOutputFile(option, path);
  return checkOutputDir(option, path, output.path == OutputPath::EmptyFolder);
}

Status checkDistinctPaths(const RecordOptions& options) {
  std::vector<std::pair<std::string_view, fs::path>> seen;
  for (const OutputDescription& output : outputTable()) {
    const auto& path = options.output(output.id);
    if (!path || (output.takesStandardOutput && *path == kStandardOutput)) continue;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(*path, error), error);
    for (const auto& [other, otherPath] : seen)
      if (otherPath == resolved)
        return Failure{std::string(other) + " and " + std::string(output.option) + " both write '" +
                       *path + "'"};
    seen.emplace_back(output.option, resolved);
  }
  return {};
}

}  // namespace ornament
