#include "record/OutputPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "record/AtomicDirectory.h"
#include "record/Leftovers.h"
#include "record/PagesDirectory.h"
#include "record/Placement.h"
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

// Whether a file can really be made in `folder`: some folders let every
// check pass and still refuse any new file (/proc, /sys), so one is made
// there, and removed at once.
Status checkFilesCanBeMade(const std::string& option, const fs::path& folder) {
  std::string probe = (folder / ".ornament-record-XXXXXX").string();
  const int made = mkstemp(probe.data());
  if (made < 0) return cannotWrite(option, folder, errno);
  close(made);
  unlink(probe.c_str());
  return {};
}

Status checkOutputFile(const std::string& option, const std::string& path) {
  std::error_code error;
  if (path.empty()) return Failure{option + ": empty file name"};
  ORNAMENT_TRY(checkNameLengths(option, path));
  const fs::path file(path);
  if (!file.has_filename() || file.filename() == "." || file.filename() == "..")
    return Failure{option + ": '" + path + "' names a directory"};
  if (fs::is_directory(file, error)) return Failure{option + ": '" + path + "' is a directory"};
  // An existing device or pipe is written into; anything else is made beside
  // the file, or beside the file a link names.
  const bool special = fs::exists(file, error) && !fs::is_regular_file(file, error);
  const fs::path real = special ? file : fs::path(followLinks(path));
  const fs::path parent = real.parent_path().empty() ? fs::path(".") : real.parent_path();
  if (!fs::is_directory(parent, error))
    return Failure{option + ": no such directory '" + parent.string() + "'"};
  const fs::path written = special ? file : parent;
  if (access(written.c_str(), W_OK) != 0) return cannotWrite(option, written, errno);
  if (special) return {};
  // A file the user may not write is not replaced either, as cp would not
  // (root may).
  if (fs::exists(real, error) && access(real.c_str(), W_OK) != 0 && errno == EACCES)
    return cannotWrite(option, real, errno);
  return checkFilesCanBeMade(option, parent);
}

// Removes what killed runs left for the folder `path` in `where`, where its
// temporary is made; a folder that must be new or empty is refused while
// another run is making it.
Status clearFolderLeftovers(const std::string& option, const std::string& shown,
                            const fs::path& where, const fs::path& path, bool mustBeEmpty) {
  const auto live = clearLeftovers(where.string(), ".", path.filename().string());
  if (live && mustBeEmpty)
    return Failure{option + ": '" + shown + "' is being written by another run (process " +
                   std::to_string(*live) + ")"};
  return {};
}

// A folder that holds only hidden files looks empty to ls: the refusal names
// one of them.
Failure notEmpty(const std::string& option, const std::string& shown, const std::string& path) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(".")) return Failure{option + ": '" + shown + "' is not empty"};
  }
  const fs::directory_iterator first(path, error);
  if (error || first == fs::directory_iterator())
    return Failure{option + ": '" + shown + "' is not empty"};
  return Failure{option + ": '" + shown + "' is not empty: it holds the hidden '" +
                 first->path().filename().string() + "'"};
}

