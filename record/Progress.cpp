#include "record/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "base/PrintableText.h"

namespace ornament {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30, kNarrowestBar = 10;
constexpr int kUnknownColumns = 80;

// The columns `text` takes at most: one for an ASCII character, two for any
// other (it may be a wide one).
int columnsOf(std::string_view text) {
  int columns = 0;
  for (unsigned char c : text)
    if (c < 0x80) {
      ++columns;
    } else if (c >= 0xC0) {
      columns += 2;
    }
  return columns;
}

// `text` as it fits in `room` columns: whole, or its end after "...", for a
// file's name is at the end of its path; never cut inside a character.
std::string fitToColumns(const std::string& text, int room) {
  if (columnsOf(text) <= room) return text;
  constexpr std::string_view kCut = "...";
  const int left = room - int(kCut.size());
  if (left <= 0) return std::string(kCut.substr(0, std::size_t(std::max(room, 0))));
  std::size_t start = text.size();
  int used = 0;
  while (start > 0) {
    std::size_t lead = start - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    used += static_cast<unsigned char>(text[lead]) < 0x80 ? 1 : 2;
    if (used > left) break;
    start = lead;
  }
  return std::string(kCut) + text.substr(start);
}

int terminalColumns(std::FILE* out) {
  struct winsize size {};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kUnknownColumns;
}
}  // namespace

Progress::Progress(std::FILE* out, RunMoment stop, std::string what,
                   std::chrono::milliseconds quietStart)
    : out_(out), stop_(stop), what_(std::move(what)), quietStart_(quietStart) {}

Progress::~Progress() {
  clear();
}

std::string Progress::bar(double share, int width) {
  share = std::clamp(share, 0.0, 1.0);
  const int filled = int(std::floor(share * width));
  // Appended, not "[" + ...: GCC 12 warns falsely (-Wrestrict) on the
  // insertion at the front that operator+ does for a literal and a temporary.
  std::string text = "[";
  text.append(std::size_t(filled), '#').append(std::size_t(width - filled), ' ').append("] ");
  return text.append(std::to_string(int(std::floor(share * 100)))).append("%");
}

void Progress::update(Ticks now, std::int64_t polls) {
  if (!out_) return;
  const auto wall = HostClock::now();
  if (wall - started_ < quietStart_ || (shown_ && wall - lastDrawn_ < kRedrawEvery)) return;
  lastDrawn_ = wall;
  const double done = stop_.kind == RunMoment::Kind::Time ? double(now) : double(polls);
  // A stop value of 0 counts as done, which avoids dividing by zero.
  draw(stop_.value > 0 ? done / double(stop_.value) : 1.0, "recording " + what_);
}

void Progress::writing(const std::string& what) {
  if (!out_ || HostClock::now() - started_ < quietStart_) return;
  draw(1.0, "writing " + what);
}

std::string Progress::line(double share, const std::string& what, int columns) {
  const std::string text = printable(what);
  const int room = columns - 1;
  const int besideBar = int(bar(share, 0).size()) + 1;  // "[] 25%" and a space
  const int width = std::min(kBarWidth, room - besideBar - columnsOf(text));
  std::string start = bar(share, std::max(width, kNarrowestBar)) + " ";
  // Too narrow for a bar: the share alone.
  if (int(start.size()) + 1 > room) start = bar(share, 0).substr(3) + " ";
  if (int(start.size()) > room) return start.substr(0, std::size_t(std::max(room, 0)));
  return start + fitToColumns(text, room - int(start.size()));
}

void Progress::draw(double share, const std::string& what) {
  // \r and erase-to-end: the bar is redrawn in place on one line, which the
  // terminal's width is read for each time (it may have been resized).
  std::fprintf(out_, "\r%s\033[K", line(share, what, terminalColumns(out_)).c_str());
  std::fflush(out_);
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace ornament
