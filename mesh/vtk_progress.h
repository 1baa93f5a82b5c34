#pragma once
// The one progress method of every VTK filter of the mesh build: the filter's progress
// (0..1) mapped into the task's current stage range, posted when the percentage changes, and
// the filter's abort flag set once the task is asked to cancel.
#include "segment/task_link.h"

class vtkAlgorithm;

namespace sulcan {

// Runs `filter` (its input already set) with the progress method, starting the stage's
// percentage count at its low end. False when the run was aborted or a cancel is pending:
// the filter's output is then half done and must be discarded.
bool RunFilter(vtkAlgorithm& filter, TaskLink task);

}  // namespace sulcan
