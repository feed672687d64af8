#include "tests/record/TraceScreens.h"

#include <sstream>

namespace ornament::testing {

TraceScreens::TraceScreens(const std::string& trace, std::vector<Ticks> wanted)
    : wanted_(std::move(wanted)), pages_(kPageCount) {
  std::istringstream in(trace);
  std::string line, before, twoBefore;
  std::uint64_t pause = 0;
  bool ended = false;
  for (; std::getline(in, line); twoBefore = before, before = line) {
    std::istringstream fields(line);
    std::string event;
    fields >> event;
    if (event == "plot") {
      int page, colour;
      std::string x, y, px, py;
      fields >> page >> x >> y >> colour >> px >> py;
      if (px != "-") pages_[page][std::stoi(py) * kScreenWidthPx + std::stoi(px)] = colour;
    } else if (event == "clear" && line != "clear text") {
      // Only start-up clears, while every page is blank.
    } else if (event == "copy") {
      int source, destination;
      fields >> source >> destination;
      pages_[destination] = pages_[source];
    } else if (event == "wait") {
      fields >> pause;
    } else if (event == "poll") {
      // A presentFrame polls after its page switch and copy; its time passed
      // just before. A playback page's time passes after its Enter poll.
      if (twoBefore.starts_with("pages ")) {
        shown(23, false);
      } else if (pause > 0) {
        shown(Ticks(pause) * 14, true);
        pause = 0;
      }
    } else if (event == "end") {
      ended = true;
    }
  }
  if (ended) pages_[0] = Page{};  // the text screen, black
  const bool playback = !stretches_.empty() && stretches_.back().playback;
  stretches_.push_back({now_, -1, playback});
  for (; next_ < wanted_.size(); ++next_) screens_.push_back(pages_[0]);
}

void TraceScreens::shown(Ticks duration, bool playback) {
  stretches_.push_back({now_, now_ + duration, playback});
  for (; next_ < wanted_.size() && wanted_[next_] < now_ + duration; ++next_)
    screens_.push_back(pages_[0]);
  now_ += duration;
}

}  // namespace ornament::testing
