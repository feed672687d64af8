#include "record/Progress.h"

#include <algorithm>
#include <cmath>

namespace ornament {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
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
  draw(stop_.value > 0 ? done / double(stop_.value) : 1.0, "recording " + what_);
}

void Progress::writing(const std::string& what) {
  if (!out_ || HostClock::now() - started_ < quietStart_) return;
  draw(1.0, "writing " + what);
}

void Progress::draw(double share, const std::string& what) {
  // \r and erase-to-end: the bar is redrawn in place on one line.
  std::fprintf(out_, "\r%s %s\033[K", bar(share, kBarWidth).c_str(), what.c_str());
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
