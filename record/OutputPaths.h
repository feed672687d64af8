#pragma once

#include <string>

#include "record/OutputTable.h"
#include "base/Result.h"

namespace ornament {

struct RecordOptions;

// Whether the output can be made at `path` once the run has ended: a path the
// file system would refuse only then (a name too long, a folder missing or
// not writable, a file where a folder is wanted) is refused now, naming the
// option, so that a bad argument stops the recorder before any output is
// written.
Status checkOutputPath(const OutputDescription& output, const std::string& path);

// Two outputs aimed at one file would overwrite each other.
Status checkDistinctPaths(const RecordOptions& options);

}  // namespace ornament
