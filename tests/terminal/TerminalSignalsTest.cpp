// Ctrl+Z as the terminal program keeps it waiting: each case runs in a child
// process of its own, since the signals it changes are the whole process's.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "display/terminal/TerminalSignals.h"

namespace ornament {
namespace {

using namespace std::chrono_literals;

bool readable(int fd) {
  struct pollfd one {
    fd, POLLIN, 0
  };
  return poll(&one, 1, 0) == 1;
}

// Runs `check` in a child; its exit status, or -1 if it did not end within
// 10 s (stopped for good, say), or -2 if it died.
int inChild(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) _exit(check());
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(10ms);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

TEST(TerminalSignals, CtrlZWaitsAndWakesThePoll) {
  EXPECT_EQ(inChild([] {
              TerminalSignals signals;
              if (!signals.install()) return 10;
              if (signals.takeSuspend() || readable(signals.wakeFd())) return 11;
              raise(SIGTSTP);  // waits: the process goes on
              if (!signals.takeSuspend()) return 12;
              if (!readable(signals.wakeFd())) return 13;
              return 0;
            }),
            0);
}

TEST(TerminalSignals, AContinueBeforeTheStopLetsTheProgramGoOn) {
  // A shell that stopped at Ctrl+Z and was continued by fg before the
  // program had left its screen: the program must not stop for good.
  EXPECT_EQ(inChild([] {
              TerminalSignals signals;
              if (!signals.install()) return 10;
              raise(SIGTSTP);
              kill(getpid(), SIGCONT);
              if (signals.takeSuspend()) return 11;
              signals.stopHere();  // would stop here, with nobody to continue it
              return signals.takeSuspend() ? 12 : 0;
            }),
            0);
}

TEST(TerminalSignals, AWaitingCtrlZStopsTheProgramInStopHere) {
  const pid_t child = fork();
  if (child == 0) {
    // A group of its own, under this one: the kernel drops a stop signal
    // sent into a group that no shell could continue (an orphaned one, as
    // a test run's may be), and this child's group has this test above it.
    setpgid(0, 0);
    TerminalSignals signals;
    if (!signals.install()) _exit(10);
    raise(SIGTSTP);
    signals.stopHere();
    _exit(signals.takeSuspend() ? 11 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the child did not stop";
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalSignals, ACtrlZTheParentIgnoredStaysIgnored) {
  EXPECT_EQ(inChild([] {
              std::signal(SIGTSTP, SIG_IGN);
              TerminalSignals signals;
              if (!signals.install()) return 10;
              raise(SIGTSTP);
              if (signals.takeSuspend()) return 11;
              struct sigaction now {};
              sigaction(SIGTSTP, nullptr, &now);
              return now.sa_handler == SIG_IGN ? 0 : 12;
            }),
            0);
}

}  // namespace
}  // namespace ornament
