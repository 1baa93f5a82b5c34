/*
 * Runs a VTK filter with a callback that forwards its progress to the worker task and sets the
 * filter's abort flag on a pending cancel.
 */
#include "mesh/vtk_progress.h"

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

namespace sulcan {

namespace {

void OnProgress(vtkObject* caller, unsigned long, void* clientData, void* callData) {
    auto* task = static_cast<WorkerTask*>(clientData);
    auto* filter = static_cast<vtkAlgorithm*>(caller);
    // Without call data, the filter's own progress stands in.
    const double fraction = callData ? *static_cast<double*>(callData) : filter->GetProgress();
    task->PostProgressIfChanged(task->StagePercent(fraction));
    if (task->CancelRequested() && !filter->GetAbortExecute()) filter->SetAbortExecute(1);
}

}  // namespace

bool RunFilter(vtkAlgorithm& filter, TaskLink task) {
    unsigned long tag = 0;
    vtkNew<vtkCallbackCommand> progress;
    if (task.task) {
        task.task->lastPostedPercent = task.task->stageLow;
        progress->SetCallback(OnProgress);
        progress->SetClientData(task.task);
        tag = filter.AddObserver(vtkCommand::ProgressEvent, progress);
    }
    filter.Update();
    // Removed so the callback, holding a raw task pointer, cannot fire once this call returns.
    if (task.task) filter.RemoveObserver(tag);
    return !filter.GetAbortExecute() && !task.Cancelled();
}

}  // namespace sulcan
