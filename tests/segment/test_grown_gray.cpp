/*
 * Tests keeping a grown gray graph beside the project and restoring it. The fixture grows three
 * gray layers over a 32^3 phantom whose gray labels were turned Unknown, and keeps those
 * pre-growth labels in saved. WriteGrownGray writes the whole graph, whatever is selected, and
 * ReadGrayFile reads it back. GraphFromGrayFile rebuilds the graph over a copy of the saved labels
 * and must reproduce the grown labels, nodes, index and neighbour lists. It must refuse any file
 * that does not fit the volume and labels, without changing a label. KeepGrownGray and
 * RestoreGrownGray tie this to the project path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/ScriptedUi.h"
#include "segment/gray_file.h"
#include "segment/gray_graph.h"
#include "segment/gray_grower.h"
#include "segment/grown_gray.h"
#include "segment/messages.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using testing::TempDir;

// Neighbour lists of every node, in pool order.
std::vector<std::vector<int32_t>> Lists(const GrayGraph& g) {
    // Copies each node's neighbours in their stored order, so comparing two results also compares
    // link order.
    std::vector<std::vector<int32_t>> lists;
    for (int32_t i = 0; i < g.nodeCount(); ++i) {
        const auto l = g.Neighbours(i);
        lists.emplace_back(l.begin(), l.end());
    }
    return lists;
}

// A 32^3 phantom whose classification holds white matter and CSF only (as a saved
// classification does), with three gray layers grown over it.
class GrownGray : public ::testing::Test {
  protected:
    void SetUp() override {
        PhantomOptions options;
        options.size = 32;
        Phantom p = MakePhantom(options);
        // Turning gray into Unknown leaves only white matter and CSF, so every gray label
        // afterwards comes from the growth.
        for (uint8_t& v : p.labels)
            if (v == Gray) v = Unknown;
        saved = p.labels;
        doc.StartNewProject(p.anatomy, p.dims);
        doc.classificationData() = p.labels;
        // Grows over the whole volume, three layers, with no worker task.
        ASSERT_EQ(GrowGrayMatter(doc, ui, VoiBox::Whole(p.dims), 3, nullptr), GrowResult::Grown);
        ASSERT_GT(doc.grayGraph()->nodeCount(), 100);
    }
    const GrayGraph& grown() const { return *doc.grayGraph(); }
    std::string path() const { return dir / "p.qxp.grown.gray"; }
    // Writes and reads back the file. If the read fails, the EXPECT has already failed and empty
    // contents are returned instead of dereferencing an empty result.
    GrayFileContents Written() {
        EXPECT_EQ(WriteGrownGray(grown(), path(), ui), 1);
        auto c = ReadGrayFile(path());
        EXPECT_TRUE(c);
        return c ? *c : GrayFileContents{};
    }

    CSulcanDoc doc;
    testing::ScriptedUi ui;
    TempDir dir;
    std::vector<uint8_t> saved;  // the labels before growing
};

TEST_F(GrownGray, TheWholeGraphComesBackAsGrownOverTheSavedLabels) {
    // The file name is the project path with ".grown.gray" appended; an empty project path gives
    // an empty name.
    EXPECT_EQ(GrownGrayPath(dir / "p.qxp"), path());
    EXPECT_EQ(GrownGrayPath(""), "");
    // Nothing is selected: the whole graph is written all the same.
    const GrayFileContents c = Written();
    EXPECT_EQ(c.nodeCount, grown().nodeCount());
    EXPECT_FALSE(std::filesystem::exists(path() + ".part"));

    std::vector<uint8_t> labels = saved;
    // labels is changed in place to the grown classification, and the rebuilt graph points at this
    // vector rather than at the document's.
    const std::shared_ptr<GrayGraph> back = GraphFromGrayFile(c, labels, doc.dims());
    ASSERT_TRUE(back);
    EXPECT_EQ(labels, doc.classification());
    EXPECT_EQ(back->classification, &labels);
    ASSERT_EQ(back->nodeCount(), grown().nodeCount());
    for (int32_t i = 0; i < grown().nodeCount(); ++i) {
        const GrayNode &a = grown().nodes[size_t(i)], &b = back->nodes[size_t(i)];
        SCOPED_TRACE(i);
        ASSERT_EQ(std::tie(a.x, a.y, a.z, a.layer, a.whiteFaces),
                  std::tie(b.x, b.y, b.z, b.layer, b.whiteFaces));
        ASSERT_EQ(back->NodeAt(a.x, a.y, a.z), i);
    }
    EXPECT_EQ(Lists(*back), Lists(grown()));
    // The box holds every node; voxels outside it have none.
    EXPECT_EQ(back->NodeAt(back->box.xmin - 1, back->box.ymin, back->box.zmin), -1);
    EXPECT_TRUE(back->index.Inside(back->box.xmax, back->box.ymax, back->box.zmax));
}

TEST_F(GrownGray, AFailedWriteKeepsThePreviousFile) {
    Written();
    const std::string previous = testing::ReadWholeFile(path());
    for (rlim_t limit : {rlim_t(8), rlim_t(previous.size() / 2), rlim_t(previous.size() - 1)}) {
        SCOPED_TRACE(limit);
        ui.Expect(msg::kProblemSavingGray, msg::kSaveGrayCaption);
        testing::FileSizeLimit cap(limit);
        EXPECT_EQ(WriteGrownGray(grown(), path(), ui), 0);
        EXPECT_EQ(testing::ReadWholeFile(path()), previous);
        EXPECT_FALSE(std::filesystem::exists(path() + ".part"));
    }
}

TEST_F(GrownGray, AFileThatDoesNotFitIsRefusedAndTouchesNoLabel) {
    const GrayFileContents good = Written();
    const GrayFileNode first = good.nodes.front();
    // A white and a CSF voxel of the volume.
    int32_t whiteAt = -1, csfAt = -1;
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == White && whiteAt < 0) whiteAt = int32_t(i);
        if (saved[i] == Csf && csfAt < 0) csfAt = int32_t(i);
    }
    ASSERT_GE(whiteAt, 0);
    ASSERT_GE(csfAt, 0);
    const VolumeDims d = doc.dims();
    // Splits a linear voxel index into x, y and z. In the 32^3 volume, 1057 gives x = 1057 % 32 =
    // 1, y = 33 % 32 = 1, z = 1057 / 1024 = 1.
    auto moveFirstTo = [d](int32_t at) {
        return [d, at](GrayFileContents& c) {
            c.nodes.front().x = at % d.x, c.nodes.front().y = at / d.x % d.y;
            c.nodes.front().z = at / (d.x * d.y);
        };
    };
    struct Case {
        const char* what;
        std::function<void(GrayFileContents&)> spoil;
    };
    const Case cases[] = {
        {"another volume size", [](GrayFileContents& c) { c.zsize += 1; }},
        {"a node on white matter", moveFirstTo(whiteAt)},
        {"a node on CSF", moveFirstTo(csfAt)},
        {"a node outside the volume", [](GrayFileContents& c) { c.nodes.back().x = -1; }},
        {"a node beyond the volume", [d](GrayFileContents& c) { c.nodes.back().z = d.z; }},
        {"one voxel twice",
         [](GrayFileContents& c) {
             // Adds a second node on the last node's voxel, one layer up and with no edges, and
             // counts it so that only the duplicate is wrong.
             const GrayFileNode last = c.nodes.back();
             c.nodes.push_back({last.x, last.y, last.z, 0, 0, last.layer + 1});
             ++c.nodeCount;
         }},
        {"nodes out of order", [](GrayFileContents& c) { std::swap(c.nodes[0], c.nodes[1]); }},
        {"no first layer", [](GrayFileContents& c) { for (auto& n : c.nodes) ++n.layer; }},
        {"a missing layer", [](GrayFileContents& c) { c.nodes.back().layer += 2; }},
        {"an edge to a node that is no neighbour",
         [first](GrayFileContents& c) {
             // Rewrites only the first entry whose target lies more than two voxels in x past the
             // first node, pointing it at node 0.
             for (int32_t& e : c.edges)
                 if (c.nodes[size_t(e)].x > first.x + 2) return void(e = 0);
         }},
        {"an edge to itself", [](GrayFileContents& c) { c.edges[size_t(c.nodes[0].firstEdge)] = 0; }},
        {"more than 26 edges",
         [](GrayFileContents& c) {
             // All to a true neighbour, so only the count is wrong.
             const int32_t neighbour = c.edges[size_t(c.nodes[0].firstEdge)];
             // The 27 entries go at the end of the list and the counts are raised to match, so the
             // reader's range checks pass and only the neighbour count is refused.
             c.nodes[0].firstEdge = c.edgeCount;
             c.nodes[0].edgeCount = 27;
             c.edges.resize(c.edges.size() + 27, neighbour);
             c.edgeCount += 27;
         }},
        {"no node", [](GrayFileContents& c) { c.nodes.clear(), c.nodeCount = 0; }},
    };
    // Needed by the cases that read node 0's first edge entry.
    ASSERT_GT(good.nodes[0].edgeCount, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GrayFileContents c = good;
        k.spoil(c);
        std::vector<uint8_t> labels = saved;
        // On refusal the labels must be left exactly as saved, with no partial relabelling.
        EXPECT_FALSE(GraphFromGrayFile(c, labels, d));
        EXPECT_EQ(labels, saved);
    }
}

TEST_F(GrownGray, KeepingWritesOrRemovesAndRestoringIgnoresWhatDoesNotFit) {
    const std::string project = dir / "p.qxp";
    // Writes the grown graph next to the project, at the path GrownGrayPath gives.
    ASSERT_TRUE(KeepGrownGray(doc, project, ui));
    EXPECT_TRUE(std::filesystem::exists(path()));
    const std::vector<uint8_t> grownLabels = doc.classification();

    // Restored into a document loaded with the saved labels: the graph, not changed.
    auto Reloaded = [this] {
        auto d = std::make_unique<CSulcanDoc>();
        d->StartNewProject(doc.anatomy(), doc.dims());
        d->classificationData() = saved;
        return d;
    };
    auto loaded = Reloaded();
    ASSERT_TRUE(RestoreGrownGray(*loaded, project));
    ASSERT_TRUE(loaded->grayGraph());
    EXPECT_EQ(loaded->grayGraph()->classification, &loaded->classificationData());
    EXPECT_EQ(loaded->classification(), grownLabels);
    EXPECT_FALSE(loaded->GrayChanged());

    // Labels that now have white matter under a node: ignored, the file left alone.
    auto painted = Reloaded();
    const GrayNode n = grown().nodes.back();
    // Paints white matter under a grown node, which the rebuild refuses. The file must stay, so a
    // later load can still use it.
    painted->classificationData()[doc.dims().index(n.x, n.y, n.z)] = White;
    const std::vector<uint8_t> before = painted->classification();
    EXPECT_FALSE(RestoreGrownGray(*painted, project));
    EXPECT_FALSE(painted->grayGraph());
    EXPECT_EQ(painted->classification(), before);
    EXPECT_TRUE(std::filesystem::exists(path()));

    // Unreadable or missing: nothing.
    std::filesystem::resize_file(path(), 30);
    EXPECT_FALSE(RestoreGrownGray(*Reloaded(), project));
    std::filesystem::remove(path());
    EXPECT_FALSE(RestoreGrownGray(*Reloaded(), project));

    // Released: a kept graph goes.
    ASSERT_TRUE(KeepGrownGray(doc, project, ui));
    // With no graph, keeping removes the file instead of writing one.
    doc.ReleaseGrayGraph();
    ASSERT_TRUE(KeepGrownGray(doc, project, ui));
    EXPECT_FALSE(std::filesystem::exists(path()));
    // Keeping with no graph and no file still succeeds.
    EXPECT_TRUE(KeepGrownGray(doc, project, ui));  // nothing to remove
}

}  // namespace
}  // namespace sulcan
