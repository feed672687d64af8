#pragma once

#include <memory>
#include <optional>
#include <string>

#include "record/AtomicFile.h"
#include "record/Output.h"
#include "record/TraceWriter.h"

namespace ornament {

// The trace, one line per display event, into a file written whole or onto
// standard output as the run goes.
class TraceFile : public Output {
 public:
  // "-" for standard output. A file, once finished, is left to the group to
  // put in place.
  static Result<std::unique_ptr<Output>> start(const std::string& path, CommitGroup& group);

  DisplayObserver* events() override { return &writer_; }
  Status finish(const RunEnd& end) override;

 private:
  TraceFile(std::optional<AtomicFile> file, std::FILE* stream);

  std::optional<AtomicFile> file_;  // none for standard output
  TraceWriter writer_;
};

}  // namespace ornament
