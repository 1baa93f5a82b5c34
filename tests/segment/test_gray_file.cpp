/*
 * Tests writing and reading the gray graph file: saving the selected nodes of the document's gray
 * graph, the save task and command built on that save, and reading files back. The fixture
 * installs hand-built graphs into a fresh 8x9x10 document through MakeGraph and MakeChain. BE and
 * GrayBytes build the expected bytes: a big-endian header of three sizes plus node and edge
 * counts, then six-integer records, then the edge list. A saved file also ends in a decimal
 * timestamp line. Write failures are forced with a file size limit and cancellations through a
 * progress sink; either way the previous file must remain and no ".part" file may be left. Reading
 * tests feed valid, malformed, truncated and bit-flipped files and accept only no result or one
 * whose ranges and entries all lie in bounds.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/MemoryProfile.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "project/file_locations.h"
#include "segment/gray_file.h"
#include "segment/gray_graph.h"
#include "segment/gray_grower.h"
#include "segment/messages.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "volume/CSulcanDoc.h"
#include "worker/WorkerTask.h"

namespace sulcan {
namespace {

using testing::TempDir;

// Encodes each value as four bytes, most significant first, with shifts of 24, 16, 8 and 0.
// BE({1}) gives 00 00 00 01, and the unsigned cast makes BE({-1}) four FF bytes.
std::string BE(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values)
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(uint32_t(v) >> shift));
    return out;
}

using Record = std::array<int32_t, 6>;  // x, y, z, edge count, first edge, layer

// A gray file built from the layout: header, records, edges (no trailer).
std::string GrayBytes(const std::vector<Record>& records, const std::vector<int32_t>& edges,
                      std::array<int32_t, 3> sizes = {8, 9, 10}) {
    // The header is five integers, so it takes 20 bytes; each record takes 24 bytes and each edge
    // entry 4. For example, 2 records and 2 entries give 20 + 48 + 8 = 76 bytes.
    std::string out =
        BE({sizes[0], sizes[1], sizes[2], int32_t(records.size()), int32_t(edges.size())});
    for (const Record& r : records) out += BE({r[0], r[1], r[2], r[3], r[4], r[5]});
    for (int32_t e : edges) out += BE({e});
    return out;
}

// selected decides whether MakeGraph labels the node's voxel SelectedGray or Gray; the node itself
// carries no selection flag.
struct HandNode {
    int32_t x, y, z, layer;
    bool selected;
};

// onPost runs before the post is stored, so a test can react to a progress post, such as
// requesting cancellation, while the task is still running.
struct CountingSink : WorkerSink {
    void Post(WorkerPost post) override {
        if (onPost) onPost(post);
        posts.push_back(std::move(post));
    }
    std::function<void(const WorkerPost&)> onPost;
    std::vector<WorkerPost> posts;
};

class GrayFile : public ::testing::Test {
  protected:
    // Gives 8 * 9 * 10 = 720 voxels, the default length of MakeChain, and the same sizes GrayBytes
    // writes by default.
    void SetUp() override { doc.StartNewProject({}, {8, 9, 10}); }
    // Installs a graph of the given nodes and edges (in link order) in the document.
    void MakeGraph(const std::vector<HandNode>& nodes,
                   const std::vector<std::pair<int32_t, int32_t>>& edges) {
        // The graph works on the document's own classification, so the labels written below are
        // the ones the graph and the save see.
        auto g = std::make_shared<GrayGraph>(doc.classificationData(), doc.dims());
        g->box = VoiBox::Whole(doc.dims());
        g->index.Reset(g->box);
        for (const HandNode& h : nodes) {
            GrayNode n;
            n.x = h.x, n.y = h.y, n.z = h.z, n.layer = h.layer;
            g->nodes.push_back(n);
            // Selection is carried by the voxel label, not by the GrayNode.
            doc.classificationData()[doc.dims().index(h.x, h.y, h.z)] =
                h.selected ? SelectedGray : Gray;
        }
        // Runs once all nodes are in, indexing them from node 0.
        g->index.Add(g->nodes, 0);
        // Each node's neighbour list follows the order of these links, and the saved edge lists
        // keep that order.
        for (auto [a, b] : edges) g->Link(a, b);
        doc.SetGrayGraph(g);
        doc.HasSelectedGray();
    }
    // A chain through the first `count` voxels of the volume (in x, y, z order), all selected.
    void MakeChain(size_t count = 720) {
        std::vector<HandNode> nodes;
        std::vector<std::pair<int32_t, int32_t>> edges;
        const VolumeDims& d = doc.dims();
        // Because x runs innermost, node k lies at x = k % 8, y = k / 8 % 9, z = k / 72. Its layer
        // cycles 1, 2, 3 with x. The full chain has 719 links, each stored in both neighbour
        // lists, which makes 1438 entries.
        for (int32_t z = 0; z < d.z; ++z)
            for (int32_t y = 0; y < d.y; ++y)
                for (int32_t x = 0; x < d.x && nodes.size() < count; ++x) {
                    // Links the previous node to the one about to be added, which gets index
                    // nodes.size().
                    if (!nodes.empty())
                        edges.push_back({int32_t(nodes.size() - 1), int32_t(nodes.size())});
                    nodes.push_back({x, y, z, 1 + x % 3, true});
                }
        MakeGraph(nodes, edges);
    }
    std::string path() const { return dir / "g.gray"; }
    bool Exists() const { return std::filesystem::exists(path()); }
    // Saves a short chain at path() and returns its bytes; the long chain is then installed.
    std::string SaveAShorterFileFirst() {
        // Ten selected chain nodes are written, so the expected message count is 10.
        MakeChain(10);
        ui.Expect(Format(msg::kGrayNodesSaved, 10, path().c_str()), msg::kSaveGrayCaption);
        EXPECT_EQ(SaveSelectedGray(doc, ui, path(), nullptr), 1);
        // The 720-node chain replaces the saved one, so any later save would write different bytes
        // and a test can tell whether the old file survived.
        MakeChain();
        return testing::ReadWholeFile(path());
    }

    CSulcanDoc doc;
    testing::ScriptedUi ui;
    TempDir dir;
};

TEST_F(GrayFile, SaveWritesTheSelectedNodesRenumberedWithTheirEdges) {
    struct Case {
        const char* name;
        std::vector<HandNode> nodes;
        std::vector<std::pair<int32_t, int32_t>> edges;
        std::vector<Record> records;
        std::vector<int32_t> entries;
    };
    // In the third case the selected nodes 1, 2 and 3 become 0, 1 and 2. Node 1 links to 0, 2 and
    // 3; 0 is dropped, leaving [1, 2]. Node 2 gives [0, 2]. Node 3 links to 2, 4 and 1; 4 is
    // dropped, leaving [1, 0]. The first-edge offsets are therefore 0, 2 and 4.
    const Case cases[] = {
        {"selected nodes without selected neighbours",
         {{1, 1, 1, 1, true}, {2, 1, 1, 1, false}, {3, 1, 1, 2, true}, {4, 1, 1, 2, false}},
         {{0, 1}, {2, 3}, {1, 2}},
         {{1, 1, 1, 0, 0, 1}, {3, 1, 1, 0, 0, 2}},
         {}},
        {"two nodes, one edge",
         {{5, 6, 7, 1, true}, {5, 7, 7, 2, true}},
         {{0, 1}},
         {{5, 6, 7, 1, 0, 1}, {5, 7, 7, 1, 1, 2}},
         {1, 0}},
        {"edges to unwritten nodes dropped, order of the neighbour lists kept",
         {{0, 0, 0, 1, false},
          {1, 0, 0, 1, true},
          {2, 0, 0, 1, true},
          {3, 0, 0, 2, true},
          {4, 0, 0, 2, false}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 3}},
         {{1, 0, 0, 2, 0, 1}, {2, 0, 0, 2, 2, 1}, {3, 0, 0, 2, 4, 2}},
         {1, 2, 0, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeGraph(c.nodes, c.edges);
        // Set beforehand so that the next check shows a successful save clears the flag.
        doc.SetGrayChanged(true);
        ui.Expect(Format(msg::kGrayNodesSaved, int(c.records.size()), path().c_str()),
                  msg::kSaveGrayCaption);
        // The trailer must be a time in seconds taken during the save.
        const std::time_t before = std::time(nullptr);
        ASSERT_EQ(SaveSelectedGray(doc, ui, path(), nullptr), 1);
        EXPECT_FALSE(doc.GrayChanged());
        const std::string bytes = testing::ReadWholeFile(path());
        const std::string body = GrayBytes(c.records, c.entries);
        ASSERT_GE(bytes.size(), body.size());
        EXPECT_EQ(bytes.substr(0, body.size()), body);
        const std::string trailer = bytes.substr(body.size());
        ASSERT_FALSE(trailer.empty());
        EXPECT_EQ(trailer.back(), '\n');
        // stoll reads the leading digits. The to_string comparison below then requires that
        // nothing but those digits and one newline follows the body.
        const long long stamp = std::stoll(trailer);
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, std::time(nullptr));
        EXPECT_EQ(std::to_string(stamp) + "\n", trailer);
    }
}

TEST_F(GrayFile, SaveFailuresReportAndLeaveNoFile) {
    struct Case {
        const char* name;
        bool graph, selected;
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"no graph", false, false, "", msg::kNoGrayToSave},
        {"nothing selected", true, false, "", msg::kNoGrayNodesSelected},
        {"folder missing", true, true, "/missing/g.gray", msg::kUnableToOpenOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without a graph; only the cases that need one install it.
        doc.ReleaseGrayGraph();
        if (c.graph) MakeGraph({{1, 1, 1, 1, c.selected}}, {});
        const std::string target = c.path.empty() ? path() : c.path;
        ui.Expect(c.message, msg::kSaveGrayCaption);
        EXPECT_EQ(SaveSelectedGray(doc, ui, target, nullptr), 0);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

TEST_F(GrayFile, AWriteFailureAnywhereKeepsThePreviousFileAndDeletesThePartFile) {
    const std::string previous = SaveAShorterFileFirst();
    // 720 nodes: 17300 bytes of records, 5752 of edges
    const size_t whole = GrayBytes(std::vector<Record>(720), std::vector<int32_t>(1438)).size();
    // The limits cut the write inside the header (6), inside the records (5000), inside the edges
    // (20000 and whole - 2), and inside the timestamp trailer (whole + 3), since a time in seconds
    // is longer than three digits.
    for (rlim_t limit :
         {rlim_t(6), rlim_t(5000), rlim_t(20000), rlim_t(whole - 2), rlim_t(whole + 3)}) {
        SCOPED_TRACE(limit);
        ui.Expect(msg::kProblemSavingGray, msg::kSaveGrayCaption);
        // The limit is scoped to the loop body, so it applies to this save only.
        testing::FileSizeLimit cap(limit);
        EXPECT_EQ(SaveSelectedGray(doc, ui, path(), nullptr), 0);
        EXPECT_EQ(testing::ReadWholeFile(path()), previous);
        EXPECT_FALSE(std::filesystem::exists(path() + ".part"));
    }
}

TEST_F(GrayFile, ACancelledSaveShowsNothingAndLeavesWhatWasThere) {
    for (bool earlierFile : {false, true}) {
        SCOPED_TRACE(earlierFile ? "over an earlier file" : "no file yet");
        const std::string previous = earlierFile ? SaveAShorterFileFirst() : "";
        if (!earlierFile) MakeChain();
        // A limit of 0 cancels at the first progress post; 98 cancels just before the final 99
        // that a full save reports.
        for (int at : {0, 10, 49, 75, 98}) {
            SCOPED_TRACE(at);
            WorkerTask task;
            CountingSink sink;
            task.Attach(sink);
            // Sets the cancel flag from inside the task's own post, so the save sees it during its
            // run.
            sink.onPost = [&](const WorkerPost& p) {
                if (p.message == WM_WORKER_PROGRESS && p.value >= at) task.cancelRequested = 1;
            };
            EXPECT_EQ(SaveSelectedGray(doc, ui, path(), &task), 0);
            EXPECT_EQ(Exists(), earlierFile);
            if (earlierFile) {
                EXPECT_EQ(testing::ReadWholeFile(path()), previous);
            }
            EXPECT_FALSE(std::filesystem::exists(path() + ".part"));
            // The count stays at 1 for every cancel point, which shows that a cancelled save shows
            // no message.
            EXPECT_EQ(ui.prompts().size(), earlierFile ? 1u : 0u);  // only the first save's
        }
    }
}

TEST_F(GrayFile, TheSaveTaskReportsItsProgressAndEnds) {
    MakeChain();
    WorkerTask task;
    MakeSaveGrayTask(task, doc, ui, path());
    EXPECT_EQ(task.title, "Saving gray matter graph");
    // The tuple order is progress, cancel, log, auto-close: a progress bar with a cancel button,
    // no log, and a window that closes itself.
    EXPECT_EQ(std::tie(task.showProgress, task.allowCancel, task.showLog, task.autoClose),
              std::make_tuple(1, 1, 0, 1));
    CountingSink sink;
    task.Attach(sink);
    ui.Expect(Format(msg::kGrayNodesSaved, 720, path().c_str()), msg::kSaveGrayCaption);
    EXPECT_EQ(task.RunEntry(), 1u);
    std::vector<int> progress;
    for (const WorkerPost& p : sink.posts)
        if (p.message == WM_WORKER_PROGRESS) progress.push_back(p.value);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 99);
    // Progress must pass through 49 itself, not only jump past it.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 49), progress.end());
    EXPECT_EQ(sink.posts.back().message, WM_WORKER_FINISHED);
}

TEST_F(GrayFile, TheCommandProposesANameAndRemembersTheSavedPath) {
    MemoryProfile profile;
    FileLocations locations(profile);
    locations.SetLocation(dir.path(), kLocationGray, true);
    doc.settings().SetProjectPath(dir / "brain.qxp");
    // Runs the task on this thread and answers Ok only if the last post is WM_WORKER_FINISHED.
    const WorkerRunner run = [](WorkerTask& task) {
        CountingSink sink;
        task.Attach(sink);
        task.RunEntry();
        return sink.posts.back().message == WM_WORKER_FINISHED ? WorkerResult::Ok
                                                               : WorkerResult::Cancel;
    };
    // With nothing selected, the command shows the hint and returns 0 before any file dialog
    // opens.
    MakeGraph({{1, 1, 1, 1, false}}, {});
    ui.Expect(msg::kNoGraySelectedHint);
    EXPECT_EQ(SaveSelectedGrayCommand(doc, ui, locations, run), 0);

    MakeGraph({{1, 1, 1, 1, true}}, {});
    ui.CancelFile();
    EXPECT_EQ(SaveSelectedGrayCommand(doc, ui, locations, run), 0);
    const FileRequest& asked = ui.prompts().back().file;
    // The proposed name is the project's stem with ".Gray" in the folder set for gray files.
    EXPECT_EQ(asked.initialPath, dir / "brain.Gray");
    EXPECT_EQ(asked.filter, msg::kGrayFileFilter);
    EXPECT_TRUE(asked.askBeforeOverwrite);
    EXPECT_TRUE(asked.defaultExtension.empty());

    // The chosen file is written and then remembered in the settings, so the next dialog opens at
    // it instead of the proposed name.
    ui.ChooseFileAs(dir / "sheet.gray")
        .Expect(Format(msg::kGrayNodesSaved, 1, (dir / "sheet.gray").c_str()),
                msg::kSaveGrayCaption);
    EXPECT_EQ(SaveSelectedGrayCommand(doc, ui, locations, run), 1);
    EXPECT_EQ(doc.settings().FileName(ProjectFile::GrayGraph, true), dir / "sheet.gray");
    ui.CancelFile();
    SaveSelectedGrayCommand(doc, ui, locations, run);
    EXPECT_EQ(ui.prompts().back().file.initialPath, dir / "sheet.gray");
}

TEST_F(GrayFile, ReadingReturnsTheRecordsOfAValidFile) {
    const std::vector<Record> records = {{5, 6, 7, 1, 0, 1}, {5, 7, 7, 1, 1, 2}};
    // The sizes 300, 200 and 100 match no document: the reader takes the header as it stands. The
    // trailer "12345\n" is accepted.
    testing::WriteWholeFile(path(), GrayBytes(records, {1, 0}, {300, 200, 100}) + "12345\n");
    const auto c = ReadGrayFile(path());
    ASSERT_TRUE(c);
    EXPECT_EQ(std::tie(c->xsize, c->ysize, c->zsize, c->nodeCount, c->edgeCount),
              std::make_tuple(300, 200, 100, 2, 2));
    EXPECT_EQ(c->nodes, (std::vector<GrayFileNode>{{5, 6, 7, 1, 0, 1}, {5, 7, 7, 1, 1, 2}}));
    EXPECT_EQ(c->edges, (std::vector<int32_t>{1, 0}));
    // A missing file gives an empty result.
    EXPECT_FALSE(ReadGrayFile(dir / "none.gray"));

    // Selected nodes whose neighbours were all left out: E = 0, and the nodes still read back.
    testing::WriteWholeFile(path(), GrayBytes({{1, 1, 1, 0, 0, 1}}, {}));
    const auto isolated = ReadGrayFile(path());
    ASSERT_TRUE(isolated);
    EXPECT_EQ(isolated->nodeCount, 1);
    EXPECT_TRUE(isolated->edges.empty());
}

TEST_F(GrayFile, ReadingRefusesInvalidFiles) {
    const Record ok = {1, 1, 1, 1, 0, 1};
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each case breaks one rule. For example, the first case's second record claims entries 3 and
    // 4 of a four-entry list. "edge entry equal to N" uses 2 with only 2 nodes. The count cases
    // claim more nodes or entries than the file holds.
    const Case cases[] = {
        {"first index 3, count 2, E = 4", GrayBytes({ok, {2, 1, 1, 2, 3, 1}}, {1, 0, 1, 0})},
        {"edge entry equal to N", GrayBytes({ok, {2, 1, 1, 1, 1, 1}}, {1, 2})},
        {"negative edge entry", GrayBytes({ok, {2, 1, 1, 1, 1, 1}}, {1, -1})},
        {"negative first index", GrayBytes({ok, {2, 1, 1, 1, -1, 1}}, {1, 0})},
        {"negative count", GrayBytes({ok, {2, 1, 1, -1, 1, 1}}, {1, 0})},
        {"no nodes", GrayBytes({}, {0})},
        {"node count beyond the file", BE({8, 9, 10, 0x7FFFFFFF, 2}) + GrayBytes({ok}, {0})},
        {"edge count beyond the file", BE({8, 9, 10, 1, 0x40000000}) + BE({1, 1, 1, 1, 0, 1, 0})},
        {"negative node count", BE({8, 9, 10, -2, 2}) + GrayBytes({ok}, {0})},
        {"short header", BE({8, 9, 10, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteWholeFile(path(), c.bytes);
        EXPECT_FALSE(ReadGrayFile(path()));
    }
}

// Ranges may overlap, here every node claims the whole edge list: the entries are checked in
// one pass, where walking each node's range took minutes for this file of under 2 MB.
TEST_F(GrayFile, NodesSharingOneLongEdgeRangeAreCheckedInOnePass) {
    // A per-node walk would make 40000 * 200000 = 8e9 checks. Every entry is kNodes - 1, which is
    // a valid node.
    constexpr int32_t kNodes = 40000, kEdges = 200000;
    std::vector<Record> records(kNodes, Record{1, 1, 1, kEdges, 0, 1});
    std::vector<int32_t> edges(kEdges, kNodes - 1);
    testing::WriteWholeFile(path(), GrayBytes(records, edges));
    const auto start = std::chrono::steady_clock::now();
    const auto shared = ReadGrayFile(path());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->nodes.back().edgeCount, kEdges);

    // An entry that is no node number fails the file only when some node's range holds it.
    edges[0] = -5;
    // Every range now starts at 1, so the bad entry 0 lies in no node's range and the file still
    // reads.
    for (Record& r : records) r = {1, 1, 1, kEdges - 1, 1, 1};
    testing::WriteWholeFile(path(), GrayBytes(records, edges));
    EXPECT_TRUE(ReadGrayFile(path()));
    // The last node's range [0, 1) now takes in entry -5, so the file is refused.
    records.back() = {1, 1, 1, 1, 0, 1};
    testing::WriteWholeFile(path(), GrayBytes(records, edges));
    EXPECT_FALSE(ReadGrayFile(path()));
}

// A result of the reader that is safe to use: every record's edge range and every entry in it
// lie inside the lists.
void ExpectWellFormed(const GrayFileContents& c) {
    ASSERT_GT(c.nodeCount, 0);
    ASSERT_EQ(c.nodes.size(), size_t(c.nodeCount));
    ASSERT_EQ(c.edges.size(), size_t(c.edgeCount));
    for (const GrayFileNode& n : c.nodes) {
        ASSERT_GE(n.firstEdge, 0);
        ASSERT_GE(n.edgeCount, 0);
        // Adds in 64 bits so that a first index near INT32_MAX plus a count cannot overflow.
        ASSERT_LE(int64_t(n.firstEdge) + n.edgeCount, c.edgeCount);
        for (int32_t k = 0; k < n.edgeCount; ++k) {
            ASSERT_GE(c.edges[size_t(n.firstEdge + k)], 0);
            ASSERT_LT(c.edges[size_t(n.firstEdge + k)], c.nodeCount);
        }
    }
}

TEST_F(GrayFile, HostileFilesGiveNothingOrAWellFormedResult) {
    MakeChain(50);
    // Answers the "saved" message that the save shows.
    ui.Reply(Answer::Ok);
    ASSERT_EQ(SaveSelectedGray(doc, ui, path(), nullptr), 1);
    const std::string good = testing::ReadWholeFile(path());
    // 50 chain nodes give 98 edge entries; this is the length of everything before the trailer.
    const size_t body = GrayBytes(std::vector<Record>(50), std::vector<int32_t>(98)).size();
    ASSERT_GT(good.size(), body);
    for (size_t n = 0; n < good.size(); ++n) {
        testing::WriteWholeFile(path(), good.substr(0, n));
        const auto c = ReadGrayFile(path());
        // Every prefix that cuts into the header, records or edges must be refused. A file cut
        // anywhere in the trailer, even with no trailer at all, must still read.
        if (n < body) {
            EXPECT_FALSE(c) << "truncated at " << n;
        } else {
            ASSERT_TRUE(c) << "only the trailer cut at " << n;
            ExpectWellFormed(*c);
        }
    }
    // A fixed seed makes the flip sequence the same on every run.
    std::mt19937 random(20261211);
    std::uniform_int_distribution<size_t> where(0, body - 1);
    std::uniform_int_distribution<int> flips(1, 4), byte(0, 255);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        // the header and the first records are where a flip hurts most: aim there half the time
        for (int k = flips(random); k > 0; --k) {
            // Odd rounds aim into the first 64 bytes, which hold the 20-byte header and the first
            // records. Positions stay below body, so the trailer is never flipped.
            const size_t at = round % 2 ? where(random) % 64 : where(random);
            // XOR with a value from 1 to 255 always changes the byte.
            bad[at] = char(bad[at] ^ char(1 + byte(random) % 255));
        }
        testing::WriteWholeFile(path(), bad);
        const auto c = ReadGrayFile(path());
        if (c) {
            ++accepted;
            ExpectWellFormed(*c);
        }
    }
    EXPECT_GT(accepted, 0);  // flips in coordinates and layers are still valid files
}

}  // namespace
}  // namespace sulcan
