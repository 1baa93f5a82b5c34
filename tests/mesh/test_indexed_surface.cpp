// From the renderer's strips to shared points and triangles and back, the frames the points
// are written in, and a surface built on an imported scan landing on that scan's white matter.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/build_job.h"
#include "mesh/indexed_surface.h"
#include "mesh/surface_formats.h"
#include "platform/testing/ScriptedUi.h"
#include "scan/scan_export.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"
#include "worker/WorkerTask.h"

namespace sulcan {
namespace {

MeshVertex At(float x, float y, float z, uint8_t grey = 200) {
    MeshVertex v;
    v.x = x, v.y = y, v.z = z;
    v.red = v.green = v.blue = grey;
    return v;
}

// An octahedron around the origin, wound outward, as indexed triangles.
IndexedSurface Octahedron() {
    IndexedSurface s;
    s.points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    s.triangles = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                   {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    s.colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}, {200, 100, 50}, {1, 2, 3}};
    return s;
}

TEST(IndexedSurface, StripsGiveTrianglesWithTheirWindingAndSharedPoints) {
    // A strip of four points (two triangles, the second turned back), a separate triangle
    // sharing two of its points, and a degenerate one.
    SurfaceMesh mesh;
    mesh.strips = {{0, 4}};
    mesh.vertices = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0), At(1, 1, 0),
                     At(1, 0, 0), At(2, 0, 0), At(1, 1, 0),
                     At(5, 5, 5), At(5, 5, 5), At(6, 5, 5)};
    mesh.triangleCount = 2;
    const IndexedSurface s = ToIndexedSurface(mesh);
    EXPECT_EQ(s.points.size(), 7u);  // the repeated positions merged (the degenerate's kept)
    ASSERT_EQ(s.triangles.size(), 3u);
    EXPECT_EQ(s.triangles[0], (std::array<int32_t, 3>{0, 1, 2}));
    EXPECT_EQ(s.triangles[1], (std::array<int32_t, 3>{2, 1, 3}));  // every second one turned
    EXPECT_EQ(s.triangles[2], (std::array<int32_t, 3>{1, 4, 3}));
    EXPECT_EQ(s.colours.size(), s.points.size());
    EXPECT_EQ(CheckIndexedSurface(s), "");
}

TEST(IndexedSurface, TheRenderersMeshKeepsPointsColoursAndWinding) {
    const IndexedSurface octahedron = Octahedron();
    ASSERT_GT(SignedVolume(octahedron), 0);
    const std::unique_ptr<SurfaceMesh> mesh = FromIndexedSurface(octahedron);
    ASSERT_TRUE(mesh);
    const IndexedSurface back = ToIndexedSurface(*mesh);
    EXPECT_EQ(back.points.size(), 6u);
    EXPECT_EQ(back.triangles.size(), 8u);
    EXPECT_NEAR(SignedVolume(back), SignedVolume(octahedron), 1e-6);
    for (size_t i = 0; i < back.points.size(); ++i) {
        const auto it = std::find(octahedron.points.begin(), octahedron.points.end(), back.points[i]);
        ASSERT_NE(it, octahedron.points.end());
        EXPECT_EQ(back.colours[i], octahedron.colours[size_t(it - octahedron.points.begin())]);
        // normals computed from the triangles point away from the centre
        const auto& n = back.normals[i];
        EXPECT_GT(n[0] * back.points[i][0] + n[1] * back.points[i][1] + n[2] * back.points[i][2], 0.5);
    }
    // Without colours, the curvature's grey: the octahedron's corners all stick out alike.
    IndexedSurface plain = octahedron;
    plain.colours.clear();
    const auto shaded = ToIndexedSurface(*FromIndexedSurface(plain)).colours;
    for (const auto& c : shaded) EXPECT_EQ(c, shaded[0]);
    EXPECT_EQ(shaded[0][0], shaded[0][1]);
    EXPECT_GT(shaded[0][0], 127);
}

TEST(IndexedSurface, BrokenSurfacesAreRefused) {
    const struct {
        const char* what;
        void (*damage)(IndexedSurface&);
    } cases[] = {
        {"index past the points", [](IndexedSurface& s) { s.triangles[3][1] = 6; }},
        {"negative index", [](IndexedSurface& s) { s.triangles[0][0] = -1; }},
        {"colours short", [](IndexedSurface& s) { s.colours.pop_back(); }},
        {"NaN point", [](IndexedSurface& s) { s.points[2][1] = NAN; }},
    };
    for (const auto& c : cases) {
        IndexedSurface s = Octahedron();
        c.damage(s);
        EXPECT_NE(CheckIndexedSurface(s), "") << c.what;
        EXPECT_FALSE(FromIndexedSurface(s)) << c.what;
    }
    EXPECT_FALSE(FromIndexedSurface(IndexedSurface{}));
}

TEST(SurfaceFrames, MirroringMatricesTurnTheTrianglesRound) {
    Affine mirror;
    mirror.m[0][0] = -2, mirror.m[1][1] = 3, mirror.m[2][3] = 7;
    IndexedSurface s = Octahedron();
    s.normals = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    TransformSurface(s, mirror);
    EXPECT_GT(SignedVolume(s), 0);
    EXPECT_EQ(s.points[0], (std::array<float, 3>{-2, 0, 7}));
    EXPECT_EQ(s.normals[0], (std::array<float, 3>{-1, 0, 0}));  // still pointing out
}

