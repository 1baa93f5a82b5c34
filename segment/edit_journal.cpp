/*
 * Replays a text journal of segmentation edits onto a document. ReadLines splits the text into
 * numbered, tokenised lines and drops comments. Parse reads each line's words through Words into
 * an Operation and checks each number against its range. Run carries the operation out through the
 * document's editing commands. ReplayJournal groups an unindented line with the indented lines
 * under it into one step, and into one action when there is more than one operation. Replay stops
 * at the first line that fails, leaving the lines above it applied.
 */
#include "segment/edit_journal.h"

#include <charconv>
#include <exception>
#include <initializer_list>
#include <vector>

#include "platform/Ui.h"
#include "platform/format.h"
#include "segment/GrayLayersDialogModel.h"
#include "segment/editing.h"
#include "segment/messages.h"
#include "segment/segment_commands.h"
#include "segment/select_connected.h"
#include "segment/threshold.h"
#include "segment/topology_jobs.h"
#include "volume/CSulcanDoc.h"
#include "volume/relabel.h"

namespace sulcan {

namespace {

constexpr long long kMaxCoordinate = 1 << 20;  // a dab may lie beyond the volume's edge
constexpr int kMaxBrushSize = 15;              // the largest brush of the slice views

// The relabelling commands by their journal word, with the menu command that runs each.
struct RelabelCommand {
    // labels.journal is the word a relabel line names; labels.action names the step's action.
    const Relabelling& labels;
    bool deselect;  // DeselectTissue of `which`, else DeleteTissue
    uint8_t which;
};
const RelabelCommand kRelabelCommands[] = {{kDeselectWhite, true, White},
                                           {kDeselectGray, true, Gray},
                                           {kDeleteUnselectedWhite, false, kWhichUnselectedWhite},
                                           {kDeleteAllGray, false, kWhichAllGray},
                                           {kDeleteAllCsf, false, kWhichAllCsf},
                                           {kClearClassification, false, kWhichEverything}};

// number counts every line of the text, blank and comment lines included, so errors point into the
// text as written. indented means the line begins with a space or tab.
struct Line {
    int number;  // from 1
    bool indented;
    std::vector<std::string_view> tokens;
};

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// The lines that are not comments, split into tokens.
std::vector<Line> ReadLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 0;
    // The '\r' is dropped, so CRLF and LF text read alike. A last line without a newline is still
    // read.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view s = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        Line line{number, !s.empty() && Blank(s.front()), {}};
        // Tokens are runs of non-blank bytes, separated by any number of spaces and tabs.
        while (!s.empty()) {
            size_t i = 0;
            while (i < s.size() && Blank(s[i])) ++i;
            size_t j = i;
            while (j < s.size() && !Blank(s[j])) ++j;
            if (j > i) line.tokens.push_back(s.substr(i, j - i));
            s.remove_prefix(j);
        }
        // Blank lines and lines whose first token starts with '#' are left out. A '#' later in a
        // line is an ordinary token.
        if (!line.tokens.empty() && line.tokens.front().front() != '#')
            lines.push_back(std::move(line));
    }
    return lines;
}

