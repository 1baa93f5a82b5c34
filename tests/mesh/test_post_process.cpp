// The vertex arrays: curvature shading on cube-face corners, the overlay colour mix, and the
// packing of the stripper's output into strips and separate triangles.
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkUnsignedCharArray.h>

#include "mesh/mesh_files.h"
#include "mesh/post_process.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/mesh/mesh_support.h"

namespace sulcan {
namespace {

using testing::Solid;

vtkIdType PointAt(vtkPolyData* mesh, testing::Point p) {
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double q[3];
        mesh->GetPoint(i, q);
        if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) return i;
    }
    return -1;
}

TEST(CurvatureShading, ConvexCornersBrightConcaveDarkFlat127) {
    // a 2 x 2 x 2 block without its top far corner voxel
    Solid s(4, 4, 4);
    for (int32_t z = 1; z <= 2; ++z)
        for (int32_t y = 1; y <= 2; ++y)
            for (int32_t x = 1; x <= 2; ++x) s.at(x, y, z) = !(x == 2 && y == 2 && z == 2);
    testing::ScriptedUi ui;
    WorkingMesh mesh = CubeFaceIsosurface(s.bytes.data(), s.dims(), ui, TaskLink{});
    ASSERT_TRUE(mesh);
    const PointShading shading = ShadePoints(mesh, true);
    ASSERT_EQ(shading.brightness.size(), size_t(mesh->GetNumberOfPoints()));
    const vtkIdType convex = PointAt(mesh, {0.5, 0.5, 0.5});
    const vtkIdType concave = PointAt(mesh, {1.5, 1.5, 1.5});  // where the missing voxel meets the rest
    const vtkIdType flat = PointAt(mesh, {1.5, 1.5, 0.5});     // middle of the bottom face
    ASSERT_GE(convex, 0);
    ASSERT_GE(concave, 0);
    ASSERT_GE(flat, 0);
    EXPECT_GT(shading.brightness[size_t(convex)], 127);
    EXPECT_LT(shading.brightness[size_t(concave)], 127);
    EXPECT_EQ(shading.brightness[size_t(flat)], 127);
    // the flat point's normal: the bottom face's, at full length
    EXPECT_EQ(shading.normals[3 * size_t(flat) + 2], -1.0f);
    EXPECT_EQ(shading.normals[3 * size_t(flat)], 0.0f);
    EXPECT_TRUE(ShadePoints(mesh, false).brightness.empty());
}

TEST(OverlayColourMix, ShadeScalesTheOverlayByDepth) {
    struct Case {
        uint8_t shade;
        float depth;
        Rgb expected;
    };
    const Case cases[] = {
        {255, 0.5f, {200, 100, 50}},  // no curvature shading: shown unchanged
        {0, 0.5f, {100, 50, 25}},     // darkest fold: (1 - d)
        {127, 0.0f, {200, 100, 50}},  // depth 0 never darkens
        {0, 1.0f, {0, 0, 0}},
        {0, 3.0f, {0, 0, 0}},         // depth limited to 1
        {0, -2.0f, {200, 100, 50}},   // and to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.shade) << " at " << c.depth);
        EXPECT_EQ(MixOverlayColour(c.shade, {200, 100, 50}, c.depth), c.expected);
    }
}

// A row of four triangles that makes one strip, a lone triangle and a quad, all facing +z.
WorkingMesh RowTriangleAndQuad() {
    vtkNew<vtkPoints> points;
    const double p[][3] = {{0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, 1, 0}, {2, 0, 0},
                           {5, 0, 0}, {6, 0, 0}, {5, 1, 0},
                           {8, 0, 0}, {9, 0, 0}, {9, 1, 0}, {8, 1, 0}};
    for (const auto& q : p) points->InsertNextPoint(q);
    vtkNew<vtkCellArray> polys;
    const vtkIdType cells[][3] = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}, {6, 7, 8}};
    for (const auto& c : cells) polys->InsertNextCell(3, c);
    const vtkIdType quad[] = {9, 10, 11, 12};
    polys->InsertNextCell(4, quad);
    WorkingMesh mesh = WorkingMesh::New();
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    return mesh;
}

TEST(VertexArrays, StripsAndTrianglesWithOverlayColours) {
    WorkingMesh mesh = RowTriangleAndQuad();
    vtkNew<vtkUnsignedCharArray> overlay;
    overlay->SetName(kOverlayColourArray);
    overlay->SetNumberOfComponents(4);
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        const bool coloured = i >= 6 && i <= 8;  // the lone triangle
        const unsigned char c[4] = {200, 100, 50, uint8_t(coloured ? 0 : 255)};
        overlay->InsertNextTypedTuple(c);
    }
    mesh->GetPointData()->AddArray(overlay);

    auto packed = BuildVertexArrays(mesh, false, 0.5f, TaskLink{});
    ASSERT_TRUE(packed);
    EXPECT_TRUE(MeshLayoutValid(*packed));
    EXPECT_EQ(packed->attributes, 3);
    // the lone triangle leaves the stripper as a three-point strip: a triangle here; the quad
    // is left out
    EXPECT_FALSE(packed->strips.empty());
    for (const MeshStrip& s : packed->strips) EXPECT_GT(s.vertexCount, 3);
    EXPECT_GE(packed->triangleCount, 1);
    EXPECT_EQ(packed->TotalTriangles(), 5);
    EXPECT_EQ(packed->bounds, (std::array<float, 6>{0, 9, 0, 1, 0, 0}));  // the quad's too
    for (size_t i = 0; i < packed->vertices.size(); ++i) {
        const MeshVertex& v = packed->vertices[i];
        const bool coloured = v.x >= 5 && v.x <= 6;
        const std::array<int, 3> colour = {v.red, v.green, v.blue};
        const std::array<int, 3> expected =
            coloured ? std::array<int, 3>{200, 100, 50} : std::array<int, 3>{255, 255, 255};
        EXPECT_EQ(colour, expected) << i;
        EXPECT_EQ(v.spare, 255);
        EXPECT_EQ(v.nz, 1.0f);  // every triangle of the mesh faces +z
    }
    // the strips keep the triangles' orientation
    for (const auto& t : testing::TrianglesOf(*packed)) EXPECT_GT(testing::Cross(t)[2], 0);
}

TEST(VertexArrays, NothingForAMeshWithoutPoints) {
    EXPECT_FALSE(BuildVertexArrays(WorkingMesh::New(), true, 0.5f, TaskLink{}));
}

}  // namespace
}  // namespace sulcan
