/*
 * Asks a terminal which images it can draw and turns the replies into a choice of graphics.
 * askTerminal switches the input to unbuffered, silent reading, sends the questions and feeds what
 * it reads to a GraphicsAnswerReader until the device attributes arrive or the time is up. The
 * reader splits the stream into answers and other bytes, which go back to the caller as typed
 * keys. chooseGraphics then weighs the answers against an explicit request and the multiplexer
 * flag.
 */
#include "display/terminal/GraphicsProbe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace ornament {

namespace {

constexpr char kEsc = '\x1b';

// An empty or overflowing field leaves value at 0 and still takes its place in the result: "62;;4"
// gives 62, 0, 4.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> result;
  while (true) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    int value = 0;
    std::from_chars(parameters.data(), parameters.data() + end, value);
    result.push_back(value);
    if (end == parameters.size()) break;
    parameters.remove_prefix(end + 1);
  }
  return result;
}

}  // namespace

std::optional<Graphics> graphicsNamed(std::string_view name) {
  for (Graphics g : {Graphics::Braille, Graphics::Sixel, Graphics::Kitty})
    if (name == graphicsName(g)) return g;
  return std::nullopt;
}

const char* graphicsName(Graphics graphics) {
  switch (graphics) {
    case Graphics::Sixel:
      return "sixel";
    case Graphics::Kitty:
      return "kitty";
    default:
      return "braille";
  }
}

void GraphicsAnswerReader::feed(std::string_view bytes) {
  pending_ += bytes;
  while (!pending_.empty() && takeOne()) {
  }
}

std::string GraphicsAnswerReader::takeOtherBytes() {
  other_ += pending_;
  pending_.clear();
  return std::move(other_);
}

bool GraphicsAnswerReader::takeOne() {
  const std::size_t escape = pending_.find(kEsc);
  // When there is no escape at all, find returns npos and the minimum takes the whole buffer.
  // Otherwise only the bytes before the escape go, so the next call starts on it.
  if (escape != 0) {
    const std::size_t plain = std::min(escape, pending_.size());
    other_.append(pending_, 0, plain);
    pending_.erase(0, plain);
    return true;
  }
  // A lone Esc waits for the byte that tells what it starts; if none comes, takeOtherBytes hands
  // it over as a key.
  if (pending_.size() < 2) return false;
  if (pending_[1] == '_') {  // an application program command: kitty's answer
    const std::size_t end = pending_.find("\x1b\\", 2);
    if (end == std::string::npos) return false;
    const std::string_view command = std::string_view(pending_).substr(2, end - 2);
    if (command.starts_with("G") && command.find(";OK") != std::string_view::npos)
      answers_.kitty = true;
    pending_.erase(0, end + 2);
    return true;
  }
  // Only the Esc is taken: the byte after it may be another Esc that begins an answer.
  if (pending_[1] != '[') {  // a key with Alt, or Esc itself
    other_ += kEsc;
    pending_.erase(0, 1);
    return true;
  }
  // Bytes 0x20 to 0x3F are parameters and intermediates; the first byte outside that range ends
  // the sequence. In Esc "[6;16;8t" the scan stops at index 8, leaving "6;16;8" as parameters.
  std::size_t final = 2;
  while (final < pending_.size() && pending_[final] >= 0x20 && pending_[final] < 0x40) ++final;
  if (final == pending_.size()) return false;
  takeControlSequence(std::string_view(pending_).substr(2, final - 2), pending_[final]);
  pending_.erase(0, final + 1);
  return true;
}

void GraphicsAnswerReader::takeControlSequence(std::string_view parameters, char final) {
  if (final == 'c' && parameters.starts_with('?')) {
    for (int attribute : numbers(parameters.substr(1)))
      if (attribute == 4) answers_.sixel = true;
    answers_.complete = true;
    return;
  }
  if (final == 't' && parameters.starts_with("6;")) {
    const std::vector<int> size = numbers(parameters.substr(2));
    // The report puts height before width: "6;16;8" makes a cell 8 wide and 16 high.
    if (size.size() == 2 && size[0] > 0 && size[1] > 0) answers_.cell = {size[1], size[0]};
    return;
  }
  // Not an answer: a key (an arrow, a function key) typed meanwhile.
  other_ += "\x1b[";
  other_ += parameters;
  other_ += final;
}

bool insideMultiplexer(std::string_view term, bool tmuxSet, bool stySet) {
  return tmuxSet || stySet || term.starts_with("screen") || term.starts_with("tmux");
}

bool worthAsking(std::string_view term) {
  return !term.starts_with("linux");
}

Graphics chooseGraphics(std::optional<Graphics> asked, bool multiplexer,
                        const GraphicsAnswers& answers) {
  // An explicit request wins even inside a multiplexer or with no cell size known.
  if (asked) return *asked;
  if (multiplexer || !answers.cell.known()) return Graphics::Braille;
  if (answers.kitty) return Graphics::Kitty;
  if (answers.sixel) return Graphics::Sixel;
  return Graphics::Braille;
}

GraphicsAnswers askTerminal(int inputFd, int outputFd, std::chrono::milliseconds patience,
                            std::string& typedAhead) {
  GraphicsAnswerReader reader;
  struct termios before {};
  if (tcgetattr(inputFd, &before) != 0) return {};
  struct termios quiet = before;
  // The answers must neither echo nor wait for a line's end.
  quiet.c_lflag &= ~tcflag_t(ICANON | ECHO);
  // With both at 0, read returns at once with whatever is there; the waiting is left to poll,
  // which keeps to the deadline.
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(inputFd, TCSANOW, &quiet) != 0) return {};
  std::string_view questions = kGraphicsQuestions;
  // The deadline is fixed once, so neither interrupted polls nor a stream of typed keys can
  // prolong the wait.
  const auto giveUpAt = std::chrono::steady_clock::now() + patience;
  while (!reader.answers().complete) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUpAt - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Writability is asked for only while questions remain, since a writable descriptor would
    // otherwise wake poll at once on every round.
    struct pollfd fds[2] = {{inputFd, POLLIN, 0},
                            {outputFd, short(questions.empty() ? 0 : POLLOUT), 0}};
    const int ready = poll(fds, 2, int(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || ((fds[0].revents | fds[1].revents) & (POLLERR | POLLHUP | POLLNVAL))) break;
    if ((fds[1].revents & POLLOUT) && !questions.empty()) {
      const ssize_t n = write(outputFd, questions.data(), questions.size());
      if (n > 0) questions.remove_prefix(std::size_t(n));
    }
    if (fds[0].revents & POLLIN) {
      char bytes[256];
      const ssize_t n = read(inputFd, bytes, sizeof bytes);
      if (n > 0) reader.feed(std::string_view(bytes, std::size_t(n)));
    }
  }
  tcsetattr(inputFd, TCSANOW, &before);
  typedAhead += reader.takeOtherBytes();
  GraphicsAnswers answers = reader.answers();
  if (!answers.cell.known()) answers.cell = kernelCellSize(outputFd);
  return answers;
}

CellSizePx kernelCellSize(int fd) {
  struct winsize size {};
  // Zero columns or rows are turned away before they can divide. Pixel sizes left at 0 give a cell
  // of 0, which known() rejects; 640 pixels over 80 columns give a width of 8.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

}  // namespace ornament
