#include "display/terminal/TerminalBackend.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/terminal/CursesCapture.h"
#include "display/terminal/GraphicsProbe.h"
#include "display/terminal/ImagePainter.h"
#include "display/terminal/RefreshPacer.h"
#include "display/terminal/TerminalInfo.h"
#include "display/terminal/TerminalKeys.h"
#include "display/terminal/TerminalOutput.h"
#include "display/terminal/TerminalPainter.h"
#include "display/terminal/TerminalProbe.h"
#include "display/terminal/TerminalSignals.h"
#include "display/terminal/TerminalSize.h"

// Last: curses.h defines macros with common names (erase, clear, move).
#include <curses.h>

namespace ornament {

namespace {

bool terminalInUse = false;  // only one backend at a time: ncurses has one state
bool screenUp = false;       // the program's screen is on the terminal
struct termios shellModes;

// Called at exit() should the program leave without closing the terminal.
void restoreAtExit() {
  if (screenUp) {
    TerminalSignals::restoreNow();
    screenUp = false;
  }
}

// The graphics the terminal was found to draw.
Graphics chosenGraphics = Graphics::Braille;

// The bytes that undo the program's settings, in the order endwin sends them,
// after those that take the images away.
std::string restoringBytes() {
  return ImagePainter::lastWordsFor(chosenGraphics) + terminfoBytes("sgr0") + terminfoBytes("op") +
         terminfoBytes("cnorm") + terminfoBytes("rmkx") + terminfoBytes("rmcup");
}

// How long a terminal may take to say what it draws: over ssh across a
// continent an answer takes a fifth of a second; one that never answers
// costs no more than this at start.
constexpr std::chrono::milliseconds kAnswerPatience{400};

// How long the bytes that give the terminal back may wait for room.
constexpr std::chrono::milliseconds kLastWordsPatience{300};

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(::screen* terminal, std::FILE* cursesOutput,
                  std::unique_ptr<TerminalSignals> signals, const TerminalChoice& choice,
                  std::optional<ImagePainter> images, std::string typedAhead);
  ~TerminalBackend() override;

  void show(const Screen& screen) override;
  void collectKeys(KeyBuffer& keys) override;
  Ticks now() override { return toTicks(HostClock::now() - start_); }
  void waitUntil(Ticks deadline, KeyBuffer& keys) override;
  std::optional<int> quitRequested() override;

 private:
  // Acts on what the signal handlers noted: a quit, a resize, a suspension.
  void handleSignals();
  void suspend();
  // Leaves the program's screen: the bytes that give the terminal back are
  // sent without blocking, the modes set whatever the terminal does.
  void leaveScreen();
  // Reads and decodes what the terminal sent; keys go straight into `keys`.
  void readInput(KeyBuffer& keys);
  void takeKeys(std::vector<KeyCode>& decoded, KeyBuffer& keys);
  void sleepUntil(HostClock::time_point wakeAt, KeyBuffer& keys);
  bool frameWanted() const;
  // Whether the picture on the screen is to be shown by the program's time
  // `until`: a refresh moment has come by then, or the terminal shows nothing.
  bool refreshWanted(Ticks until) const;
  // Refreshes when the terminal has taken the frame before, else drops this one.
  void refreshOrDrop(HostClock::time_point now);
  void refresh();
  // Whether the screen goes as an image rather than cells.
  bool asImage(const Screen& screen) const;
  bool showsNothing() const;
  void layOut();

  ::screen* terminal_;
  std::FILE* cursesOutput_;
  std::unique_ptr<TerminalSignals> signals_;
  TerminalOutput output_{STDOUT_FILENO};
  std::optional<CursesCapture> capture_;
  struct termios programModes_ {};
  TerminalPainter painter_;
  std::optional<ImagePainter> images_;
  bool imageUp_ = false;
  std::string typedAhead_;  // keys typed while the terminal was asked what it draws
  HostClock::time_point start_;
  KeyDecoder decoder_;
  RefreshPacer pacer_;
  std::optional<int> quitStatus_;

