#include "record/VideoModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace ornament {

namespace {

// lib/ornament/ beside the directory the program itself is in: bin/ when
// installed, apps/ in the build tree.
std::string modulePath() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return kVideoModuleName;
  std::string directory(self, static_cast<std::size_t>(length));
  directory.erase(directory.rfind('/') + 1);
  return directory + "../lib/ornament/" + kVideoModuleName;
}

// Loaded once and kept for the life of the process: the sinks' code is in it.
Result<OpenVideoSinkFunction> loadModule() {
  static std::string failure;
  static const OpenVideoSinkFunction open = [] {
    const std::string path = modulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      failure = std::string(
                    "cannot load the video encoder: install the package ornament-video (or "
                    "build ornament again: it belongs in lib/ornament/ beside the program's "
                    "folder): ") +
                dlerror();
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
  const auto open = loadModule();
  if (!open) return open.failure();
  return std::unique_ptr<VideoSink>(
      (*open)(path.c_str(), format.width, format.height, format.repeatFrames, format.holdFrames));
}

}  // namespace ornament