// A token as an error shows it: quoted, cut short, unprintable bytes as '?'.
std::string Quoted(std::string_view token) {
    // Example: a 40-byte token shows its first 32 bytes followed by "...", and a tab in it shows
    // as "?".
    constexpr size_t kShown = 32;
    std::string text = "\"";
    for (size_t i = 0; i < token.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        text += c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    return text + (token.size() > kShown ? "...\"" : "\"");
}

// Reads the words after a line's first, each a strict whole token.
class Words {
  public:
    // The tokens are referenced, not copied, so the line must outlive the reader. Reading starts
    // at token 1, because Parse has already matched the operation word.
    explicit Words(const std::vector<std::string_view>& tokens) : tokens_(tokens) {}
    // Only the first failure is kept, so a chain of && stops at the first false and reports that
    // cause.
    std::string error;

    // A keyword that must come next, such as "size" before the brush size.
    bool Word(std::string_view word) {
        if (!Take(word)) return false;
        if (taken_ == word) return true;
        return Fail(Quoted(word) + " expected, not " + Quoted(taken_));
    }
    // The next word when it is `word`; nothing taken otherwise.
    bool Optional(std::string_view word) {
        if (at_ >= tokens_.size() || tokens_[at_] != word) return false;
        ++at_;
        return true;
    }
    bool Next(const char* what, std::string_view& word) {
        if (!Take(what)) return false;
        word = taken_;
        return true;
    }
    // index is the matched word's position in `words`, so {"on", "off"} with "off" gives 1.
    bool Choice(const char* what, std::initializer_list<std::string_view> words, int& index) {
        if (!Take(what)) return false;
        index = 0;
        for (std::string_view w : words) {
            if (w == taken_) return true;
            ++index;
        }
        std::string list;
        for (std::string_view w : words) list += (list.empty() ? "" : " or ") + std::string(w);
        return Fail(Format("bad %s %s: %s expected", what, Quoted(taken_).c_str(), list.c_str()));
    }
    // The whole token must be the number: "12x", "+3" and "1.5" are refused, as is any value
    // outside lo..hi.
    bool Int(const char* what, long long lo, long long hi, int& out) {
        if (!Take(what)) return false;
        long long v = 0;
        const char* end = taken_.data() + taken_.size();
        const auto [ptr, ec] = std::from_chars(taken_.data(), end, v);
        if (ec != std::errc() || ptr != end || v < lo || v > hi)
            return Fail(Format("bad %s %s: a whole number from %lld to %lld expected", what,
                               Quoted(taken_).c_str(), lo, hi));
        out = int(v);
        return true;
    }
    // The negated range test also refuses a NaN, which from_chars accepts.
    bool Real(const char* what, double lo, double hi, float& out) {
        if (!Take(what)) return false;
        float v = 0;
        const char* end = taken_.data() + taken_.size();
        const auto [ptr, ec] = std::from_chars(taken_.data(), end, v);
        if (ec != std::errc() || ptr != end || !(v >= lo && v <= hi))
            return Fail(Format("bad %s %s: a number from %g to %g expected", what,
                               Quoted(taken_).c_str(), lo, hi));
        out = v;
        return true;
    }
    // A line must be read to its end; a stray word is an error, not ignored.
    bool End() {
        if (at_ >= tokens_.size()) return true;
        return Fail("extra word " + Quoted(tokens_[at_]) + " at the end of the line");
    }

  private:
    bool Take(std::string_view what) {
        if (at_ >= tokens_.size())
            return Fail("missing " + std::string(what) + " at the end of the line");
        taken_ = tokens_[at_++];
        return true;
    }
    bool Fail(std::string text) {
        if (error.empty()) error = std::move(text);
        return false;
    }
    const std::vector<std::string_view>& tokens_;
    size_t at_ = 1;
    std::string_view taken_;
};

enum class Kind {
    Voi,
    Brush,
    Relabel,
    Select,
    Classify,
    Threshold,
    DeleteSatellites,
    FillCavities,
    GrowGray,
    Undo,
    Redo
};

// Holds fields for every kind; Parse fills only those of the kind it reads.
struct Operation {
    Kind kind = Kind::Voi;
    VoiBox voi;
    BrushDab dab;
    const RelabelCommand* relabel = nullptr;
    bool select = true, gray = false;
    int xyz[3] = {0, 0, 0};
    ClassificationParameters classify;
    bool slow = false;
    ThresholdOptions threshold;
    int layers = 1;
    bool whiteContention = true, grayContention = true;
};

// The range only bounds the number. Whether the voxel is in the volume is checked when a selection
// runs.
bool Point(Words& w, int xyz[3]) {
    return w.Int("x", -kMaxCoordinate, kMaxCoordinate, xyz[0]) &&
           w.Int("y", -kMaxCoordinate, kMaxCoordinate, xyz[1]) &&
           w.Int("z", -kMaxCoordinate, kMaxCoordinate, xyz[2]);
}

// Reads one line into `op`; an error text or "".
std::string Parse(const Line& line, const VolumeDims& dims, Operation& op) {
    const std::string_view word = line.tokens.front();
    Words w(line.tokens);
    // voi x0 y0 z0 x1 y1 z1. A box for which ClampVoi on a copy reports nonzero is refused; an
    // accepted box is kept exactly as written.
    if (word == "voi") {
        op.kind = Kind::Voi;
        int b[6];
        const char* names[6] = {"x0", "y0", "z0", "x1", "y1", "z1"};
        for (int i = 0; i < 6; ++i)
            if (!w.Int(names[i], -kMaxCoordinate, kMaxCoordinate, b[i])) return w.error;
        if (!w.End()) return w.error;
        op.voi = {b[0], b[1], b[2], b[3], b[4], b[5]};
        VoiBox clamped = op.voi;
        if (ClampVoi(clamped, dims.x, dims.y, dims.z) != 0)
            return Format("VOI %d %d %d %d %d %d is not a box of the %dx%dx%d volume", b[0], b[1],
                          b[2], b[3], b[4], b[5], dims.x, dims.y, dims.z);
        return {};
    }
    // Example: "paint white 10 20 30 size 3 orientation 0". Tissue index 0 is white and 1 is csf.
    if (word == "paint" || word == "erase") {
        op.kind = Kind::Brush;
        op.dab.erase = word == "erase";
        int tissue = 0;
        if (!w.Choice("tissue", {"white", "csf"}, tissue) || !Point(w, op.dab.centre) ||
            !w.Word("size") || !w.Int("size", 1, kMaxBrushSize, op.dab.size) ||
            !w.Word("orientation") || !w.Int("orientation", 0, 2, op.dab.orientation) || !w.End())
            return w.error;
        op.dab.editMode = tissue == 0 ? kEditWhite : kEditCsf;
        return {};
    }
    // The name is matched against the journal words of kRelabelCommands.
    if (word == "relabel") {
        op.kind = Kind::Relabel;
        std::string_view name;
        if (!w.Next("relabelling", name)) return w.error;
        for (const RelabelCommand& c : kRelabelCommands)
            if (name == c.labels.journal) op.relabel = &c;
        if (!op.relabel) return "unknown relabelling " + Quoted(name);
        return w.End() ? std::string() : w.error;
    }
    if (word == "select-white" || word == "deselect-white" || word == "select-gray" ||
        word == "deselect-gray") {
        op.kind = Kind::Select;
        // "deselect-gray" does not start with "select", so it deselects; the suffix picks gray or
        // white.
        op.select = word.starts_with("select");
        op.gray = word.ends_with("gray");
        if (!Point(w, op.xyz) || !w.End()) return w.error;
        return {};
    }
    if (word == "classify") {
        op.kind = Kind::Classify;
        ClassificationParameters& p = op.classify;
        // Example: "classify csf 40 gray 90 white 140 stdev 8 confidence 0.9 smoothness 3",
        // optionally followed by "slow".
        if (!w.Word("csf") || !w.Real("CSF mean", 0, 255.999, p.csfMean) || !w.Word("gray") ||
            !w.Real("gray mean", 0, 255.999, p.grayMean) || !w.Word("white") ||
            !w.Real("white mean", 0, 255.999, p.whiteMean) || !w.Word("stdev") ||
            !w.Real("stdev", 1, 25, p.noiseStdev) || !w.Word("confidence") ||
            !w.Real("confidence", 0, 1, p.confidence) || !w.Word("smoothness") ||
            !w.Int("smoothness", 0, 10, p.smoothness))
            return w.error;
        op.slow = w.Optional("slow");
        if (!w.End()) return w.error;
        return {};
    }
    if (word == "threshold") {
        op.kind = Kind::Threshold;
        ThresholdOptions& o = op.threshold;
        // Both parts are optional but must come in this order. "threshold level 120 blur 2",
        // "threshold blur 2" and a bare "threshold" (both off) are read. "threshold blur 2 level
        // 120" fails on the extra word "level".
        o.doThreshold = w.Optional("level");
        if (o.doThreshold && !w.Int("level", 0, kMaxThresholdLevel, o.level)) return w.error;
        o.doBlur = w.Optional("blur");
        if (o.doBlur && !w.Int("blur radius", 0, kMaxBlurRadius, o.radius)) return w.error;
        if (!w.End()) return w.error;
        return {};
    }
    if (word == "grow-gray") {
        op.kind = Kind::GrowGray;
        int white = 0, gray = 0;
        // Example: "grow-gray 3 white-contention on gray-contention off". "on" is index 0, hence
        // the == 0 tests below.
        if (!w.Int("layers", kMinGrayLayers, kMaxGrayLayers, op.layers) ||
            !w.Word("white-contention") || !w.Choice("white contention", {"on", "off"}, white) ||
            !w.Word("gray-contention") || !w.Choice("gray contention", {"on", "off"}, gray) ||
            !w.End())
            return w.error;
        op.whiteContention = white == 0;
        op.grayContention = gray == 0;
        return {};
    }
    // Operations that take no arguments.
    const std::pair<const char*, Kind> bare[] = {{"delete-satellites", Kind::DeleteSatellites},
                                                 {"fill-cavities", Kind::FillCavities},
                                                 {"undo", Kind::Undo},
                                                 {"redo", Kind::Redo}};
    for (const auto& [name, kind] : bare) {
        if (word != name) continue;
        op.kind = kind;
        return w.End() ? std::string() : w.error;
    }
    return "unknown operation " + Quoted(word);
}

// The name of the action a step of this operation is, as the operation names its own.
std::string ActionName(const Operation& op) {
    // Voi, Undo and Redo never begin an action, so they get the empty name.
    switch (op.kind) {
        case Kind::Brush:
            return BrushActionName(op.dab.erase);
        case Kind::Relabel:
            return op.relabel->labels.action;
        case Kind::Select:
            return std::string(op.select ? "Select " : "Deselect ") + (op.gray ? "gray" : "white");
        case Kind::Classify:
            return msg::kClassifyAction;
        case Kind::Threshold:
            return "Threshold";
        case Kind::DeleteSatellites:
            return msg::kDeleteSatellitesAction;
        case Kind::FillCavities:
            return msg::kFillCavitiesAction;
        case Kind::GrowGray:
            return msg::kGrowGrayAction;
        default:
            return {};
    }
}

// Goes on where the user went on: the journal holds a growth only when its contention question
// was answered OK. Everything else goes to the caller's Ui.
class GoingOnUi : public Ui {
  public:
    explicit GoingOnUi(Ui& ui) : ui_(ui) {}
    Answer Message(const std::string& text, const std::string& caption, Buttons buttons,
                   Icon icon) override {
        // A question with OK and Cancel is answered OK without being shown; every other message
        // goes to the wrapped Ui.
        if (buttons == Buttons::OkCancel) return Answer::Ok;
        return ui_.Message(text, caption, buttons, icon);
    }
    std::optional<FileChoice> ChooseFile(const FileRequest& request) override {
        return ui_.ChooseFile(request);
    }
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialFolder) override {
        return ui_.ChooseFolder(title, initialFolder);
    }
    std::optional<Rgb> ChooseColour(Rgb initial) override { return ui_.ChooseColour(initial); }
    int Ask(const Question& question) override { return ui_.Ask(question); }
    void ShowProcessing(const std::string& text, bool waitCursor) override {
        ui_.ShowProcessing(text, waitCursor);
    }
    void HideProcessing() override { ui_.HideProcessing(); }
    void SetWaitCursor(bool on) override { ui_.SetWaitCursor(on); }

  private:
    Ui& ui_;
};