  // The Display's screen, kept from its last show: read only during the
  // Display's own calls (show, waitUntil), while it surely lives.
  const Screen* latest_ = nullptr;
  bool textShown_ = false;
  std::uint64_t shownRevision_ = 0;
};

// The modes for the program ncurses sets, read back, before its output is
// captured (and it can no longer set them itself).
struct termios programModesSet() {
  cbreak();  // keys one at a time; Ctrl+C, Ctrl+Z and Ctrl+\ stay signals
  noecho();
  nonl();
  def_prog_mode();
  struct termios modes {};
  tcgetattr(STDOUT_FILENO, &modes);
  return modes;
}

TerminalBackend::TerminalBackend(::screen* terminal, std::FILE* cursesOutput,
                                 std::unique_ptr<TerminalSignals> signals,
                                 const TerminalChoice& choice, std::optional<ImagePainter> images,
                                 std::string typedAhead)
    : terminal_(terminal),
      cursesOutput_(cursesOutput),
      signals_(std::move(signals)),
      programModes_(programModesSet()),
      painter_([this] { return capture_ ? capture_->take() : std::string(); }, choice.pattern,
               choice.depth),
      images_(std::move(images)),
      typedAhead_(std::move(typedAhead)),
      start_(HostClock::now()) {
  capture_.emplace(fileno(cursesOutput_));
  if (!capture_->ready()) capture_.reset();
  keypad(stdscr, TRUE);  // application keypad: keypad Enter sends ESC O M
  leaveok(stdscr, TRUE);
  curs_set(0);
  // Keys are read here, not by ncurses; a refresh must never stop half-way
  // because one is waiting.
  typeahead(-1);
  layOut();
}

void TerminalBackend::layOut() {
  painter_.layOut();
  // The cell size stays as the terminal said it: a terminal being resized
  // may tell the kernel its new pixels and its new cells apart.
  if (images_) images_->layOut(COLS, LINES, CellSizePx{});
}

bool TerminalBackend::asImage(const Screen& screen) const {
  return images_ && images_->fits() && screen.mode() == ScreenMode::Graphics;
}

bool TerminalBackend::showsNothing() const {
  if (imageUp_) return images_->showsNothing();
  return painter_.showsNothing();
}

TerminalBackend::~TerminalBackend() {
  leaveScreen();
  delscreen(terminal_);
  capture_.reset();
  std::fclose(cursesOutput_);
  signals_.reset();
  terminalInUse = false;
}

void TerminalBackend::leaveScreen() {
  // What a terminal stopped by Ctrl+S has not taken yet, only picture, is
  // thrown away and its output started again, so that the last words go out.
  if (!output_.hasRoom()) unblockTerminalOutput();
  std::string images = images_ ? images_->lastWords() : std::string();
  imageUp_ = false;
  endwin();
  output_.sendLast(images + (capture_ ? capture_->take() : std::string()), kLastWordsPatience);
  tcsetattr(STDOUT_FILENO, TCSANOW, &shellModes);
  screenUp = false;
  TerminalSignals::disarmCrashRestore();
}

void TerminalBackend::handleSignals() {
  if (auto status = signals_->quitStatus(); status && !quitStatus_) quitStatus_ = status;
  bool resized = false;
  if (signals_->takeSuspend() && !quitStatus_) {
    suspend();
    resized = true;  // the terminal may have changed meanwhile
  }
  if (signals_->takeContinue()) {
    // Stopped by something other than Ctrl+Z: whatever ran meanwhile may have
    // changed the modes and the screen.
    tcsetattr(STDOUT_FILENO, TCSANOW, &programModes_);
    painter_.forgetShown();
    if (images_) images_->forgetShown();
  }
  if (signals_->takeResize() || resized) {
    if (const auto size = usedTerminalSize()) resize_term(size->second, size->first);
    layOut();
    // A resize shows the new layout at once, not at the next frame.
    if (latest_ && !quitStatus_) refresh();
  }
}

void TerminalBackend::suspend() {
  leaveScreen();
  signals_->stopHere();
  TerminalSignals::armCrashRestore(restoringBytes(), shellModes);
  screenUp = true;
  tcsetattr(STDOUT_FILENO, TCSANOW, &programModes_);
  // The next refresh restores the program's screen, but for the keypad's
  // application mode: ncurses sends that only when it is asked for.
  keypad(stdscr, TRUE);
}

void TerminalBackend::readInput(KeyBuffer& keys) {
  std::vector<KeyCode> decoded;
  if (!typedAhead_.empty()) {
    decoder_.feed(typedAhead_, HostClock::now(), decoded);
    typedAhead_.clear();
  }
  for (;;) {
    struct pollfd input {
      STDIN_FILENO, POLLIN, 0
    };
    if (poll(&input, 1, 0) <= 0) break;
    if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      if (!quitStatus_) quitStatus_ = 128 + SIGHUP;  // the terminal went away
      break;
    }
    char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      if (!quitStatus_) quitStatus_ = 128 + SIGHUP;
      break;
    }
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), HostClock::now(), decoded);
  }
  decoder_.expire(HostClock::now(), decoded);
  takeKeys(decoded, keys);
}

