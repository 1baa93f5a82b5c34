#pragma once
// Replaying an edit journal: every line runs through the same operation the user's edit ran,
// each step as one action, so that the journal of a session replayed on the classification
// the session started from gives its labels and VOI again.
//
// The lines (tokens separated by blanks; numbers are decimal, whole tokens):
//   voi X0 Y0 Z0 X1 Y1 Z1                      the VOI, inclusive, inside the volume
//   paint|erase white|csf X Y Z size N orientation O      one brush dab
//   relabel deselect-white|deselect-gray|delete-unselected-white|delete-all-gray|
//           delete-all-csf|clear
//   select-white|deselect-white|select-gray|deselect-gray X Y Z
//   classify csf C gray G white W stdev S confidence F smoothness N [slow]
//   threshold [level L] [blur R]
//   delete-satellites
//   fill-cavities
//   grow-gray N white-contention on|off gray-contention on|off
//   undo
//   redo
// An unindented line starts a step; an indented operation line joins the step started above
// it (a stroke's further dabs; an operation indented under its step's `voi` line also joins).
// Blank lines and lines whose first character other than a blank is '#' are comments.
#include <string>
#include <string_view>

#include "worker/WorkerDialogModel.h"

namespace sulcan {

class CSulcanDoc;
class Ui;

struct JournalResult {
    bool ok = true;
    int line = 0;              // of the failure, from 1
    std::string error;         // why, without the line
    bool cancelled = false;    // the user cancelled a worker task there
    int steps = 0;             // steps of operations replayed (not counting undo and redo)
    int undos = 0, redos = 0;  // undo and redo lines replayed
    int lines = 0;             // lines replayed, comments left out
};

// Runs the journal on the document, line by line. Stops at the first line that cannot be read
// or run: the document then holds the steps of the lines above it (an open step is closed).
// Questions an operation asks are answered as the journal says they were (it holds only what
// the user went on with); messages go to `ui`.
JournalResult ReplayJournal(CSulcanDoc& doc, Ui& ui, std::string_view text,
                            const WorkerRunner& run);

}  // namespace sulcan
