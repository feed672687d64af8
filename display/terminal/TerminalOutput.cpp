/*
 * Passes frames to the terminal through a non-blocking descriptor where one can be opened. send
 * replaces whatever is pending and flush writes what fits, to be called again until nothing waits;
 * sendLast alone polls for room, up to its patience. The static flag partWay tells them, and
 * signal handlers, that a frame stopped midway, so the next bytes must begin with kEndCutOffFrame.
 */
#include "display/terminal/TerminalOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace ornament {

namespace {

volatile std::sig_atomic_t ownFdForHandlers = -1;
volatile std::sig_atomic_t partWay = 0;

// Writes what the terminal takes now; the count written.
std::size_t writeWhatFits(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // full (EAGAIN), or the terminal is gone
    written += std::size_t(n);
  }
  return written;
}

}  // namespace

TerminalOutput::TerminalOutput(int terminalFd) : fd_(terminalFd) {
  const std::string path = "/proc/self/fd/" + std::to_string(terminalFd);
  // Opening by path gives a new file description; setting O_NONBLOCK on the descriptor passed in
  // would also change it for other processes sharing that description.
  const int own = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own >= 0 && isatty(own)) {
    fd_ = own;
    ownFd_ = true;
    ownFdForHandlers = own;
  } else if (own >= 0) {
    close(own);
  }
  partWay = 0;
}

TerminalOutput::~TerminalOutput() {
  // Withdrawn before the close, so that a handler is not given a closed descriptor.
  ownFdForHandlers = -1;
  if (ownFd_) close(fd_);
}

void TerminalOutput::send(std::string frame) {
  // The rest of a frame cut off part-way is dropped, and the new one first
  // ends it.
  pending_ = cutOffPartWay() ? std::string(kEndCutOffFrame) + frame : std::move(frame);
  sent_ = 0;
  partWay = 0;
  flush();
}

void TerminalOutput::flush() {
  if (pending_.empty()) return;
  sent_ += writeWhatFits(fd_, std::string_view(pending_).substr(sent_));
  partWay = sent_ < pending_.size() && sent_ > 0;
  if (sent_ >= pending_.size()) {
    pending_.clear();
    sent_ = 0;
  }
}

void TerminalOutput::sendLast(std::string_view bytes, std::chrono::milliseconds patience) {
  std::string last;
  if (cutOffPartWay()) last = kEndCutOffFrame;
  const std::size_t ending = last.size();
  last += bytes;
  pending_.clear();
  sent_ = 0;
  const auto giveUpAt = std::chrono::steady_clock::now() + patience;
  std::string_view rest = last;
  while (!rest.empty()) {
    rest.remove_prefix(writeWhatFits(fd_, rest));
    // The old frame counts as ended only when the whole prefix is out: after 8 of its 9 bytes a
    // handler still sees it cut off. Without a prefix this clears at once.
    if (last.size() - rest.size() >= ending) partWay = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUpAt - std::chrono::steady_clock::now());
    // Checked after the write, so even zero patience gets one attempt.
    if (rest.empty() || left.count() <= 0) break;
    struct pollfd output {
      fd_, POLLOUT, 0
    };
    if (poll(&output, 1, int(left.count())) < 0 && errno != EINTR) break;
    if (output.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
  }
}

bool TerminalOutput::hasRoom() const {
  struct pollfd output {
    fd_, POLLOUT, 0
  };
  return poll(&output, 1, 0) == 1 && (output.revents & POLLOUT);
}

int TerminalOutput::handlerFd() {
  return ownFdForHandlers;
}

bool TerminalOutput::cutOffPartWay() {
  return partWay != 0;
}

}  // namespace ornament
