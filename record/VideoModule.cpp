#include "record/VideoModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace ornament {

namespace {

// The way from the program's own folder to the module's, as the build laid
// them out (bin/../lib/ornament/ installed, apps/../lib/ornament/ built).
constexpr const char* kModuleFromProgram = ORNAMENT_VIDEO_MODULE_FROM_PROGRAMS;

std::string modulePath() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return kVideoModuleName;
  std::string directory(self, static_cast<std::size_t>(length));
  directory.erase(directory.rfind('/') + 1);
  return directory + kModuleFromProgram + kVideoModuleName;
}

// Whether a failed load is memory that ran out: the loader says only that a
// library's segment could not be mapped, which under a memory limit
// (ulimit -v) is what happens when there is no room for it.
bool loadFailedForMemory(const std::string& why) {
  if (why.find("Cannot allocate memory") != std::string::npos) return true;
  struct rlimit limit {};
  return why.find("failed to map segment") != std::string::npos &&
         getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Loaded once and kept for the life of the process: the sinks' code is in it.
Result<OpenVideoSinkFunction> loadModule() {
  static std::string failure;
  static const OpenVideoSinkFunction open = [] {
    const std::string path = modulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const std::string why = dlerror();
      failure = loadFailedForMemory(why)
                    ? "out of memory: no room to load the video encoder in what this process "
                      "may have (ulimit -v)"
                    : "cannot load the video encoder: install the package ornament-video (or "
                      "build ornament again: it belongs in " +
                          std::string(kModuleFromProgram) + " from the program's folder): " + why;
      return OpenVideoSinkFunction{};
    }
    auto entry = reinterpret_cast<OpenVideoSinkFunction>(dlsym(module, kOpenVideoSinkSymbol));
    if (!entry) failure = path + ": not the video encoder";
    return entry;
  }();
  if (!open) return Failure{failure};
  return open;
}

}  // namespace

Result<std::unique_ptr<VideoSink>> openVideoSink(const std::string& path,
                                                 const VideoFormat& format) {
  ORNAMENT_TRY_ASSIGN(const OpenVideoSinkFunction open, loadModule());
  return std::unique_ptr<VideoSink>(open(path.c_str(), format.width, format.height,
                                         format.repeatFrames, format.holdFrames, format.pixelAcross,
                                         format.pixelDown));
}

}  // namespace ornament