std::string VoxelText(const int xyz[3]) {
    return Format("voxel %d %d %d", xyz[0], xyz[1], xyz[2]);
}

// Why a selection line cannot run as the click it records, or "".
std::string CheckSelection(CSulcanDoc& doc, const Operation& op) {
    const int* p = op.xyz;
    const VoiBox& v = doc.GetVoi();
    // Checked in this order: the volume, the VOI (inclusive bounds), the tissue of the clicked
    // voxel, and for gray that a gray graph exists. The first failure is returned.
    if (!doc.dims().contains(p[0], p[1], p[2])) return VoxelText(p) + " lies outside the volume";
    if (p[0] < v.xmin || p[0] > v.xmax || p[1] < v.ymin || p[1] > v.ymax || p[2] < v.zmin ||
        p[2] > v.zmax)
        return VoxelText(p) + " lies outside the VOI";
    const uint8_t tissue = TissueOf(doc.classification()[doc.dims().index(p[0], p[1], p[2])]);
    if (tissue != (op.gray ? Gray : White))
        return VoxelText(p) + (op.gray ? " is not gray matter" : " is not white matter");
    if (op.gray && !doc.grayGraph()) return "no gray matter layers were grown";
    return {};
}

// Runs one operation line; an error text or "". `cancelled` tells whether a worker task of
// it was cancelled.
std::string Run(CSulcanDoc& doc, Ui& ui, const Operation& op, const WorkerRunner& run,
                const bool& cancelled) {
    // Brush and relabel lines always return no error. The other kinds turn a false or non-1 result
    // into an error, and `cancelled` tells a cancel apart from a failure.
    switch (op.kind) {
        case Kind::Brush:
            PaintBrush(doc, op.dab);
            return {};
        case Kind::Relabel:
            if (op.relabel->deselect)
                DeselectTissue(doc, ui, op.relabel->which);
            else
                DeleteTissue(doc, ui, op.relabel->which);
            return {};
        case Kind::Select: {
            std::string error = CheckSelection(doc, op);
            if (error.empty())
                SelectConnected(doc, ui, op.xyz[0], op.xyz[1], op.xyz[2], doc.GetVoi(), op.select);
            return error;
        }
        case Kind::Classify:
            if (ApplyClassification(doc, ui, doc.GetVoi(), op.classify, {}, op.slow, run, {}))
                return {};
            return cancelled ? "the classification was cancelled" : "the classification failed";
        case Kind::Threshold:
            return ApplyThreshold(doc, doc.GetVoi(), op.threshold) ? std::string()
                                                                   : "there is no anatomy";
        case Kind::DeleteSatellites:
        case Kind::FillCavities: {
            const bool fill = op.kind == Kind::FillCavities;
            if ((fill ? FillCavities : DeleteSatellites)(doc, ui, run) == 1) return {};
            if (cancelled)
                return fill ? "filling cavities was cancelled"
                            : "deleting satellites was cancelled";
            return fill ? "filling cavities did not finish" : "deleting satellites did not finish";
        }
        case Kind::GrowGray: {
            // The switches are set in the document before the growth runs. Success is judged
            // afterwards by whether a gray graph exists.
            doc.whiteContention = op.whiteContention;
            doc.grayContention = op.grayContention;
            GoingOnUi goingOn(ui);
            GrowGrayMatterCommand(doc, goingOn, doc.GetVoi(), op.layers, run);
            if (cancelled) return "growing gray matter was cancelled";
            return doc.grayGraph() ? std::string() : "growing gray matter failed";
        }
        default:
            return {};
    }
}

}  // namespace

