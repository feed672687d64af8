#pragma once

#include <memory>
#include <string>
#include <vector>

#include "record/CommitGroup.h"
#include "record/Output.h"
#include "record/OutputTable.h"

namespace ornament {

class Progress;
struct RecordOptions;

// The outputs of one run, as the options ask for them: started before the
// run, finished when it has ended, and put in place together or not at all.
// Destroyed before commit(), every output is abandoned and leaves nothing.
class Outputs {
 public:
  // Starts every output asked for, in the table's order; stops at the first
  // that cannot be started.
  Status start(const RecordOptions& options);

  // The outputs that follow the screen as the run goes.
  std::vector<Output*> followers() const;
  // The one that hears every display event, or null.
  DisplayObserver* events() const;
  // What the progress bar says is being recorded.
  std::string names() const;

  // Finishes every output, the ones that follow the run first, showing on
  // the progress bar which file is being written. A signal on the way
  // throws Interrupted: a write it cut short is the interruption, not a
  // failure of its own.
  Status finish(const RunEnd& end, Progress& progress);
  // Puts every finished output in place. Once they are, the run is done,
  // whatever signal arrives.
  Status commit();

 private:
  struct Started {
    const OutputDescription* description;
    std::string path;
    std::unique_ptr<Output> output;
  };

  CommitGroup group_;  // declared first: the outputs abandon into it
  std::vector<Started> started_;
};

}  // namespace ornament
