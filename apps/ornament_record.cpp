// ornament-record: runs ornament once without a screen, on a virtual clock,
// and writes what happened.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"
#include "record/AtomicFile.h"
#include "record/PagePng.h"
#include "record/RecordOptions.h"
#include "record/TraceWriter.h"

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
  std::fprintf(stderr, "ornament-record: %s\n", message.c_str());
  return 1;
}

std::string writePages(const Screen& screen, const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return dir + ": " + error.message();
  for (int page = 0; page < kPageCount; ++page) {
    const std::string path =
        (std::filesystem::path(dir) / ("page" + std::to_string(page) + ".png"));
    if (auto problem = writePagePng(screen.page(page), path); !problem.empty()) return problem;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  umask(mode_t(hostUmask()));
#endif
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

  std::unique_ptr<AtomicFile> traceFile;
  std::FILE* traceStream = nullptr;
  if (options.tracePath) {
    if (*options.tracePath == "-") {
      traceStream = stdout;
    } else {
      traceFile = std::make_unique<AtomicFile>(*options.tracePath);
      if (!traceFile->stream()) return fail(traceFile->error());
      traceStream = traceFile->stream();
    }
  }
  // A large buffer: a full run writes some 190,000 trace lines.
  static char traceBuffer[1 << 16];
  if (traceStream) std::setvbuf(traceStream, traceBuffer, _IOFBF, sizeof traceBuffer);

  HeadlessBackend backend(options.keys, options.stop);
  Display display(backend);
  TraceWriter trace(traceStream);
  if (traceStream) display.setObserver(&trace);
  try {
    runProgram(display, drawOrnament);
  } catch (const PowerOff&) {
    // The run reached its stop moment.
  }

  if (options.pagesDir)
    if (auto problem = writePages(display.screen(), *options.pagesDir); !problem.empty())
      return fail(problem);
  if (traceFile && !traceFile->commit()) return fail(traceFile->error());
  if (traceStream == stdout && std::fflush(stdout) != 0)
    return fail("standard output: write failed");
  return 0;
}
