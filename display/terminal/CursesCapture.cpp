/*
 * Redirects a descriptor into an in-memory file with dup2, keeping a duplicate of the original for
 * the destructor to put back. take() reads the file from its start and then empties it. A negative
 * memory_ marks a failed setup, after which take() returns nothing and the destructor touches no
 * descriptor.
 */
#include "display/terminal/CursesCapture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ornament {

CursesCapture::CursesCapture(int cursesFd) : cursesFd_(cursesFd) {
  memory_ = memfd_create("ornament-curses", MFD_CLOEXEC);
  if (memory_ < 0) {
    ready_ = Failure{std::string("cannot make a memory file: ") + std::strerror(errno)};
    return;
  }
  terminal_ = dup(cursesFd_);
  if (terminal_ < 0 || dup2(memory_, cursesFd_) < 0) {
    ready_ = Failure{std::string("cannot take over ncurses' output: ") + std::strerror(errno)};
    if (terminal_ >= 0) close(terminal_);
    close(memory_);
    terminal_ = memory_ = -1;
  }
}

CursesCapture::~CursesCapture() {
  if (memory_ < 0) return;
  dup2(terminal_, cursesFd_);
  close(terminal_);
  close(memory_);
}

std::string CursesCapture::take() {
  if (memory_ < 0) return {};
  // Writes through cursesFd_ advance the shared offset, so it equals the bytes written; pread does
  // not move it.
  const off_t length = lseek(memory_, 0, SEEK_CUR);
  std::string bytes(length > 0 ? std::size_t(length) : 0, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(memory_, bytes.data() + got, bytes.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  // cursesFd_ and memory_ share one offset: both start again at 0.
  if (ftruncate(memory_, 0) == 0) lseek(memory_, 0, SEEK_SET);
  return bytes;
}

}  // namespace ornament
