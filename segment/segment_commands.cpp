/*
 * Runs the two long segmentation commands through a caller-supplied worker runner and records each
 * in the document's edit journal inside an ActionScope. Gray growth first warns when a contention
 * switch is off, then marks the whole volume for rewriting. It journals its own text, or a
 * delete-all-gray relabel after a cancel. Classification prepares a copy and runs it in the
 * worker. Only after a run that was not cancelled does it journal, commit and store the
 * parameters.
 */
#include "segment/segment_commands.h"

#include <charconv>

#include "platform/Ui.h"
#include "platform/format.h"
#include "segment/gray_grower.h"
#include "segment/messages.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {
const char* OnOff(bool on) { return on ? msg::kOn : msg::kOff; }

// The shortest text that reads back as the same float.
std::string ShortestText(float value) {
    char text[32];
    // to_chars without a precision gives the shortest text that reads back as the same float, e.g.
    // 0.1f becomes "0.1".
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
}  // namespace

bool GrowGrayMatterCommand(CSulcanDoc& doc, Ui& ui, const VoiBox& voi, int layers,
                           const WorkerRunner& run) {
    if (!doc.whiteContention || !doc.grayContention) {
        const std::string text = Format(msg::kContentionWarning, OnOff(doc.whiteContention),
                                        OnOff(doc.grayContention));
        // Any answer other than OK ends the command before the document is touched.
        if (ui.Message(text, "", Buttons::OkCancel, Icon::Exclamation) != Answer::Ok) return false;
    }
    ActionScope action(doc, msg::kGrowGrayAction);
    const std::string text = GrowGrayText(layers, doc.whiteContention, doc.grayContention);
    doc.WillRewrite(VoiBox::Whole(doc.dims()));  // growth unlabels every gray voxel first
    WorkerTask task;
    MakeGrowGrayTask(task, doc, ui, voi, layers);
    const bool cancelled = run(task) == WorkerResult::Cancel;
    // a cancelled growth leaves no gray at all: in the journal, what reproduces that
    doc.Journal(cancelled ? std::string("relabel ") + kDeleteAllGray.journal : text, &voi);
    // Both switches are turned on only after a completed growth. After a cancel the user's off
    // settings stay, and the next run warns again.
    if (!cancelled) doc.whiteContention = doc.grayContention = true;
    return true;
}

std::string GrowGrayText(int layers, bool whiteContention, bool grayContention) {
    return Format("grow-gray %d white-contention %s gray-contention %s", layers,
                  whiteContention ? "on" : "off", grayContention ? "on" : "off");
}

std::string ClassifyText(const ClassificationParameters& p, bool classifySlow) {
    return "classify csf " + ShortestText(p.csfMean) + " gray " + ShortestText(p.grayMean) +
           " white " + ShortestText(p.whiteMean) + " stdev " + ShortestText(p.noiseStdev) +
           " confidence " + ShortestText(p.confidence) + " smoothness " +
           std::to_string(p.smoothness) + (classifySlow ? " slow" : "");
}

bool ApplyClassification(CSulcanDoc& doc, Ui& ui, const VoiBox& voi,
                         const ClassificationParameters& parameters,
                         const ClassifyDialogOptions& options, bool classifySlow,
                         const WorkerRunner& run,
                         const std::function<void(const ClassificationRegistryValues&)>& store) {
    ClassificationApply apply;
    if (!apply.Prepare(doc, voi, parameters, classifySlow)) {
        ui.Message(msg::kClassifyOutOfMemory);
        return false;
    }
    WorkerTask task;
    MakeClassifyTask(task, apply);
    // A cancel returns before the ActionScope opens, so nothing is journalled and the
    // classification is unchanged.
    if (run(task) == WorkerResult::Cancel) return false;
    ActionScope action(doc, msg::kClassifyAction);
    doc.Journal(ClassifyText(parameters, classifySlow), &voi);
    // The journal line is already written here. A failed Commit returns false without storing
    // registry values or project parameters.
    if (!apply.Commit(doc)) return false;
    if (store) store(RegistryValuesOf(parameters, options));
    doc.settings().SetClassification(parameters);
    return true;
}

}  // namespace sulcan
