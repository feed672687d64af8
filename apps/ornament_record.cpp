// ornament-record: runs ornament once without a screen, on a virtual clock,
// and writes what happened and what the screen showed.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/PrintableText.h"
#include "apps/RecordCommandLine.h"
#include "display/Display.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"
#include "record/Interruption.h"
#include "record/Outputs.h"
#include "record/PlaybackWatch.h"
#include "record/Progress.h"
#include "record/RecordingBackend.h"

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

int record(const RecordOptions& options) {
  // Every output, once whole, waits in the group until all of them are: a
  // run that fails or is interrupted on the way leaves none of them.
  Outputs outputs;
  if (Status started = outputs.start(options); !started) return fail(started.error());

  Progress progress(isatty(STDERR_FILENO) ? stderr : nullptr, options.stop, outputs.names());
  PlaybackWatch watch(outputs.events());
  RecordingBackend backend(options.keys, options.stop, outputs.followers(), watch,
                           [&](Ticks now, std::int64_t polls) { progress.update(now, polls); });
  Display display(backend);
  display.setObserver(&watch);
  // Whether the program ended or the run reached its stop, the outputs are
  // made from what it showed.
  runHeadless([&] { return runProgram(display, drawOrnament); });
  Status done = outputs.finish({display.screen(), watch.pauseSteps(), backend.now()}, progress);
  if (done) done = outputs.commit();
  if (!done) {
    progress.clear();
    return fail(done.error());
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
  RecordOptions options;
  if (auto status =
          parseCommandLine(recordCommandLine(options),
                           std::vector<std::string>(argv + 1, argv + argc), stdout, stderr))
    return *status;
  try {
    return record(options);
  } catch (const Interrupted& interrupted) {
    // Every output has been abandoned on the way here, its temporary removed.
    std::fprintf(stderr,
                 "ornament-record: interrupted by signal %d (%s); unfinished outputs not written\n",
                 interrupted.signal, strsignal(interrupted.signal));
    dieOf(interrupted.signal);
  } catch (const std::bad_alloc&) {
    // A memory limit (ulimit -v) reached: the outputs were abandoned as for
    // a signal.
    return fail("out of memory; unfinished outputs not written");
  } catch (const std::exception& error) {
    return fail(std::string(error.what()) + "; unfinished outputs not written");
  }
}
