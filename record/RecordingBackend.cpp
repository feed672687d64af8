#include "record/RecordingBackend.h"

#include "record/Interruption.h"

namespace ornament {

RecordingBackend::RecordingBackend(std::vector<ScheduledKey> keys, std::optional<RunMoment> stop,
                                   std::vector<Output*> outputs, const PlaybackWatch& watch,
                                   std::function<void(Ticks, std::int64_t)> onProgress)
    : HeadlessBackend(std::move(keys), stop),
      outputs_(std::move(outputs)),
      watch_(watch),
      onProgress_(std::move(onProgress)) {}

void RecordingBackend::show(const Screen& screen) {
  throwIfInterrupted();
  if (onProgress_) onProgress_(now(), pollCount());
  // Reading the visible page makes the copies onto it that are still owed:
  // only an output that follows the screen pays for them.
  if (outputs_.empty()) return;
  const Page& picture = screen.mode() == ScreenMode::Graphics ? screen.visiblePixels() : blank_;
  for (Output* output : outputs_) output->show(now(), picture, watch_.inPlayback());
}

}  // namespace ornament
