#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace ornament {

// A test with an Xvfb of its own, as DISPLAY (display_). No reset when the
// last client leaves, which would refuse the next one for a moment.
class OwnXServer : public ::testing::Test {
 protected:
  void SetUp() override {
    int numberPipe[2];
    ASSERT_EQ(pipe(numberPipe), 0);
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      close(numberPipe[0]);
      const std::string fd = std::to_string(numberPipe[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen",
             "0", "320x240x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numberPipe[1]);
    // The number comes in two writes, the digits and then a newline: Xvfb
    // gives up if the pipe is closed between them.
    std::string number;
    char c;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(numberPipe[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  pid_t server_ = -1;
  std::string display_;
};

}  // namespace ornament