JournalResult ReplayJournal(CSulcanDoc& doc, Ui& ui, std::string_view text,
                            const WorkerRunner& run) {
    JournalResult result;
    bool cancelled = false;
    // Every worker job passes through here, so a user cancel is remembered for the error text; Run
    // sees the flag by reference.
    const WorkerRunner watched = [&run, &cancelled](WorkerTask& task) {
        const WorkerResult r = run(task);
        cancelled = cancelled || task.CancelRequested();  // not a job that gave up by itself
        return r;
    };
    // The step the lines go to: started by an unindented line (an operation or a VOI), joined
    // by the indented ones; one action when it holds more than one operation.
    bool stepOpen = false, stepHasOperation = false, actionOpen = false;
    // Ends an open action and forgets the step. It runs before each unindented line, on an error
    // and after the last line.
    const auto closeStep = [&] {
        if (actionOpen) doc.EndAction();
        stepOpen = stepHasOperation = actionOpen = false;
    };
    const std::vector<Line> lines = ReadLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        Operation op;
        std::string error = Parse(line, doc.dims(), op);
        const bool ownLine = op.kind == Kind::Voi || op.kind == Kind::Undo || op.kind == Kind::Redo;
        if (error.empty() && line.indented && ownLine)
            error = Quoted(line.tokens.front()) + " lines are never indented";
        else if (error.empty() && line.indented && !stepOpen)
            error = "an indented line with no step above it to join";
        if (error.empty()) {
            // An unindented line starts a new step, so the previous one is closed first.
            if (!line.indented) closeStep();
            try {
                if (op.kind == Kind::Voi) {
                    doc.SetVoi(op.voi);
                    // A voi line opens a step without counting it; indented operations under it
                    // join that step.
                    stepOpen = true;
                } else if (op.kind == Kind::Undo) {
                    // Undo and redo are counted on their own and leave no step open, so an
                    // indented line right after them is refused.
                    if (doc.Undo())
                        ++result.undos;
                    else
                        error = "nothing to undo";
                } else if (op.kind == Kind::Redo) {
                    if (doc.Redo())
                        ++result.redos;
                    else
                        error = "nothing to redo";
                } else {
                    // The first operation of a step counts the step. An action begins only if the
                    // next line is indented; a lone operation records its own. Example: a paint
                    // line followed by two indented erase lines makes one action named after the
                    // paint.
                    if (!stepHasOperation) {
                        ++result.steps;
                        stepOpen = stepHasOperation = true;
                        if (i + 1 < lines.size() && lines[i + 1].indented) {
                            doc.BeginAction(ActionName(op));
                            actionOpen = true;
                        }
                    }
                    error = Run(doc, ui, op, watched, cancelled);
                }
            } catch (const std::exception& e) {
                // An exception from any command ends the replay like a failed line, with the
                // exception's text as the error.
                error = e.what();
            }
        }
        if (!error.empty()) {
            // Ending the open action keeps the lines already applied in this step together as one
            // action.
            closeStep();
            result.ok = false;
            // The 1-based number in the text, with comment and blank lines counted.
            result.line = line.number;
            result.cancelled = cancelled;
            result.error = error + " (replay stopped here; the lines above are applied)";
            return result;
        }
        // Counts lines that ran; comment and blank lines are not included.
        ++result.lines;
    }
    closeStep();
    return result;
}

}  // namespace sulcan
