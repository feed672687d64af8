/*
 * Maps each output id to its option, help text and maker function, so that callers walk one
 * constexpr table and need not know the output classes. The makers share one signature and come in
 * two kinds: some start their output at once, others return an object holding a closure that does
 * its work when finish() receives the RunEnd. Without ORNAMENT_IMAGE_OUTPUTS, the makers other
 * than makeTrace become null pointers of the same names, so the table's text serves both builds.
 * Compile-time checks tie a row's position to its id, which lets describe() index directly.
 */
#include "record/OutputTable.h"

#include <functional>

#include "record/Output.h"
#include "record/RecordOptions.h"
#include "record/TraceFile.h"
#if ORNAMENT_IMAGE_OUTPUTS
#include "record/FrameFiles.h"
#include "record/LoopGif.h"
#include "record/LoopVideo.h"
#include "record/LoopWebp.h"
#include "record/PagesDirectory.h"
#include "record/RunGif.h"
#include "record/StillPng.h"
#include "record/TimelineFrom.h"
#include "record/Video.h"
#endif

namespace ornament {

namespace {

// The options go unnamed because a trace has no look or scale to read from them; they are there to
// fit MakeOutput.
Result<std::unique_ptr<Output>> makeTrace(const std::string& path, const RecordOptions&,
                                          CommitGroup& group) {
  return TraceFile::start(path, group);
}

#if ORNAMENT_IMAGE_OUTPUTS
// An output made from what the run left, once it has ended.
class MadeAtTheEnd : public Output {
 public:
  // finish() does nothing but call `write`, so a failure to write surfaces there and not when the
  // output is made.
  explicit MadeAtTheEnd(std::function<Status(const RunEnd&)> write) : write_(std::move(write)) {}
  Status finish(const RunEnd& end) override { return write_(end); }

