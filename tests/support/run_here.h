#pragma once
// Worker tasks of the tests, run to their end on the test's thread.
#include "worker/WorkerDialogModel.h"
#include "worker/WorkerTask.h"

namespace sulcan::testing {

// Runs the task at once on this thread, its posts dropped; with `cancel`, as if Cancel had
// been pressed before it started.
inline WorkerResult RunTaskHere(WorkerTask& task, bool cancel) {
    struct Sink : WorkerSink {
        void Post(WorkerPost) override {}
    } sink;
    task.Attach(sink);
    task.cancelRequested = cancel ? 1 : 0;
    task.entry(task);
    return task.CancelRequested() ? WorkerResult::Cancel : WorkerResult::Ok;
}

// A WorkerRunner that runs every task here.
inline WorkerResult RunHere(WorkerTask& task) { return RunTaskHere(task, false); }

}  // namespace sulcan::testing
