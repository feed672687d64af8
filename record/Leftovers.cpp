#include "record/Leftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/WholeNumber.h"
#include "record/AtomicFile.h"

namespace ornament {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMark = ".tmp-";
constexpr std::size_t kRandomLength = 6;

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The creator's process id in a marked temporary's name, or empty.
std::optional<pid_t> creatorOf(std::string_view entry) {
  if (entry.size() < kRandomLength + 2) return std::nullopt;
  if (entry[entry.size() - kRandomLength - 1] != '-') return std::nullopt;
  const std::string_view head = entry.substr(0, entry.size() - kRandomLength - 1);
  const std::size_t mark = head.rfind(kMark);
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view pid = head.substr(mark + kMark.size());
  if (!isDigits(pid)) return std::nullopt;
  const auto number = parseWholeNumber(pid, 1, 1 << 30);
  if (!number) return std::nullopt;
  return pid_t(*number);
}

// Where the file system has no locks, whether the process of that id is
// gone: an id used again since only keeps a leftover a while longer.
bool creatorGone(pid_t creator) {
  return kill(creator, 0) != 0 && errno == ESRCH;
}

// Takes the lock of the temporary at `path` if no live run holds it: an
// open descriptor that keeps it, or -1 (a live run's, or not ours to touch).
int lockIfAbandoned(const std::string& path, pid_t creator) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat what {};
  bool abandoned = fstat(fd, &what) == 0 && (S_ISREG(what.st_mode) || S_ISDIR(what.st_mode));
  if (abandoned && flock(fd, LOCK_EX | LOCK_NB) != 0)
    abandoned = errno != EWOULDBLOCK && errno != EINTR && creatorGone(creator);
  if (!abandoned) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string markedSuffix() {
  return std::string(kMark) + std::to_string(getpid()) + "-XXXXXX";
}

bool isMarkedTemporary(const std::string& entry) {
  return creatorOf(entry).has_value();
}

std::shared_ptr<TemporaryLock> TemporaryLock::hold(int fd) {
  if (fd < 0) return nullptr;
  // A file system without locks leaves the process id in the name to tell.
  flock(fd, LOCK_EX | LOCK_NB);
  return std::shared_ptr<TemporaryLock>(new TemporaryLock(fd));
}

TemporaryLock::~TemporaryLock() {
  close(fd_);
}

std::optional<pid_t> clearLeftovers(const std::string& folder, const std::string& prefix,
                                    const std::string& name) {
#ifdef __EMSCRIPTEN__
  // The web build's file system cannot tell a live run's temporary from a
  // dead one's: its leftovers (of traces only, which nothing trips on) stay.
  (void)folder, (void)prefix, (void)name;
  return std::nullopt;
#endif
  std::optional<pid_t> live;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string found = entry.path().filename().string();
    const auto creator = creatorOf(found);
    if (!creator) continue;
    // What this name's temporary from that run would be called, but for the
    // random end.
    const std::string expected = temporaryName(
        folder, prefix, name, std::string(kMark) + std::to_string(*creator) + "-XXXXXX");
    if (found.size() != expected.size() || found.compare(0, found.size() - kRandomLength, expected,
                                                         0, expected.size() - kRandomLength) != 0)
      continue;
    const int lock = lockIfAbandoned(entry.path().string(), *creator);
    if (lock < 0) {
      if (*creator != getpid()) live = *creator;
      continue;
    }
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
    close(lock);
  }
  return live;
}

bool holdsOnlyTemporaries(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (!isMarkedTemporary(entry.path().filename().string())) return false;
  return !error;
}

}  // namespace ornament
