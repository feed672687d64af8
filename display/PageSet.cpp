#include "display/PageSet.h"

#include <algorithm>

namespace ornament {

static_assert(std::tuple_size_v<Page> <= 65536, "a logged pixel's index is 16 bits");

const Page& PageSet::read(int page) const {
  if (page == copyDestination_) makeNotedCopy();
  return pages_.at(page);
}

void PageSet::keepForCopy(int index, std::uint8_t colourAtCopy) {
  if (sourceLog_.size() == kMaxLoggedPixels) {
    makeNotedCopy();
    return;
  }
  sourceLog_.push_back({static_cast<std::uint16_t>(index), colourAtCopy});
}

void PageSet::makeNotedCopy() const {
  if (copyDestination_ < 0) return;
  Page& destination = pages_[copyDestination_];
  destination = pages_[copySource_];
  // Newest first, so that a pixel drawn on twice gets its oldest colour back.
  for (auto logged = sourceLog_.rbegin(); logged != sourceLog_.rend(); ++logged)
    destination[logged->index] = logged->colourAtCopy;
  forgetNotedCopy();
}

void PageSet::forgetNotedCopy() const {
  copySource_ = copyDestination_ = -1;
  sourceLog_.clear();
}

void PageSet::fill(int page, std::uint8_t colour) {
  if (page == copyDestination_)
    forgetNotedCopy();  // the whole destination is overwritten
  else if (page == copySource_)
    makeNotedCopy();
  pages_[page].fill(colour);
}

void PageSet::fillAll(std::uint8_t colour) {
  forgetNotedCopy();
  for (Page& page : pages_) page.fill(colour);
}

void PageSet::copy(int source, int destination) {
  if (source == destination) return;
  if (destination == copyDestination_)
    forgetNotedCopy();  // overwritten before anybody read it
  else
    makeNotedCopy();  // one noted copy at a time
  copySource_ = source;
  copyDestination_ = destination;
}

}  // namespace ornament
