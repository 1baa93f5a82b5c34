/*
 * Writes and reads the gray-matter graph file, made of big-endian 32-bit integers. The layout is
 * the volume sizes x, y and z, then the node count and edge total, then six integers per node (x,
 * y, z, edge count, first edge, layer), then the edge entries as node numbers, then a text line
 * with the time. On writing, Renumber picks all or only selected nodes. MakeRecords counts edges
 * among them, and WriteRecords and WriteEdges stream through IntWriter, with progress 0–23, then
 * 49, then up to 99. SaveSelectedGray writes the sizes itself and commits its ReplacingFile only
 * on success. On reading, counts are checked against the bytes left and each node's edge range is
 * checked.
 */
#include "segment/gray_file.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>

#include "platform/Ui.h"
#include "platform/byte_io.h"
#include "platform/format.h"
#include "project/file_locations.h"
#include "segment/gray_graph.h"
#include "segment/gray_grower.h"
#include "segment/messages.h"
#include "volume/CSulcanDoc.h"
#include "worker/WorkerTask.h"

namespace sulcan {

// ---- writing

namespace {

// Posts progress when the percentage changes; true when the task asks to stop then.
bool ReportAndCancelled(TaskLink task, int percent, int& last) {
    // An unchanged percentage skips both the progress post and the cancel check, so cancelling is
    // noticed only as the percentage moves.
    if (percent == last) return false;
    last = percent;
    task.Progress(percent);
    return task.Cancelled();
}

// New numbers of the written nodes in graph order, -1 for the others; the count in `n`.
std::vector<int32_t> Renumber(const GrayGraph& g, GrayNodes which, int32_t& n) {
    // Keeps graph order, so numbers rise with index. Example: four nodes with only 1 and 3
    // selected give {-1, 0, -1, 1} and n = 2.
    std::vector<int32_t> numbers(g.nodes.size(), -1);
    n = 0;
    for (size_t i = 0; i < g.nodes.size(); ++i)
        if (which == GrayNodes::All || (g.LabelOf(g.nodes[i]) & SelectedBit)) numbers[i] = n++;
    return numbers;
}

// Records of the numbered nodes, edges counted among numbered nodes only; false on cancel.
bool MakeRecords(const GrayGraph& g, const std::vector<int32_t>& numbers,
                 std::vector<GrayFileNode>& records, int32_t& edgeTotal, TaskLink task) {
    int last = -1;
    edgeTotal = 0;
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        // This pass reports 0..23 percent.
        if (ReportAndCancelled(task, int(24 * int64_t(i) / int64_t(g.nodes.size())), last))
            return false;
        if (numbers[i] < 0) continue;
        const GrayNode& n = g.nodes[i];
        GrayFileNode& r = records[size_t(numbers[i])];
        // firstEdge is the running total, so the edge ranges follow one another in the order
        // WriteEdges writes them.
        r = {n.x, n.y, n.z, 0, edgeTotal, n.layer};
        // Neighbours that are not written are not counted, so edgeCount matches what WriteEdges
        // puts out for the node.
        for (int32_t j : g.Neighbours(int32_t(i))) r.edgeCount += numbers[size_t(j)] >= 0;
        edgeTotal += r.edgeCount;
    }
    return true;
}

// Big-endian integers gathered into slices on their way to the file.
class IntWriter {
  public:
    // The 64 KiB buffer is a multiple of 4 bytes, so a Put fills it exactly before it flushes.
    explicit IntWriter(ByteWriter& w) : w_(w), buffer_(kSlice) {}
    bool Put(int32_t v) {
        PutBE32(&buffer_[used_], uint32_t(v));
        used_ += 4;
        // False only when a flush fails; a full buffer is written and reused.
        return used_ < kSlice || Flush();
    }
    bool Flush() {
        const bool ok = w_.Bytes(buffer_.data(), used_);
        used_ = 0;
        return ok;
    }

