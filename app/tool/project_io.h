#pragma once
// What the commands that work on an anatomy and its classification share: loading both into a
// document, the --voi option, running a long task on the console, writing the result.
#include <string>

#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "volume/volume_types.h"
#include "worker/WorkerDialogModel.h"

namespace sulcan {
class CSulcanDoc;
class Ui;
}  // namespace sulcan

namespace sulcan::tool {

// Loads the anatomy into a document; prints why not (also when the reader said nothing).
bool LoadAnatomyOrSay(CSulcanDoc& doc, Ui& ui, const std::string& anat, Streams io);
// Loads the anatomy and the classification into a document; prints why not.
bool LoadProject(CSulcanDoc& doc, Ui& ui, const std::string& anat, const std::string& cls,
                 Streams io);
// Writes the classification with the document's VOI; an ExitCode.
int Save(CSulcanDoc& doc, Ui& ui, const std::string& out, Streams io);
// The --voi option, clamped into the volume, over `voi`; an error text or "".
std::string ParseVoiOption(const Args& args, const VolumeDims& dims, VoiBox& voi);
// Runs a task with the console's progress bar (drawn when standard error is a terminal).
WorkerResult RunTask(WorkerTask& task, Streams io);

}  // namespace sulcan::tool
