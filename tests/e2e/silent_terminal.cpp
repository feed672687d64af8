// A terminal that answers nothing: runs a program on a pseudo-terminal of
// 100 x 40 cells (that says nothing of its pixels) and writes everything the
// program sends to a file; what comes in on standard input (keys) is passed
// on to the program, and nothing else. Ends when the program does,
// with its status (128 + the signal when a signal ended it); SIGTERM is
// passed on to it. With E2E_CELL_PX=WxH set, the kernel knows the cells'
// size in pixels (as TIOCGWINSZ tells it), though the terminal still says
// nothing.
//
// Usage: e2e_silent_terminal OUTPUT-FILE PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

volatile sig_atomic_t terminated = 0;
void onTerminate(int) {
  terminated = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: e2e_silent_terminal OUTPUT-FILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::perror(argv[1]);
    return 2;
  }
  struct winsize size {};
  size.ws_col = 100;
  size.ws_row = 40;
  int cellWidth = 0, cellHeight = 0;
  if (const char* cell = std::getenv("E2E_CELL_PX");
      cell && std::sscanf(cell, "%dx%d", &cellWidth, &cellHeight) == 2) {
    size.ws_xpixel = static_cast<unsigned short>(size.ws_col * cellWidth);
    size.ws_ypixel = static_cast<unsigned short>(size.ws_row * cellHeight);
  }
  int controller = -1;
  const pid_t child = forkpty(&controller, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  int keysFd = STDIN_FILENO;
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigaction(SIGTERM, &action, nullptr);
  for (;;) {
    if (terminated) {
      kill(child, SIGTERM);
      terminated = 0;
    }
    struct pollfd fds[2] = {{controller, POLLIN, 0}, {keysFd, POLLIN, 0}};
    if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char keys[256];
      const ssize_t n = read(keysFd, keys, sizeof keys);
      if (n > 0) {
        if (write(controller, keys, std::size_t(n)) != n) break;
      } else {
        keysFd = -1;  // poll skips it from now on
      }
    }
    const struct pollfd& fd = fds[0];
    if (!(fd.revents & (POLLIN | POLLHUP))) continue;
    char bytes[65536];
    const ssize_t n = read(controller, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program closed the terminal: it has ended
    if (write(out, bytes, std::size_t(n)) != n) break;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