  private:
    static constexpr size_t kSlice = size_t(1) << 16;
    ByteWriter& w_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
};

bool WriteRecords(ByteWriter& w, const std::vector<GrayFileNode>& records, int32_t edgeTotal) {
    IntWriter out(w);
    // The outcome is judged once, at the end, by the final flush and the writer's state.
    out.Put(int32_t(records.size()));
    out.Put(edgeTotal);
    for (const GrayFileNode& r : records)
        for (int32_t v : {r.x, r.y, r.z, r.edgeCount, r.firstEdge, r.layer}) out.Put(v);
    return out.Flush() && w.ok();
}

// The edge entries, one integer at a time: kGrayWriteError, kGrayWriteCancelled or 0.
int WriteEdges(ByteWriter& w, const GrayGraph& g, const std::vector<int32_t>& numbers, int32_t n,
               TaskLink task) {
    IntWriter out(w);
    // Starts at 49 because WriteBody has already posted 49.
    int last = 49;
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        if (numbers[i] < 0) continue;
        for (int32_t j : g.Neighbours(int32_t(i)))
            if (numbers[size_t(j)] >= 0 && !out.Put(numbers[size_t(j)])) return kGrayWriteError;
        // Progress is 49 + 50·(number+1)/n, so the last written node gives 99. With n = 4, node
        // number 1 gives 74.
        if (ReportAndCancelled(task, 49 + int(50 * int64_t(numbers[i] + 1) / n), last))
            return kGrayWriteCancelled;
    }
    return out.Flush() ? 0 : kGrayWriteError;
}

int WriteBody(const GrayGraph& g, File& file, Ui& ui, TaskLink task, GrayNodes which) {
    // An empty graph, or one with no selected nodes, returns 0; SaveSelectedGray reports that as
    // no nodes selected.
    if (g.nodes.empty()) return 0;
    int32_t n = 0, edgeTotal = 0;
    std::vector<int32_t> numbers;
    std::vector<GrayFileNode> records;
    // Only these allocations are mapped to the out-of-memory result.
    try {
        numbers = Renumber(g, which, n);
        if (n == 0) return 0;
        records.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return kGrayWriteOutOfMemory;
    }
    // Cancelling while records are built returns before any counts or records are written.
    if (!MakeRecords(g, numbers, records, edgeTotal, task)) return kGrayWriteCancelled;
    ByteWriter w(file.get());
    int last = -1;
    if (!WriteRecords(w, records, edgeTotal)) {
        ui.Message(msg::kProblemSavingGray, msg::kSaveGrayCaption);
        return kGrayWriteError;
    }
    if (ReportAndCancelled(task, 49, last)) return kGrayWriteCancelled;
    const int edges = WriteEdges(w, g, numbers, n, task);
    if (edges == kGrayWriteCancelled) return edges;
    // After the edges comes a text line holding the current time in seconds. A failed close counts
    // as a write error.
    if (edges == kGrayWriteError || !w.Text(Format("%ld\n", long(std::time(nullptr)))) ||
        !file.Close()) {
        ui.Message(msg::kProblemSavingGray, msg::kSaveGrayCaption);
        return kGrayWriteError;
    }
    // The number of nodes written.
    return n;
}

void Tell(Ui& ui, const std::string& text) {
    ui.Message(text, msg::kSaveGrayCaption);
}

// Removes a file that must not be left behind.
void DeleteFailed(Ui& ui, ReplacingFile& file) {
    if (!file.Discard()) Tell(ui, msg::kCouldNotDeleteTemp);
}

}  // namespace

// The file is closed on every outcome, including WriteBody's early returns.
int WriteGrayFile(const GrayGraph& graph, File& file, Ui& ui, WorkerTask* task, GrayNodes which) {
    const int result = WriteBody(graph, file, ui, TaskLink{task}, which);
    file.Close();
    return result;
}

