#pragma once
// The topology commands on the document: analysis and handle location of the white matter in
// the VOI (results in the project's topology summary), the two repairs, and stepping the
// views from handle to handle. Each long job runs behind `run` (the progress dialog, the
// console runner or a test's runner).
#include "worker/WorkerDialogModel.h"

namespace sulcan {

class CSulcanDoc;
class Ui;

// "Analysing white matter topology within VOI": stores volumes, cavities, 8 x Euler
// characteristic and handles and sets analysed when it completes. True when finished.
bool AnalyseTopology(CSulcanDoc& doc, Ui& ui, const WorkerRunner& run);

// Analyses first when needed, refuses satellites and cavities with their messages, then
// "Locating handles within VOI" with method 1 ("Remove Matter") or 2 ("Add Matter"); stores the
// list in classification coordinates (current handle 0) and sets located when the count
// matches. True when a list was stored.
bool LocateHandles(CSulcanDoc& doc, Ui& ui, int method, const WorkerRunner& run);

// "Removing satellite volumes within VOI" / "Filling cavities within VOI": 1 when the job
// finished (every view is then told the classification was edited), 0 otherwise.
int DeleteSatellites(CSulcanDoc& doc, Ui& ui, const WorkerRunner& run);
int FillCavities(CSulcanDoc& doc, Ui& ui, const WorkerRunner& run);

// Step the current handle (wrapping) and go there; nothing with an empty list.
void NextHandle(CSulcanDoc& doc);
void PreviousHandle(CSulcanDoc& doc);
// Moves the cursor to the current handle (clamped into the volume) and centres every view
// on it.
void GoToHandle(CSulcanDoc& doc);

}  // namespace sulcan
