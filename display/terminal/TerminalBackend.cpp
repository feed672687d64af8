#include "display/terminal/TerminalBackend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "display/Palette.h"
#include "display/terminal/TerminalInfo.h"

// Last: curses.h defines macros with common names (erase, clear, move).
#include <curses.h>

namespace ornament {

namespace {

// ---- What the signal handlers share with the program ---------------------
// Handlers only note what happened and wake the program's poll through a
// pipe; the program acts on it between frames, where ncurses may be called.

volatile sig_atomic_t quitSignal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t continued = 0;
int wakePipe[2] = {-1, -1};

// For a crash: the bytes that take the terminal back out of the program's
// screen, worked out beforehand, and the modes the terminal had before.
// Sending them and setting the modes is all a crashing process can safely do.
volatile sig_atomic_t terminalOpen = 0;
char restoreBytes[256];
std::size_t restoreLength = 0;
struct termios shellModes;

void wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

void onQuit(int signal) {
  quitSignal = signal;
  wake();
}
void onResize(int) {
  resized = 1;
  wake();
}
void onSuspend(int) {
  suspendAsked = 1;
  wake();
}
void onContinue(int) {
  continued = 1;
  resized = 1;  // the terminal may have changed size while we were stopped
  wake();
}

void restoreTerminalNow() {
  if (!terminalOpen) return;
  terminalOpen = 0;
  for (std::size_t sent = 0; sent < restoreLength;) {
    const ssize_t n = write(STDOUT_FILENO, restoreBytes + sent, restoreLength - sent);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  tcsetattr(STDOUT_FILENO, TCSANOW, &shellModes);
}

void onCrash(int signal) {
  const int saved = errno;
  restoreTerminalNow();
  errno = saved;
  // The handler was reset on entry: the signal, raised again, does what it
  // would have done (a core dump), once this handler returns.
  raise(signal);
}

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP};

struct SavedHandler {
  int signal;
  struct sigaction action;
};
std::vector<SavedHandler> savedHandlers;

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  SavedHandler saved{signal, {}};
  sigaction(signal, &action, &saved.action);
  savedHandlers.push_back(saved);
}

// Installed before ncurses starts, so that ncurses, seeing them, installs
// none of its own (its SIGINT handler would exit with its own status).
void installHandlers() {
  for (int s : kQuitSignals) handle(s, onQuit, SA_RESTART);
  handle(SIGWINCH, onResize, SA_RESTART);
  handle(SIGTSTP, onSuspend, SA_RESTART);
  handle(SIGCONT, onContinue, SA_RESTART);
  for (int s : kCrashSignals) handle(s, onCrash, SA_RESETHAND);
}

void restoreHandlers() {
  for (auto it = savedHandlers.rbegin(); it != savedHandlers.rend(); ++it)
    sigaction(it->signal, &it->action, nullptr);
  savedHandlers.clear();
}

bool openWakePipe() {
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) == 0) return true;
  wakePipe[0] = wakePipe[1] = -1;
  return false;
}

void closeWakePipe() {
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void drainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Called at exit() should the program leave without closing the terminal.
void restoreAtExit() {
  if (terminalOpen) {
    endwin();
    terminalOpen = 0;
  }
}

std::string capability(const char* name) {
  return terminfoBytes(name);
}

// The bytes that undo the program's settings, in the order endwin sends them.
void prepareCrashRestore() {
  const std::string bytes = capability("sgr0") + capability("op") + capability("cnorm") +
                            capability("rmkx") + capability("rmcup");
  restoreLength = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
}

bool openTerminal = false;  // only one backend at a time: ncurses has one state

}  // namespace