int SaveSelectedGray(CSulcanDoc& doc, Ui& ui, const std::string& path, WorkerTask* task) {
    // Holding the shared pointer keeps the graph alive while the worker task writes it.
    const std::shared_ptr<GrayGraph> graph = doc.grayGraph();
    if (!graph) {
        Tell(ui, msg::kNoGrayToSave);
        return 0;
    }
    // Written beside the path, so that a failed or cancelled save keeps the previous file.
    ReplacingFile file;
    if (!file.Open(path, "w+b")) {
        Tell(ui, msg::kUnableToOpenOutput);
        return 0;
    }
    ByteWriter w(file.get());
    // The three sizes are written here, so WriteGrayFile writes from the node count onward.
    for (int32_t size : {graph->dims.x, graph->dims.y, graph->dims.z}) w.BE32(uint32_t(size));
    if (!w.ok()) {
        Tell(ui, msg::kProblemSavingGray);
        DeleteFailed(ui, file);
        return 0;
    }
    if (task) task->SetStage(0, 99);
    int n = WriteGrayFile(*graph, file.file(), ui, task);
    // The target path is replaced only after nodes were written; a failed commit becomes a write
    // error.
    if (n > 0 && !file.Commit()) {
        Tell(ui, msg::kProblemSavingGray);
        n = kGrayWriteError;
    }
    if (n > 0) {
        Tell(ui, Format(msg::kGrayNodesSaved, n, path.c_str()));
        doc.SetGrayChanged(false);
        return 1;
    }
    // Write errors were already reported by WriteBody, and a cancel shows nothing. Every failure
    // removes the temporary file.
    if (n == 0) Tell(ui, msg::kNoGrayNodesSelected);
    if (n == kGrayWriteOutOfMemory) Tell(ui, msg::kInsufficientMemory);
    DeleteFailed(ui, file);
    return 0;
}

void MakeSaveGrayTask(WorkerTask& task, CSulcanDoc& doc, Ui& ui, const std::string& path) {
    task.title = msg::kSaveGrayTitle;
    task.showProgress = 1, task.allowCancel = 1, task.showLog = 0, task.autoClose = 1;
    // `doc` and `ui` are captured by reference and must outlive the task; `path` is copied.
    task.entry = [&doc, &ui, path](WorkerTask& t) {
        const int saved = SaveSelectedGray(doc, ui, path, &t);
        // Any failure, not only a cancel, is posted as cancelled.
        saved ? t.PostFinished() : t.PostCancelled();
        return unsigned(saved);
    };
}

bool SaveSelectedGrayEnabled(CSulcanDoc& doc) {
    return doc.GrayChanged() || doc.anySelectedGray();
}

int SaveSelectedGrayCommand(CSulcanDoc& doc, Ui& ui, FileLocations& locations,
                            const WorkerRunner& run) {
    // Unlike SaveSelectedGrayEnabled, the command itself requires selected gray; a changed graph
    // alone is not enough.
    if (!doc.anySelectedGray()) {
        ui.Message(msg::kNoGraySelectedHint);
        return 0;
    }
    const ProjectSettings& settings = doc.settings();
    // With no gray file recorded, the proposal is the project name plus the default extension in
    // the gray location. Otherwise it is the recorded file name.
    const std::string proposed =
        settings.FileName(ProjectFile::GrayGraph, false).empty()
            ? locations.PathIn(kLocationGray, settings.projectName() + msg::kGrayDefaultExtension)
            : settings.FileName(ProjectFile::GrayGraph, true);
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = msg::kGrayFileFilter;
    request.initialPath = proposed;
    request.askBeforeOverwrite = true;
    const std::optional<FileChoice> choice = ui.ChooseFile(request);
    if (!choice) return 0;
    locations.RecordLastLocation(kLocationGray, choice->path);
    WorkerTask task;
    MakeSaveGrayTask(task, doc, ui, choice->path);
    if (run(task) != WorkerResult::Ok) return 0;
    // The project records the new file name only when the task finished Ok.
    doc.settings().SetFileName(ProjectFile::GrayGraph, choice->path);
    return 1;
}

// ---- reading