Status checkOutputDir(const std::string& option, const std::string& shown, bool mustBeEmpty) {
  std::error_code error;
  if (shown.empty()) return Failure{option + ": empty directory name"};
  const std::string path = folderPath(shown);
  ORNAMENT_TRY(checkNameLengths(option, path));
  // A link to nothing cannot become a folder; the files would find no place
  // only once the run is over.
  struct stat link {};
  if (!fs::exists(path, error) && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    return Failure{option + ": '" + shown + "' is a link to '" +
                   fs::read_symlink(path, error).string() + "', which is not there"};
  const fs::path name = fs::path(path).lexically_normal();
  if (fs::exists(path, error)) {
    if (!fs::is_directory(path, error))
      return Failure{option + ": '" + shown + "' is not a directory"};
    if (Status cleared = clearFolderLeftovers(option, shown, path, name, mustBeEmpty); !cleared)
      return cleared;
    if (mustBeEmpty && !fs::is_empty(path, error)) return notEmpty(option, shown, path);
    if (access(path.c_str(), W_OK) != 0) return cannotWrite(option, path, errno);
    return checkFilesCanBeMade(option, path);  // in a folder inside it first
  }
  // "a/.." stands for a folder only once "a" is there: it cannot be made.
  fs::path walked;
  for (const fs::path& part : fs::path(path)) {
    if (part == ".." && !walked.empty() && !fs::is_directory(walked, error))
      return Failure{option + ": '" + shown + "' goes up ('..') from a folder that is not there"};
    walked /= part;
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
  // Its temporary is made beside it, when the folder it is to be in is there.
  const fs::path beside = name.parent_path().empty() ? fs::path(".") : name.parent_path();
  if (fs::is_directory(beside, error))
    if (Status cleared = clearFolderLeftovers(option, shown, beside, name, mustBeEmpty); !cleared)
      return cleared;
  return checkFilesCanBeMade(option, parent);
}

// The path as the file system will take it, links followed, even a link to
// a file not there yet.
fs::path resolved(const std::string& path) {
  std::error_code error;
  const fs::path followed = followLinks(folderPath(path));
  fs::path whole = fs::weakly_canonical(fs::absolute(followed, error), error).lexically_normal();
  return whole.has_filename() ? whole : whole.parent_path();
}

// Whether the two paths reach one file that is there: by another name, a
// hard link or a folder reached two ways.
bool sameFile(const std::string& one, const std::string& other) {
  struct stat a {
  }, b{};
  return stat(one.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Whether `path` lies inside the folder of the output `folder`, where that
// output's files would overwrite it or it them: anywhere in a folder that
// must be empty (the frames'), at the pages' names in one that is filled.
bool overlaps(const fs::path& path, const fs::path& folder, OutputPath kind) {
  const auto [inFolder, inPath] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  if (inFolder != folder.end() || inPath == path.end()) return false;
  if (kind == OutputPath::EmptyFolder) return true;
  for (int page = 0; page < kPageCount; ++page)
    if (*inPath == pageFileName(page)) return true;
  return false;
}

}  // namespace

Status checkOutputPath(const OutputDescription& output, const std::string& path) {
  const std::string option(output.option);
  if (path == kStandardOutput) {
    if (output.takesStandardOutput) return {};
    // Not a file called "-", which the user would look for on the screen.
    return Failure{option +
                   ": cannot write to standard output; name a file ('./-' for one called -)"};
  }
  if (output.path == OutputPath::File) return checkOutputFile(option, path);
  return checkOutputDir(option, path, output.path == OutputPath::EmptyFolder);
}

Status checkDistinctPaths(const RecordOptions& options) {
  struct Seen {
    const OutputDescription* output;
    std::string path;
    fs::path resolved;
  };
  std::vector<Seen> seen;
  for (const OutputDescription& output : outputTable()) {
    const auto& path = options.output(output.id);
    if (!path || (output.takesStandardOutput && *path == kStandardOutput)) continue;
    const Seen one{&output, *path, resolved(*path)};
    for (const Seen& other : seen) {
      const std::string both =
          std::string(other.output->option) + " and " + std::string(output.option);
      if (other.resolved == one.resolved || sameFile(other.path, one.path))
        return Failure{both + " both write '" + *path + "'"};
      // A folder's files and another output inside it would overwrite each
      // other.
      for (const auto& [outer, inner] : {std::pair(&other, &one), std::pair(&one, &other)})
        if (outer->output->path != OutputPath::File &&
            overlaps(inner->resolved, outer->resolved, outer->output->path))
          return Failure{std::string(inner->output->option) + ": '" + inner->path +
                         "' is inside the folder of " + std::string(outer->output->option) + " '" +
                         outer->path + "'"};
    }
    seen.push_back(one);
  }
  return {};
}

}  // namespace ornament