std::unique_ptr<Backend> openTerminalBackend(std::string& whyNot) {
  if (openTerminal) {
    whyNot = "the terminal is already in use";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    whyNot = "standard input and output are not a terminal";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  const char* termVariable = std::getenv("TERM");
  const std::string term = termVariable ? termVariable : "";
  if (term.empty()) {
    whyNot = "TERM is not set";
    return nullptr;
  }
  const auto entry = lookUpTerminfo(term);
  if (!entry) {
    whyNot = "no terminfo entry for TERM=" + term;
    return nullptr;
  }
  if (!entry->positionsCursor) {
    whyNot = "the terminal (TERM=" + term + ") cannot position its cursor";
    return nullptr;
  }
  // ncurses sends RGB colours only through a direct-colour entry; a terminal
  // that says it takes them gets its family's one, where the system has it.
  const char* colortermVariable = std::getenv("COLORTERM");
  const std::string colorterm = colortermVariable ? colortermVariable : "";
  std::string entryName = term;
  bool directEntry = entry->colours >= 0x1000000;
  if (!directEntry && colortermSaysDirect(colorterm)) {
    const std::string sibling = directSibling(term);
    if (auto direct = lookUpTerminfo(sibling); direct && direct->colours >= 0x1000000) {
      entryName = sibling;
      directEntry = true;
    }
  }
  const ColourDepth depth = chooseColourDepth(colorterm, entry->colours, directEntry);
  const CellPattern pattern = chooseCellPattern(nl_langinfo(CODESET), term);

  if (tcgetattr(STDOUT_FILENO, &shellModes) != 0) {
    whyNot = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  if (!openWakePipe()) {
    whyNot = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  quitSignal = 0;
  resized = 0;
  suspendAsked = 0;
  continued = 0;
  installHandlers();
  SCREEN* terminal = newterm(entryName.c_str(), stdout, stdin);
  if (terminal == nullptr) {
    restoreHandlers();
    closeWakePipe();
    whyNot = "ncurses cannot start on TERM=" + entryName;
    return nullptr;
  }
  set_term(terminal);
  prepareCrashRestore();
  terminalOpen = 1;
  openTerminal = true;
  static bool atExitRegistered = false;
  if (!atExitRegistered) atExitRegistered = std::atexit(restoreAtExit) == 0;
  return std::unique_ptr<Backend>(new TerminalBackend(terminal, pattern, depth));
}

TerminalBackend::TerminalBackend(::screen* terminal, CellPattern pattern, ColourDepth depth)
    : terminal_(terminal), pattern_(pattern), depth_(depth), start_(HostClock::now()) {
  cbreak();  // keys one at a time; Ctrl+C, Ctrl+Z and Ctrl+\ stay signals
  noecho();
  nonl();
  keypad(stdscr, TRUE);  // application keypad: keypad Enter sends ESC O M
  leaveok(stdscr, TRUE);
  curs_set(0);
  // Keys are read here, not by ncurses; a refresh must never stop half-way
  // because one is waiting.
  typeahead(-1);
  setUpColours();
  layOut();
}

TerminalBackend::~TerminalBackend() {
  // A terminal that has stopped reading (a frozen link, Ctrl+S) would hold
  // the program forever in the write of the restoring bytes; after a second
  // it only gets its modes back.
  struct pollfd output {
    STDOUT_FILENO, POLLOUT, 0
  };
  if (poll(&output, 1, 1000) == 1 && output.revents == POLLOUT) {
    endwin();
  } else {
    tcsetattr(STDOUT_FILENO, TCSANOW, &shellModes);
  }
  terminalOpen = 0;
  delscreen(terminal_);
  restoreHandlers();
  closeWakePipe();
  openTerminal = false;
}

// Colour pair c + 1 draws PC colour c on the terminal's own background. The
// PC's background was black, as most terminals' is; keeping the terminal's
// saves sending a background colour with every change of colour, which would
// make up a third of what the picture costs.
void TerminalBackend::setUpColours() {
  if (depth_ == ColourDepth::None || !has_colors() || start_color() != OK) {
    depth_ = ColourDepth::None;
    return;
  }
  use_default_colors();
  for (int c = 0; c < kColourCount; ++c) {
    switch (depth_) {
      case ColourDepth::Direct:
        init_extended_pair(c + 1, packedRgb(kPalette[c]), -1);
        break;
      case ColourDepth::Ansi16:
        init_extended_pair(c + 1, ansiColour(c), -1);
        break;
      default:  // the bright half by the bold attribute, see putCell
        init_extended_pair(c + 1, ansiColour(c) & 7, -1);
        break;
    }
  }
}

void TerminalBackend::layOut() {
  getmaxyx(stdscr, rows_, columns_);
  picture_ = layOutTerminalPicture(columns_, rows_);
  shownCells_.clear();
  shown_ = Shown::Nothing;
  redrawWhole_ = true;
}

void TerminalBackend::handleSignals() {
  if (quitSignal && !quitStatus_) quitStatus_ = 128 + quitSignal;
  if (suspendAsked) {
    suspendAsked = 0;
    if (!quitStatus_) suspend();
  }
  if (continued) {
    // Stopped by something other than Ctrl+Z: whatever ran meanwhile may have
    // changed the modes and the screen.
    continued = 0;
    reset_prog_mode();
    clearok(curscr, TRUE);
    redrawWhole_ = true;
  }
  if (resized) {
    resized = 0;
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      resize_term(size.ws_row, size.ws_col);
    layOut();
    clearok(curscr, TRUE);
    // A resize shows the new layout at once, not at the next frame.
    if (latest_ && !quitStatus_) draw(*latest_);
  }
}

void TerminalBackend::suspend() {
  endwin();
  terminalOpen = 0;
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);  // stops here until the shell continues the program
  sigaction(SIGTSTP, &ours, nullptr);
  terminalOpen = 1;
  continued = 0;
  // The next refresh restores the program's modes and screen; all of it is
  // drawn again.
  resized = 1;
  redrawWhole_ = true;
}

void TerminalBackend::readInput(KeyBuffer& keys) {
  std::vector<KeyCode> decoded;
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

Ticks TerminalBackend::now() {
  return toTicks(HostClock::now() - start_);
}

std::optional<int> TerminalBackend::quitRequested() {
  handleSignals();
  return quitStatus_;
}

bool TerminalBackend::frameWanted() const {
  if (!latest_) return false;
  return redrawWhole_ || latest_->revision() != shownRevision_ || shown_ == Shown::Nothing;
}

// Whether the terminal has taken what was sent before. A pseudo-terminal's
// queue does not say how full it is, only whether it has room at all; a
// terminal that has none is behind, and the frame waits.
bool TerminalBackend::terminalKeepsUp() const {
  struct pollfd output {
    STDOUT_FILENO, POLLOUT, 0
  };
  return poll(&output, 1, 0) == 1 && (output.revents & POLLOUT);
}

void TerminalBackend::show(const Screen& screen) {
  handleSignals();
  latest_ = &screen;
  if (!frameWanted() || quitStatus_ == 128 + SIGHUP) return;
  // The switch between the text and the graphics screen is always shown, so
  // that the line printed at start-up and the blank screen at the end appear.
  const Shown wanted = screen.mode() == ScreenMode::Text ? Shown::Text : Shown::Picture;
  const bool modeChanged = (shown_ == Shown::Text) != (wanted == Shown::Text);
  if (!modeChanged && HostClock::now() < nextRefresh_) return;  // drawn from waitUntil
  if (!terminalKeepsUp()) {
    nextRefresh_ = HostClock::now() + kRefreshPeriod;
    return;
  }
  draw(screen);
}

void TerminalBackend::waitUntil(Ticks deadline, KeyBuffer& keys) {
  const HostClock::time_point until = start_ + toSteady(deadline);
  for (;;) {
    handleSignals();
    if (quitStatus_) return;
    HostClock::time_point now = HostClock::now();
    if (frameWanted() && now >= nextRefresh_) {
      if (terminalKeepsUp()) {
        draw(*latest_);
      } else {
        nextRefresh_ = now + kRefreshPeriod;  // skipped, not queued
      }
      now = HostClock::now();
    }
    if (now >= until) return;
    HostClock::time_point wakeAt = until;
    if (frameWanted()) wakeAt = std::min(wakeAt, nextRefresh_);
    if (auto due = decoder_.deadline()) wakeAt = std::min(wakeAt, *due);
    const auto wait = std::max(HostClock::duration::zero(), wakeAt - now);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const struct timespec timeout {
      static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())
    };
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    const int ready = ppoll(fds, 2, &timeout, nullptr);
    if (ready > 0 && fds[1].revents) drainWakePipe();
    if (ready > 0 && fds[0].revents) readInput(keys);
    if (ready == 0 && decoder_.deadline()) {
      std::vector<KeyCode> decoded;
      decoder_.expire(HostClock::now(), decoded);
      takeKeys(decoded, keys);
    }
  }
}

void TerminalBackend::draw(const Screen& screen) {
  const HostClock::time_point started = HostClock::now();
  if (screen.mode() == ScreenMode::Text) {
    drawText(screen);
  } else if (!picture_) {
    drawTooSmall();
  } else {
    drawPicture(screen);
  }
  wnoutrefresh(stdscr);
  doupdate();
  shownRevision_ = screen.revision();
  redrawWhole_ = false;
  // A refresh that took long was held up by a terminal that cannot take the
  // bytes as fast as they come (a slow link): give it as long again to drain
  // before the next, so that frames are dropped rather than piled up.
  const HostClock::time_point finished = HostClock::now();
  nextRefresh_ = std::max(started + kRefreshPeriod, finished + (finished - started));
}

void TerminalBackend::drawText(const Screen& screen) {
  erase();
  int row = 0;
  for (const std::string& line : screen.textLines()) {
    if (row >= rows_) break;
    // The PC's text screen: light grey on black.
    attr_set(A_NORMAL, static_cast<short>(depth_ == ColourDepth::None ? 0 : 8), nullptr);
    mvaddnstr(row++, 0, line.c_str(), columns_);
  }
  shown_ = Shown::Text;
  shownCells_.clear();
}

void TerminalBackend::drawTooSmall() {
  if (shown_ == Shown::TooSmall && !redrawWhole_) return;
  erase();
  const std::string message = "Enlarge the terminal to " + std::to_string(kMinTerminalColumns) +
                              "x" + std::to_string(kMinTerminalRows);
  attr_set(A_NORMAL, static_cast<short>(depth_ == ColourDepth::None ? 0 : 16), nullptr);
  const int length = static_cast<int>(message.size());
  mvaddnstr(rows_ / 2, std::max(0, (columns_ - length) / 2), message.c_str(), columns_);
  shown_ = Shown::TooSmall;
  shownCells_.clear();
}

void TerminalBackend::drawPicture(const Screen& screen) {
  const CellRect& p = *picture_;
  std::vector<Cell> cells = pictureCells(screen.visiblePixels(), p.columns, p.rows, pattern_);
  if (shown_ != Shown::Picture || shownCells_.size() != cells.size()) {
    erase();
    shownCells_.assign(cells.size(), Cell{});
  }
  // Only changed cells are touched; ncurses then sends only what differs
  // from what the terminal shows.
  for (std::size_t i : planCellUpdate(shownCells_, cells, p.columns))
    putCell(p.top + static_cast<int>(i) / p.columns, p.left + static_cast<int>(i) % p.columns,
            cells[i]);
  shownCells_ = std::move(cells);
  shown_ = Shown::Picture;
}

void TerminalBackend::putCell(int row, int column, Cell cell) {
  const wchar_t glyph[2] = {static_cast<wchar_t>(cellCharacter(cell, pattern_)), L'\0'};
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (depth_ != ColourDepth::None) {
    pair = static_cast<short>(cell.colour + 1);
    if (depth_ == ColourDepth::Ansi8 && cell.colour >= 8) attributes = A_BOLD;
  }
  cchar_t character;
  setcchar(&character, glyph, attributes, pair, nullptr);
  mvadd_wch(row, column, &character);
}

}  // namespace ornament