namespace {

// Reads `count` big-endian integers in slices, so that a header claiming more than a pipe
// delivers never allocates for the claim; `known` says the file was found to hold them.
bool ReadWords(ByteReader& r, size_t count, std::vector<int32_t>& out, bool known) {
    // Without `known`, nothing is reserved and the vector grows one 64K-word slice at a time. An
    // overstated count then fails at the end of the data, after allocating about as much as was
    // actually read.
    constexpr size_t kSlice = size_t(1) << 16;
    out.clear();
    if (known) out.reserve(count);
    while (out.size() < count) {
        const size_t k = std::min(kSlice, count - out.size()), done = out.size();
        out.resize(done + k);
        // Straight into place, then to host order: a loop the compiler vectorises.
        if (!r.Bytes(out.data() + done, 4 * k)) return false;
        for (size_t i = done; i < done + k; ++i) out[i] = FromBigEndian(out[i]);
    }
    return true;
}

// badBefore[i]: how many of the first i edge entries are no node number. Each node's range is
// then checked in one step: ranges may overlap, and nodes that all claim one long range must
// not make the check quadratic.
std::vector<int32_t> BadEdgesBefore(const GrayFileContents& c) {
    // Example: edges {0, 5, 1} with nodeCount 3 give {0, 0, 1, 1}. A node with first edge 0 and
    // count 2 then sees 1 ≠ 0 and is rejected.
    std::vector<int32_t> badBefore(c.edges.size() + 1, 0);
    for (size_t i = 0; i < c.edges.size(); ++i)
        badBefore[i + 1] = badBefore[i] + (c.edges[i] < 0 || c.edges[i] >= c.nodeCount);
    return badBefore;
}

bool ValidRecord(const GrayFileNode& n, const GrayFileContents& c,
                 const std::vector<int32_t>& badBefore) {
    // The 64-bit sum keeps a huge firstEdge plus edgeCount from wrapping past the check.
    if (n.firstEdge < 0 || n.edgeCount < 0 || int64_t(n.firstEdge) + n.edgeCount > c.edgeCount)
        return false;
    return badBefore[size_t(n.firstEdge) + size_t(n.edgeCount)] == badBefore[size_t(n.firstEdge)];
}

std::optional<GrayFileContents> Read(std::FILE* f, bool allowEmpty) {
    ByteReader r(f);
    std::vector<int32_t> header;
    if (!ReadWords(r, 5, header, false)) return std::nullopt;
    GrayFileContents c;
    c.xsize = header[0], c.ysize = header[1], c.zsize = header[2];
    c.nodeCount = header[3], c.edgeCount = header[4];
    // Nodes without edges (E = 0) are a file the writer makes, so they read back.
    if (c.nodeCount < (allowEmpty ? 0 : 1) || c.edgeCount < 0) return std::nullopt;
    // A negative result means the size is unknown, as for a pipe, and skips the size check. The
    // trailing time line is not required.
    const long long left = BytesLeftInFile(f);
    const long long need = (long long)kGrayRecordBytes * c.nodeCount + 4LL * c.edgeCount;
    if (left >= 0 && left < need) return std::nullopt;
    std::vector<int32_t> words;
    if (!ReadWords(r, 6 * size_t(c.nodeCount), words, left >= 0) ||
        !ReadWords(r, size_t(c.edgeCount), c.edges, left >= 0))
        return std::nullopt;
    // Records are built only after all words are read, and the first invalid record rejects the
    // whole file.
    c.nodes.resize(size_t(c.nodeCount));
    const std::vector<int32_t> badBefore = BadEdgesBefore(c);
    for (size_t i = 0; i < c.nodes.size(); ++i) {
        const int32_t* w = &words[6 * i];
        c.nodes[i] = {w[0], w[1], w[2], w[3], w[4], w[5]};
        if (!ValidRecord(c.nodes[i], c, badBefore)) return std::nullopt;
    }
    return c;
}

}  // namespace

std::optional<GrayFileContents> ReadGrayFile(const std::string& path, bool allowEmpty) {
    File file(path, "rb");
    if (!file) return std::nullopt;
    // Running out of memory while reading gives the same empty result as a malformed file.
    try {
        return Read(file.get(), allowEmpty);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace sulcan