 private:
  std::function<Status(const RunEnd&)> write_;
};

// Cannot fail itself; it returns a Result so that a maker can hand it straight back.
Result<std::unique_ptr<Output>> atTheEnd(std::function<Status(const RunEnd&)> write) {
  return std::unique_ptr<Output>(new MadeAtTheEnd(std::move(write)));
}

Result<std::unique_ptr<Output>> makePages(const std::string& path, const RecordOptions&,
                                          CommitGroup& group) {
  // The path is copied because the closure runs after the maker has returned. The group is held by
  // reference, so it must outlive the output.
  return atTheEnd(
      [path, &group](const RunEnd& end) { return writePagesDirectory(end.screen, path, &group); });
}

Result<std::unique_ptr<Output>> makeLoopGif(const std::string& path, const RecordOptions& options,
                                            CommitGroup& group) {
  // The scale is worked out now and stored by value, so the closure keeps no reference to the
  // options. The pause comes from the RunEnd instead, as it is known only when the run has ended.
  return atTheEnd([path, scale = options.imageScale(), &group](const RunEnd& end) {
    return writeLoopGif(end.screen, end.pauseSteps, scale, path, &group);
  });
}

Result<std::unique_ptr<Output>> makeLoopWebp(const std::string& path, const RecordOptions& options,
                                             CommitGroup& group) {
  return atTheEnd([path, scale = options.imageScale(), &group](const RunEnd& end) {
    return writeLoopWebp(end.screen, end.pauseSteps, scale, path, &group);
  });
}

Result<std::unique_ptr<Output>> makeStill(const std::string& path, const RecordOptions& options,
                                          CommitGroup& group) {
  return atTheEnd([path, scale = options.imageScale(), &group](const RunEnd& end) {
    return writeStillPng(end.screen, scale, path, &group);
  });
}

// An output of the run's timeline, heard from --from on when that is given.
Result<std::unique_ptr<Output>> fromStart(Result<std::unique_ptr<Output>> started,
                                          const RecordOptions& options) {
  // A failed start is passed through untouched, and must be tested before `*started` is moved from
  // below. Without --from the output is returned unwrapped.
  if (!started || !options.from) return started;
  return std::unique_ptr<Output>(new TimelineFrom(*options.from, std::move(*started)));
}

Result<std::unique_ptr<Output>> makeRunGif(const std::string& path, const RecordOptions& options,
                                           CommitGroup& group) {
  return fromStart(RunGif::start(path, options.imageScale(), group), options);
}

Result<std::unique_ptr<Output>> makeVideo(const std::string& path, const RecordOptions& options,
                                          CommitGroup& group) {
  return fromStart(Video::start(path, options.videoLook(), group), options);
}

Result<std::unique_ptr<Output>> makeLoopVideo(const std::string& path, const RecordOptions& options,
                                              CommitGroup& group) {
  // Not passed through fromStart(), unlike the whole-run video: it shows the playback cycle, so
  // --from has no effect on it.
  return LoopVideo::start(path, options.videoLook(), group);
}

Result<std::unique_ptr<Output>> makeFrames(const std::string& path, const RecordOptions& options,
                                           CommitGroup& group) {
  return fromStart(FrameFiles::start(path, options.framesLook(), group), options);
}
#else
// The web build has no libpng, giflib or FFmpeg: it writes traces only.
constexpr MakeOutput makePages = nullptr, makeLoopGif = nullptr, makeLoopWebp = nullptr,
                     makeStill = nullptr, makeRunGif = nullptr, makeVideo = nullptr,
                     makeLoopVideo = nullptr, makeFrames = nullptr;
#endif

using enum OutputPath;

// A row's position is its id's value: Still is the fifth enumerator, value 4, and so sits at
// kOutputs[4]. A new row must go in at its enumerator's place.
constexpr OutputDescription kOutputs[] = {
    {OutputId::Trace, "--trace", File, true,
     "write one line per display event to FILE ('-' for standard output)", "trace", makeTrace},
    {OutputId::Pages, "--pages", Folder, false,
     "when the run ends, write DIR/page0.png ... DIR/page7.png", "", makePages},
    {OutputId::Gif, "--gif", File, false,
     "the playback cycle as a GIF that loops forever: pages 1 to 6, each for\n"
     "the pause in force when the run ended",
     "", makeLoopGif},
    {OutputId::Webp, "--webp", File, false,
     "the playback cycle as an animated WebP, lossless, that loops forever,\n"
     "with the GIF's delays",
     "WebP", makeLoopWebp},
    {OutputId::Still, "--still", File, false,
     "the finished ornament as a PNG: every dot of pages 1 to 6", "", makeStill},
    {OutputId::GifRun, "--gif-run", File, false,
     "the whole run as a GIF that plays once: the drawing sampled every 13th\n"
     "frame (about 32 a second), then each playback page for its pause",
     "whole-run GIF", makeRunGif},
    {OutputId::Video, "--video", File, false,
     "the whole run as an H.264 MP4 at 60 frames a second, shown 4:3:\n"
     "1280 x 800 in pixels 5:6 unless --scale says otherwise (--aspect: square)",
     "video", makeVideo},
    {OutputId::LoopVideo, "--loop-video", File, false,
     "the finished ornament's playback cycle as an H.264 MP4 like the video,\n"
     "whole cycles for at least 10 s, so that a player repeating it shows no jump",
     "loop video", makeLoopVideo},
    {OutputId::Frames, "--frames", EmptyFolder, false,
     "the video's frames as PNGs DIR/00000.png, DIR/00001.png, ... (the\n"
     "pattern %05d.png), frame k the screen at k/60 s; DIR must be new or empty",
     "frames", makeFrames},
};
// Catches a row added without raising kOutputCount, which inIdOrder() would not notice since it
// looks at the first kOutputCount rows.
static_assert(std::size(kOutputs) == kOutputCount);

// Swapping the Gif and Webp rows, for example, would put Webp (3) at index 2, and the build would
// stop at the assertion below.
constexpr bool inIdOrder() {
  for (std::size_t i = 0; i < kOutputCount; ++i)
    if (kOutputs[i].id != OutputId(i)) return false;
  return true;
}
static_assert(inIdOrder(), "the rows in OutputId order");

}  // namespace

std::span<const OutputDescription> outputTable() {
  return kOutputs;
}

// No bounds check: `id` must be one of the enumerators. The reference is to static storage and
// stays valid for the whole program.
const OutputDescription& describe(OutputId id) {
  return kOutputs[std::size_t(id)];
}

// Folder and EmptyFolder both read "DIR"; that the folder must be empty is told in the help text
// alone.
std::string_view valueName(OutputPath path) {
  return path == OutputPath::File ? "FILE" : "DIR";
}

}  // namespace ornament
