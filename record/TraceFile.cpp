#include "record/TraceFile.h"

#include "record/OutputTable.h"

namespace ornament {

Result<std::unique_ptr<Output>> TraceFile::start(const std::string& path, CommitGroup& group) {
  std::optional<AtomicFile> file;
  if (path != kStandardOutput) {
    auto made = AtomicFile::create(path, &group);
    if (!made) return made.failure();
    file.emplace(std::move(*made));
  }
  std::FILE* stream = file ? file->stream() : stdout;
  // A large buffer: a full run writes some 190,000 trace lines. One trace a
  // process, and standard output flushes at exit: the buffer outlives both.
  static char buffer[1 << 16];
  std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
  return std::unique_ptr<Output>(new TraceFile(std::move(file), stream));
}

TraceFile::TraceFile(std::optional<AtomicFile> file, std::FILE* stream)
    : file_(std::move(file)), writer_(stream) {}

Status TraceFile::finish(const RunEnd&) {
  if (file_) return file_->commit();
  if (std::fflush(stdout) != 0) return Failure{"standard output: write failed"};
  return {};
}

}  // namespace ornament
