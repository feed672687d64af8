// ornament-record: runs ornament once without a screen, on a virtual clock,
// and writes what happened and what the screen showed.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/Display.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"
#include "record/AtomicFile.h"
#include "record/CommitGroup.h"
#include "record/Interruption.h"
#include "record/PlaybackWatch.h"
#include "record/Progress.h"
#include "record/RecordOptions.h"
#include "record/RecordingBackend.h"
#include "record/TraceWriter.h"
#if ORNAMENT_IMAGE_OUTPUTS
#include "record/FrameFiles.h"
#include "record/LoopGif.h"
#include "record/PagesDirectory.h"
#include "record/RunGif.h"
#include "record/StillPng.h"
#include "record/Video.h"
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sys/stat.h>
#endif

namespace {

using namespace ornament;

#ifdef __EMSCRIPTEN__
// Under node the file system reports a umask of 0777, which would make every
// file mode 0000: take node's own.
EM_JS(int, hostUmask, (), { return process.umask(); });
#endif

int fail(const std::string& message) {
  std::fprintf(stderr, "ornament-record: %s\n", printable(message).c_str());
  return 1;
}

// What the progress bar says is being recorded.
std::string outputNames(const RecordOptions& options) {
  std::string names;
  const std::pair<const char*, bool> outputs[] = {
      {"trace", options.tracePath && *options.tracePath != "-"},
      {"video", bool(options.videoPath)},
      {"whole-run GIF", bool(options.gifRunPath)},
      {"frames", bool(options.framesDir)}};
  for (const auto& [name, asked] : outputs)
    if (asked) names += (names.empty() ? "" : ", ") + std::string(name);
  return names.empty() ? "the run" : names;
}

int record(const RecordOptions& options) {
#if !ORNAMENT_IMAGE_OUTPUTS
  if (options.videoPath || options.gifRunPath || options.framesDir || options.gifPath ||
      options.stillPath || options.pagesDir)
    return fail(
        "this build writes traces only; images and video come from the native ornament-record");
#endif
  // Every output, once whole, waits here until all of them are: a run that
  // fails or is interrupted on the way leaves none of them.
  CommitGroup outputs;
  std::unique_ptr<AtomicFile> traceFile;
  std::FILE* traceStream = nullptr;
  if (options.tracePath) {
    if (*options.tracePath == "-") {
      traceStream = stdout;
    } else {
      traceFile = std::make_unique<AtomicFile>(*options.tracePath, &outputs);
      if (!traceFile->stream()) return fail(traceFile->error());
      traceStream = traceFile->stream();
    }
  }
  // A large buffer: a full run writes some 190,000 trace lines.
  static char traceBuffer[1 << 16];
  if (traceStream) std::setvbuf(traceStream, traceBuffer, _IOFBF, sizeof traceBuffer);

  // The outputs that follow the run as it goes, each started before it.
  std::vector<TimelineOutput*> timeline;
#if ORNAMENT_IMAGE_OUTPUTS
  std::unique_ptr<Video> video;
  std::unique_ptr<RunGif> runGif;
  std::unique_ptr<FrameFiles> frames;
  if (options.videoPath) {
    video = std::make_unique<Video>(*options.videoPath, options.videoScale(), &outputs);
    if (auto problem = video->error(); !problem.empty()) return fail(problem);
    timeline.push_back(video.get());
  }
  if (options.gifRunPath) {
    runGif = std::make_unique<RunGif>(*options.gifRunPath, options.imageScale(), &outputs);
    if (!runGif->error().empty()) return fail(runGif->error());
    timeline.push_back(runGif.get());
  }
  if (options.framesDir) {
    frames = std::make_unique<FrameFiles>(*options.framesDir, options.imageScale(), &outputs);
    if (!frames->error().empty()) return fail(frames->error());
    timeline.push_back(frames.get());
  }
#endif

  Progress progress(isatty(STDERR_FILENO) ? stderr : nullptr, options.stop, outputNames(options));
  TraceWriter trace(traceStream);
  PlaybackWatch watch(traceStream ? &trace : nullptr);
  RecordingBackend backend(options.keys, options.stop, timeline, watch,
                           [&](Ticks now, std::int64_t polls) { progress.update(now, polls); });
  Display display(backend);
  display.setObserver(&watch);
  try {
    runProgram(display, drawOrnament);
  } catch (const PowerOff&) {
    // The run reached its stop moment.
  }
  [[maybe_unused]] const Ticks end = backend.now();
  const auto failWith = [&](const std::string& problem) -> int {
    progress.clear();
    return fail(problem);
  };

  const auto written = [&](const std::string& problem) {
    throwIfInterrupted();
    return problem.empty();
  };
#if ORNAMENT_IMAGE_OUTPUTS
  for (auto [output, path] : {std::pair<TimelineOutput*, const std::optional<std::string>*>{
                                  video.get(), &options.videoPath},
                              {runGif.get(), &options.gifRunPath},
                              {frames.get(), &options.framesDir}}) {
    if (!output) continue;
    progress.writing(**path);
    if (auto problem = output->finish(end); !written(problem)) return failWith(problem);
  }
  if (options.gifPath) {
    progress.writing(*options.gifPath);
    auto problem = writeLoopGif(display.screen(), watch.pauseSteps(), options.imageScale(),
                                *options.gifPath, &outputs);
    if (!written(problem)) return failWith(problem);
  }
  if (options.stillPath)
    if (auto problem =
            writeStillPng(display.screen(), options.imageScale(), *options.stillPath, &outputs);
        !written(problem))
      return failWith(problem);
  if (options.pagesDir)
    if (auto problem = writePagesDirectory(display.screen(), *options.pagesDir, &outputs);
        !written(problem))
      return failWith(problem);
#endif
  if (traceFile) {
    progress.writing(*options.tracePath);
    if (!written(traceFile->commit() ? "" : traceFile->error()))
      return failWith(traceFile->error());
  }
  if (traceStream == stdout && std::fflush(stdout) != 0)
    return failWith("standard output: write failed");
  // All whole: now they take their places together. Once they have, the run
  // is done, whatever signal arrives.
  throwIfInterrupted();
  if (auto problem = outputs.commit(); !problem.empty()) {
    throwIfInterrupted();
    return failWith(problem);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  umask(mode_t(hostUmask()));
#endif
  // From the start, so that a signal at any moment ends the run in one line.
  catchInterruptions();
  auto parsed = parseRecordOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (auto* usage = std::get_if<UsageError>(&parsed)) {
    std::fprintf(stderr, "ornament-record: %s\n", usage->message.c_str());
    return 2;
  }
  const RecordOptions& options = std::get<RecordOptions>(parsed);
  if (options.help) {
    std::fputs(kRecordUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(kRecordVersion, stdout);
    return 0;
  }
  try {
    return record(options);
  } catch (const Interrupted& interrupted) {
    // Every output has been abandoned on the way here, its temporary removed.
    std::fprintf(stderr,
                 "ornament-record: interrupted by signal %d (%s); unfinished outputs not written\n",
                 interrupted.signal, strsignal(interrupted.signal));
    dieOf(interrupted.signal);
  }
}
