#pragma once
// A run's link to the task that shows it, or to none (the tool, tests): without a task the
// posts are dropped and no cancel is ever asked for.
#include <string>

#include "worker/WorkerTask.h"

namespace sulcan {

struct TaskLink {
    WorkerTask* task = nullptr;
    void Text(std::string text) const {
        if (task) task->PostText(std::move(text));
    }
    // Posted only when it changed.
    void Progress(int percent) const {
        if (task) task->PostProgressIfChanged(percent);
    }
    // `done` of `total` steps of the task's current stage.
    void StageProgress(long long done, long long total) const {
        if (task) task->PostProgressIfChanged(task->StagePercent(done, total));
    }
    void SetStage(int low, int high) const {
        if (task) task->SetStage(low, high);
    }
    bool Cancelled() const { return task && task->CancelRequested(); }
};

}  // namespace sulcan