TEST(SurfaceFrames, FormatsByNameAndFramesByWord) {
    const struct {
        const char* name;
        SurfaceFormat format;
    } names[] = {{"lh.white", SurfaceFormat::FreeSurfer}, {"rh.PIAL", SurfaceFormat::FreeSurfer},
                 {"lh.sphere.reg", SurfaceFormat::FreeSurfer}, {"b.surf.gii", SurfaceFormat::Gifti},
                 {"b.GII", SurfaceFormat::Gifti}, {"b.stl", SurfaceFormat::Stl},
                 {"b.obj", SurfaceFormat::Obj}, {"b.ply", SurfaceFormat::Ply},
                 {"b.wrl", SurfaceFormat::Vrml}, {"b.QxM", SurfaceFormat::Qxm},
                 {"white", SurfaceFormat::Qxm}};
    for (const auto& n : names) EXPECT_EQ(SurfaceFormatOfName(n.name), n.format) << n.name;
    EXPECT_EQ(SurfaceFormatNamed("FreeSurfer"), SurfaceFormat::FreeSurfer);
    EXPECT_FALSE(SurfaceFormatNamed("vtk"));
    EXPECT_EQ(SurfaceFrameNamed("mm"), SurfaceFrame::Millimetre);
    EXPECT_FALSE(SurfaceFrameNamed("ras"));

    ScanGeometry g;
    ASSERT_TRUE(GeometryForOrientation("LPS", {10, 12, 14}, {2, 2, 2}, g));
    const Affine world = MillimetresTo(SurfaceFrame::World, {2, 2, 2}, &g);
    const auto p = world.Apply(4, 6, 8);  // anatomy voxel (2, 3, 4)
    const auto q = g.anatomyToWorld.Apply(2, 3, 4);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(p[a], q[a], 1e-9);
    EXPECT_EQ(MillimetresTo(SurfaceFrame::World, {2, 2, 2}, nullptr), Affine{});
    EXPECT_EQ(MillimetresTo(SurfaceFrame::Voxel, {2, 4, 2}, &g).m[1][1], 0.25);
}

// The white matter surface of a phantom imported as an LPS scan with an offset, written in
// world coordinates: every point, taken back through the scan's matrix, lies on the boundary
// between white and other voxels of the scan.
TEST(SurfaceFrames, AWorldSurfaceLiesOnTheScansWhiteMatter) {
    PhantomOptions o;
    o.size = 40;
    const Phantom p = MakePhantom(o);
    ScanGeometry g;
    ASSERT_TRUE(GeometryForOrientation("LPS", p.dims, {1.0, 1.25, 1.5}, g));
    g.source.sform.m[0][3] += 31, g.source.sform.m[1][3] -= 17, g.source.sform.m[2][3] += 5;
    g.anatomyToWorld = g.source.sform * g.mapping.AnatomyToSource(g.source.dims);

    CSulcanDoc doc;
    doc.StartNewProject(p.anatomy, p.dims);
    doc.InstallAnatomy(p.anatomy, p.dims, g);
    std::vector<uint8_t> labels = p.labels;
    for (uint8_t& l : labels) l = l == White ? White : Unknown;
    doc.InstallClassification(labels);
    doc.settings().SetVoxelSize(1.0f, 1.25f, 1.5f);
    doc.settings().SetGrayLayers(0);
    doc.settings().SetFlag(ProjectSettings::Flag::SaveOutput, 0);
    doc.settings().SetFlag(ProjectSettings::Flag::StartViewer, 0);
    testing::ScriptedUi ui;
    WorkerTask task;
    const std::unique_ptr<SurfaceMesh> mesh = BuildVisualisation(doc, ui, task);
    ASSERT_TRUE(mesh);

    IndexedSurface s = ToIndexedSurface(*mesh);
    TransformSurface(s, MillimetresTo(SurfaceFrame::World, {1.0, 1.25, 1.5}, &g));
    EXPECT_GT(SignedVolume(s), 0);
    Affine worldToSource;
    ASSERT_TRUE(Invert(g.source.sform, worldToSource));
    auto white = [&](int64_t i, int64_t j, int64_t k) {
        const auto& d = g.source.dims;
        if (i < 0 || j < 0 || k < 0 || i >= d[0] || j >= d[1] || k >= d[2]) return false;
        const auto a = g.mapping.AnatomyVoxel({i, j, k}, d);
        return labels[p.dims.index(int32_t(a[0]), int32_t(a[1]), int32_t(a[2]))] == White;
    };
    size_t off = 0;
    for (const auto& point : s.points) {
        const auto v = worldToSource.Apply(point[0], point[1], point[2]);
        // Within a voxel and a half (half a voxel plus the smoothing) lie white and other voxels.
        bool sawWhite = false, sawOther = false;
        for (int dk = -1; dk <= 2; ++dk)
            for (int dj = -1; dj <= 2; ++dj)
                for (int di = -1; di <= 2; ++di) {
                    const bool w = white(int64_t(std::floor(v[0])) + di, int64_t(std::floor(v[1])) + dj,
                                         int64_t(std::floor(v[2])) + dk);
                    (w ? sawWhite : sawOther) = true;
                }
        off += !(sawWhite && sawOther);
    }
    EXPECT_EQ(off, 0u) << "of " << s.points.size() << " points";
}

}  // namespace
}  // namespace sulcan