void TerminalBackend::takeKeys(std::vector<KeyCode>& decoded, KeyBuffer& keys) {
  for (KeyCode& key : decoded) {
    // Ctrl+C as a byte, where the terminal sends it instead of a signal.
    if (key == characterKey('\x03')) {
      if (!quitStatus_) quitStatus_ = 128 + SIGINT;
      continue;
    }
    keys.push(std::move(key));
  }
}

void TerminalBackend::collectKeys(KeyBuffer& keys) {
  handleSignals();
  readInput(keys);
}

std::optional<int> TerminalBackend::quitRequested() {
  handleSignals();
  return quitStatus_;
}

bool TerminalBackend::frameWanted() const {
  if (!latest_) return false;
  return showsNothing() || latest_->revision() != shownRevision_;
}

// A pseudo-terminal's queue does not say how full it is, only whether it has
// room at all: a terminal that has not taken the whole frame before is
// behind, and this frame is dropped.
void TerminalBackend::refreshOrDrop(HostClock::time_point now) {
  output_.flush();
  if (output_.idle()) {
    refresh();
  } else {
    pacer_.dropped(now);
  }
}

void TerminalBackend::refresh() {
  const HostClock::time_point started = HostClock::now();
  // A resize shows the new layout at once, even over a frame not yet out.
  if (!output_.idle()) {
    painter_.forgetShown();
    if (images_) images_->forgetShown();
  }
  std::string frame;
  if (asImage(*latest_)) {
    // The cells' painter no longer knows what is on the screen.
    if (!imageUp_) painter_.forgetShown();
    // After Ctrl+Z ncurses puts its screen back (the alternate screen, the
    // modes) at its next update, which the image, drawn past it, must not
    // precede.
    if (images_->showsNothing()) {
      doupdate();
      if (capture_) frame = capture_->take();
    }
    imageUp_ = true;
    frame += images_->paint(*latest_);
  } else {
    if (imageUp_) frame = images_->leave();
    imageUp_ = false;
    frame += painter_.paint(*latest_);
  }
  output_.send(std::move(frame));
  shownRevision_ = latest_->revision();
  textShown_ = latest_->mode() == ScreenMode::Text;
  pacer_.refreshed(started, HostClock::now());
}

bool TerminalBackend::refreshWanted(Ticks until) const {
  return frameWanted() && (showsNothing() || pacer_.showsPictureUntil(until));
}

void TerminalBackend::show(const Screen& screen) {
  handleSignals();
  latest_ = &screen;
  const Ticks at = now();
  if (!frameWanted() || quitStatus_ == 128 + SIGHUP) {
    pacer_.spendMomentsUntil(at);  // the same picture as before was up
    return;
  }
  // The switch between the text and the graphics screen is always shown, so
  // that the line printed at start-up and the blank screen at the end appear.
  // Otherwise the picture is shown here if a moment passed while the program
  // ran, and else from waitUntil.
  const bool modeChanged = textShown_ != (screen.mode() == ScreenMode::Text);
  const HostClock::time_point hostNow = HostClock::now();
  if (!modeChanged && !(refreshWanted(at) && pacer_.terminalReady(hostNow))) return;
  refreshOrDrop(hostNow);
  pacer_.spendMomentsUntil(at);
}

void TerminalBackend::waitUntil(Ticks deadline, KeyBuffer& keys) {
  const HostClock::time_point until = start_ + toSteady(deadline);
  // The picture now on the screen stays there until the deadline: it is shown
  // at a refresh moment that falls before then, or as soon after it as the
  // terminal can take it.
  for (;;) {
    handleSignals();
    if (quitStatus_) return;
    HostClock::time_point now = HostClock::now();
    if (refreshWanted(toTicks(now - start_)) && pacer_.terminalReady(now)) {
      refreshOrDrop(now);
      pacer_.spendMomentsUntil(deadline);
      now = HostClock::now();
    }
    if (now >= until) break;
    HostClock::time_point wakeAt = until;
    if (refreshWanted(deadline)) {
      const HostClock::time_point moment =
          showsNothing() ? now : start_ + toSteady(pacer_.nextMoment());
      wakeAt = std::min(wakeAt, std::max(moment, pacer_.terminalReadyAt()));
    }
    if (auto due = decoder_.deadline()) wakeAt = std::min(wakeAt, *due);
    sleepUntil(std::max(wakeAt, now), keys);
  }
  pacer_.spendMomentsUntil(deadline);
}

