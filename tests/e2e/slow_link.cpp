// A terminal link of a set speed: runs a program on a pseudo-terminal of its
// own and passes what it writes on to standard output at no more than the
// given bytes a second (0: never, a terminal that has stopped reading), and
// what comes in on standard input on to the program at once. SIGUSR1 stops
// the reading, and another starts it again; while it is stopped, the file
// $E2E_LINK_BACKED_UP, when set, is made once the program's output has
// backed up (4,000 bytes wait to be read). The window size follows standard
// output's. Ends when the program does, with its status (128
// + the signal when a signal ended it), after passing on at once what it
// left unread.
//
// Usage: e2e_slow_link BYTES_PER_SECOND PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile sig_atomic_t resized = 0;
void onResize(int) {
  resized = 1;
}
volatile sig_atomic_t stalled = 0;
void onStall(int) {
  stalled = !stalled;
}

double seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void copySize(int controller) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) ioctl(controller, TIOCSWINSZ, &size);
}

bool writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= std::size_t(n);
  }
  return true;
}

int statusOf(int wait) {
  return WIFSIGNALED(wait) ? 128 + WTERMSIG(wait) : WEXITSTATUS(wait);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: e2e_slow_link BYTES_PER_SECOND PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const double rate = std::atof(argv[1]);
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = {24, 80, 0, 0};
  termios modes{};
  const bool onTerminal = tcgetattr(STDIN_FILENO, &modes) == 0;
  int controller = -1;
  const pid_t child = forkpty(&controller, nullptr, onTerminal ? &modes : nullptr, &size);
  if (child < 0) {
    std::perror("e2e_slow_link: forkpty");
    return 1;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("e2e_slow_link: exec");
    _exit(127);
  }
  if (onTerminal) {
    termios raw = modes;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  struct sigaction action {};
  action.sa_handler = onResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = onStall;
  sigaction(SIGUSR1, &action, nullptr);

  // A budget of bytes that fills at the rate, up to a twentieth of a second's.
  const double burst = std::max(1.0, rate / 20);
  const char* backedUpFile = std::getenv("E2E_LINK_BACKED_UP");
  double budget = 0, last = seconds();
  bool inputOpen = true;
  int status = -1;
  for (;;) {
    if (resized) {
      resized = 0;
      copySize(controller);
    }
    const double now = seconds();
    budget = std::min(burst, budget + (now - last) * rate);
    last = now;
    const bool mayRead = rate > 0 && budget >= 1 && !stalled;
    if (stalled && backedUpFile) {
      int waiting = 0;
      if (ioctl(controller, FIONREAD, &waiting) == 0 && waiting >= 4000) {
        close(open(backedUpFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        backedUpFile = nullptr;
      }
    }
    pollfd fds[2] = {{controller, short(mayRead ? POLLIN : 0), 0},
                     {STDIN_FILENO, short(inputOpen ? POLLIN : 0), 0}};
    // Until the budget has a byte again, or a twentieth of a second.
    const int timeoutMs = mayRead || stalled || rate <= 0
                              ? 50
                              : std::clamp(int(1000 * (1 - budget) / rate) + 1, 1, 50);
    const int ready = poll(fds, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
      char bytes[256];
      const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n > 0) {
        writeAll(controller, bytes, std::size_t(n));
      } else {
        inputOpen = false;
      }
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char bytes[4096];
      const std::size_t most = std::min(sizeof bytes, std::size_t(budget));
      const ssize_t n = read(controller, bytes, most);
      if (n <= 0) break;  // the program's side is closed
      budget -= double(n);
      writeAll(STDOUT_FILENO, bytes, std::size_t(n));
    }
    int wait = 0;
    if (waitpid(child, &wait, WNOHANG) == child) {
      status = statusOf(wait);
      break;
    }
  }
  if (status < 0) {
    int wait = 0;
    waitpid(child, &wait, 0);
    status = statusOf(wait);
  }
  // What the program left unread goes on at once, its last words among it.
  for (pollfd fd{controller, POLLIN, 0}; poll(&fd, 1, 0) == 1;) {
    char bytes[4096];
    const ssize_t n = read(controller, bytes, sizeof bytes);
    if (n <= 0 || !writeAll(STDOUT_FILENO, bytes, std::size_t(n))) break;
  }
  if (onTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  return status;
}
