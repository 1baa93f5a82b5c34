// The status bar's values under the mouse: position, anatomy value, label name, world.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "segment/gray_graph.h"
#include "slices/mouse_status.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {
namespace {

// 4 x 5 x 6 voxels whose anatomy value is their index; gray voxels at x = 0 of row y = 0,
// those of z = 0 and 1 grown (layers 1 and 2), the one at z = 2 not.
struct MouseStatusTest : ::testing::Test {
    // Fixture document, rebuilt for each test.
    CSulcanDoc doc;
    MouseStatusTest() {
        const VolumeDims dims{4, 5, 6};
        std::vector<uint8_t> anatomy(dims.voxels());
        // The value is the flat index x + 4y + 20z. For example (2, 3, 0) gives 14, which the
        // expected texts quote. All 120 voxels fit in a byte.
        for (size_t i = 0; i < anatomy.size(); ++i) anatomy[i] = uint8_t(i);
        doc.StartNewProject(std::move(anatomy), dims);
        Label(1, 0, 0) = White;
        Label(2, 0, 0) = SelectedWhite;
        Label(3, 0, 0) = Csf;
        Label(1, 1, 0) = GrayCandidate;
        // The column at x = 0, y = 0 holds gray at z 0 and 2 and selected gray at z 1.
        for (int z = 0; z < 3; ++z) Label(0, 0, z) = z == 1 ? SelectedGray : Gray;
    }
    // Returns a reference into the document's classification, so assignments change the labels in
    // place.
    uint8_t& Label(int x, int y, int z) {
        return doc.classificationData()[doc.dims().index(x, y, z)];
    }
    // Installs a gray graph with two nodes. The node at z 0 gets layer 1 and the one at z 1 gets
    // layer 2; the voxel at z 2 gets no node.
    void Grow() {
        auto g = std::make_shared<GrayGraph>(doc.classificationData(), doc.dims());
        g->box = VoiBox::Whole(doc.dims());
        // The index is reset to the box before the nodes are added to it.
        g->index.Reset(g->box);
        for (int z = 0; z < 2; ++z) {
            GrayNode n;
            n.z = z, n.layer = z + 1;
            g->nodes.push_back(n);
        }
        g->index.Add(g->nodes, 0);
        doc.SetGrayGraph(g);
    }
    // Imported with x along R, y along A, z along S, 2 mm voxels, the origin at voxel (1, 1, 1).
    void Import(const char* orientationFrom) {
        ScanGeometry g;
        g.orientationFrom = orientationFrom;
        g.anatomyDims = {4, 5, 6};
        // Diagonal scale 2 and offset -2 give world = 2 * voxel - 2 on each axis. Voxel (1, 1, 1)
        // maps to (0, 0, 0) and (3, 0, 0) maps to (4, -2, -2).
        for (int a = 0; a < 3; ++a) g.anatomyToWorld.m[a][a] = 2, g.anatomyToWorld.m[a][3] = -2;
        // Reinstalls the same anatomy, now with the geometry attached.
        doc.InstallAnatomy(doc.anatomy(), doc.dims(), g);
    }
};

struct Case {
    int x, y, z;
    const char* text;
};

void Check(const CSulcanDoc& doc, std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(MouseStatusText(doc, c.x, c.y, c.z), c.text) << c.x << "," << c.y << "," << c.z;
}

TEST_F(MouseStatusTest, NamesTheTissueAndTheAnatomyValue) {
    // Positions outside the 4 x 5 x 6 volume on any axis give an empty text.
    Check(doc, {
                   {2, 3, 0, "Mouse (2, 3, 0): 14, unknown"},
                   {1, 0, 0, "Mouse (1, 0, 0): 1, white"},
                   {2, 0, 0, "Mouse (2, 0, 0): 2, selected white"},
                   {3, 0, 0, "Mouse (3, 0, 0): 3, CSF"},
                   {1, 1, 0, "Mouse (1, 1, 0): 5, gray candidate"},
                   {0, 0, 0, "Mouse (0, 0, 0): 0, gray"},
                   {0, 0, 1, "Mouse (0, 0, 1): 20, selected gray"},
                   {3, 4, 5, "Mouse (3, 4, 5): 119, unknown"},
                   {4, 0, 0, ""},
                   {0, -1, 0, ""},
                   {0, 0, 6, ""},
               });
}

TEST_F(MouseStatusTest, GrownGrayNamesItsLayer) {
    Grow();
    Check(doc, {
                   {0, 0, 0, "Mouse (0, 0, 0): 0, gray layer 1"},
                   {0, 0, 1, "Mouse (0, 0, 1): 20, selected gray layer 2"},
                   {0, 0, 2, "Mouse (0, 0, 2): 40, gray"},  // not grown
                   {1, 0, 0, "Mouse (1, 0, 0): 1, white"},
               });
}

TEST_F(MouseStatusTest, WorldPositionOnlyWhenTheOrientationIsKnown) {
    // With the orientation given as "none", no RAS part is added.
    Import("none");
    Check(doc, {{1, 1, 1, "Mouse (1, 1, 1): 25, unknown"}});
    Import("sform");
    // With an sform orientation, the RAS position in millimetres follows, with one decimal.
    Check(doc, {
                   {1, 1, 1, "Mouse (1, 1, 1): 25, unknown; RAS (mm) = (0.0, 0.0, 0.0)"},
                   {3, 0, 0, "Mouse (3, 0, 0): 3, CSF; RAS (mm) = (4.0, -2.0, -2.0)"},
                   {0, 4, 5, "Mouse (0, 4, 5): 116, unknown; RAS (mm) = (-2.0, 6.0, 8.0)"},
               });
}

}  // namespace
}  // namespace sulcan