// Sleeps until `wakeAt`, or until a key or a signal arrives.
void TerminalBackend::sleepUntil(HostClock::time_point wakeAt, KeyBuffer& keys) {
  const auto wait = wakeAt - HostClock::now();
  const auto clamped = std::max(HostClock::duration::zero(), wait);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clamped);
  const struct timespec timeout {
    static_cast<time_t>(seconds.count()),
        static_cast<long>(std::chrono::nanoseconds(clamped - seconds).count())
  };
  // The rest of a frame goes on as the terminal makes room.
  struct pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                          {signals_->wakeFd(), POLLIN, 0},
                          {output_.fd(), short(output_.idle() ? 0 : POLLOUT), 0}};
  const int ready = ppoll(fds, 3, &timeout, nullptr);
  if (ready > 0 && fds[2].revents) output_.flush();
  if (ready > 0 && fds[1].revents) signals_->drainWake();
  if (ready > 0 && fds[0].revents) readInput(keys);
  if (ready == 0 && decoder_.deadline()) {
    std::vector<KeyCode> decoded;
    decoder_.expire(HostClock::now(), decoded);
    takeKeys(decoded, keys);
  }
}

}  // namespace

Result<std::unique_ptr<Backend>> openTerminalBackend(std::optional<Graphics> graphics) {
  if (terminalInUse) return Failure{"the terminal is already in use"};
  const bool keys = isatty(STDIN_FILENO), picture = isatty(STDOUT_FILENO);
  if (!keys || !picture)
    return Failure{!keys && !picture ? "standard input and output are not a terminal"
                   : !keys           ? "standard input is not a terminal"
                                     : "standard output is not a terminal"};
  std::setlocale(LC_ALL, "");
  ORNAMENT_TRY_ASSIGN(const TerminalChoice choice,
                      probeTerminal({variable("TERM"), variable("COLORTERM"), nl_langinfo(CODESET)},
                                    lookUpTerminfo));
  if (tcgetattr(STDOUT_FILENO, &shellModes) != 0)
    return Failure{std::string("cannot read the terminal's modes: ") + std::strerror(errno)};
  // Asked before ncurses starts, so that nothing of the answers shows or
  // reaches the keys; not inside a multiplexer, which would answer for
  // itself, nor on the Linux console, nor when cells are asked for.
  GraphicsAnswers answers;
  std::string typedAhead;
  const bool multiplexer =
      insideMultiplexer(choice.entryName, std::getenv("TMUX"), std::getenv("STY"));
  if (graphics != Graphics::Braille && !multiplexer && worthAsking(choice.entryName))
    answers = askTerminal(STDIN_FILENO, STDOUT_FILENO, kAnswerPatience, typedAhead);
  else if (graphics)
    answers.cell = kernelCellSize(STDOUT_FILENO);
  chosenGraphics = chooseGraphics(graphics, multiplexer, answers);
  std::optional<ImagePainter> images;
  if (chosenGraphics != Graphics::Braille) {
    if (!answers.cell.known())
      return Failure{"the terminal does not say the size of its cells in pixels, which " +
                     std::string(graphicsName(chosenGraphics)) + " images need"};
    images.emplace(chosenGraphics, answers.cell);
  }
  auto signals = std::make_unique<TerminalSignals>();
  ORNAMENT_TRY(signals->install());
  // ncurses writes through a descriptor of its own, which CursesCapture
  // takes over.
  const int cursesFd = dup(STDOUT_FILENO);
  std::FILE* cursesOutput = cursesFd >= 0 ? fdopen(cursesFd, "w") : nullptr;
  if (!cursesOutput) {
    const int error = errno;
    if (cursesFd >= 0) close(cursesFd);
    return Failure{std::string("cannot open the terminal for output: ") + std::strerror(error)};
  }
  SCREEN* terminal = nullptr;
  {
    const StartingSize size;
    terminal = newterm(choice.entryName.c_str(), cursesOutput, stdin);
  }
  if (terminal == nullptr) {
    std::fclose(cursesOutput);
    return Failure{"ncurses cannot start on TERM=" + choice.entryName};
  }
  set_term(terminal);
  TerminalSignals::armCrashRestore(restoringBytes(), shellModes);
  screenUp = true;
  terminalInUse = true;
  static bool atExitRegistered = false;
  if (!atExitRegistered) atExitRegistered = std::atexit(restoreAtExit) == 0;
  return std::unique_ptr<Backend>(
      std::make_unique<TerminalBackend>(terminal, cursesOutput, std::move(signals), choice,
                                        std::move(images), std::move(typedAhead)));
}

}  // namespace ornament
