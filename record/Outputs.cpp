/*
 * Carries the requested outputs through their life: start() makes them from the table's makers,
 * finish() completes each one, and commit() places the results through the shared group. They are
 * to be called in that order, and a failure in one step is returned at once, leaving later outputs
 * untouched.
 */
#include "record/Outputs.h"

#include <algorithm>

#include "record/Interruption.h"
#include "record/Progress.h"
#include "record/RecordOptions.h"

namespace ornament {

Status Outputs::start(const RecordOptions& options) {
  // A separate pass, so that a null maker is refused before any output has been started, and is
  // never called below.
  for (const OutputDescription& output : outputTable())
    if (options.output(output.id) && !output.make)
      return Failure{
          "this build writes traces only; images and video come from the native ornament-record"};
  for (const OutputDescription& output : outputTable()) {
    const auto& path = options.output(output.id);
    if (!path) continue;
    ORNAMENT_TRY_ASSIGN(std::unique_ptr<Output> made, output.make(*path, options, group_));
    started_.push_back({&output, *path, std::move(made)});
  }
  return {};
}

std::vector<Output*> Outputs::followers() const {
  std::vector<Output*> following;
  for (const Started& started : started_)
    if (started.output->followsRun()) following.push_back(started.output.get());
  return following;
}

DisplayObserver* Outputs::events() const {
  // The first output with a non-null observer wins; later ones are not asked.
  for (const Started& started : started_)
    if (DisplayObserver* events = started.output->events()) return events;
  return nullptr;
}

std::string Outputs::names() const {
  std::string names;
  for (const Started& started : started_) {
    const std::string_view name = started.description->progressName;
    // With --video and --gif-run this gives "whole-run GIF, video", in table order whatever the
    // order of the options.
    if (name.empty() || started.path == kStandardOutput) continue;
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names.empty() ? "the run" : names;
}

Status Outputs::finish(const RunEnd& end, Progress& progress) {
  std::vector<Started*> order;
  for (Started& started : started_) order.push_back(&started);
  std::stable_partition(order.begin(), order.end(),
                        [](const Started* started) { return started->output->followsRun(); });
  for (Started* started : order) {
    if (started->path != kStandardOutput) progress.writing(started->path);
    Status finished = started->output->finish(end);
    // Before the result is looked at, so that an interruption takes precedence over the failure it
    // caused.
    throwIfInterrupted();
    if (!finished) return finished;
  }
  return {};
}

Status Outputs::commit() {
  throwIfInterrupted();
  Status placed = group_.commit();
  if (!placed) throwIfInterrupted();
  return placed;
}

}  // namespace ornament
