/*
 * Tests the vertex decimation filter on closed surfaces and on small hand-built meshes. Contour
 * turns a signed field into a marching-cubes surface, and Sphere, Torus and PhantomWhite build on
 * it; FromTriangles assembles GridCube, FlatFan and the two-triangle checks, and CutBelow opens a
 * surface. Decimate sets the parameters from the input's triangle count, then gives the filter its
 * input and updates it. The results are judged by TakeCensus topology counts, LargestDistance
 * bounds, exact point positions, clamped filter settings, overlay states carried by colours, and
 * progress events.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include "mesh/mesh_measures.h"
#include "mesh/vertex_decimation.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using Mesh = vtkSmartPointer<vtkPolyData>;
using Field = std::function<double(double, double, double)>;

// ---- fixtures: closed surfaces from marching cubes, and small hand-made meshes

// The zero level of `f` (negative inside) sampled on an n^3 grid of unit spacing.
Mesh Contour(int n, const Field& f) {
    // Each grid point carries the field value at its integer coordinates, so the surface passes
    // between samples of opposite sign.
    vtkNew<vtkImageData> image;
    image->SetDimensions(n, n, n);
    vtkNew<vtkFloatArray> values;
    // The product is formed in vtkIdType so a large n cannot overflow int.
    values->SetNumberOfTuples(vtkIdType(n) * n * n);
    // The running index i advances x fastest, then y, then z, which is the order vtkImageData
    // numbers its points.
    for (int z = 0, i = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) values->SetValue(i++, float(f(x, y, z)));
    image->GetPointData()->SetScalars(values);
    vtkNew<vtkMarchingCubes> cubes;
    cubes->SetInputData(image);
    cubes->SetValue(0, 0.0);
    // With normals, gradients and scalars off, the output holds only points and triangles, so the
    // decimated colours in the overlay test come only from the arrays added there.
    cubes->ComputeNormalsOff();
    cubes->ComputeGradientsOff();
    cubes->ComputeScalarsOff();
    cubes->Update();
    return cubes->GetOutput();
}

Mesh Sphere() {
    // The ball spans 2.2 to 20.8 on its tightest axes, inside the 0..23 grid, so the contour never
    // reaches the grid's edge and comes out closed.
    return Contour(24, [](double x, double y, double z) {
        return std::hypot(x - 11.5, y - 11.7, z - 11.3) - 9.1;
    });
}

Mesh Torus(double tube = 3.3) {
    // Distance to a circle of radius 8.7 in the plane z = 14.5, minus the tube radius; with tube
    // 3.3 the outer extent reaches 26.6 in x, still inside the 0..29 grid, so the surface is a
    // closed genus-one torus with Euler number 0.
    return Contour(30, [tube](double x, double y, double z) {
        return std::hypot(std::hypot(x - 14.6, y - 14.4) - 8.7, z - 14.5) - tube;
    });
}

// The white matter of a small phantom with one handle, as the build meshes it.
Mesh PhantomWhite() {
    // The grid is padded by one sample on every side, and padded samples are outside, so the white
    // matter surface closes even where it touches the phantom's box.
    PhantomOptions o;
    o.size = 40;
    o.handles = 1;
    const Phantom p = MakePhantom(o);
    const int n = int(p.dims.x);
    return Contour(n + 2, [&p, n](double x, double y, double z) {
        // Grid coordinate x maps to label column x - 1; the labels are indexed x fastest, then y,
        // then z, with the x dimension used for all three.
        const int i = int(x) - 1, j = int(y) - 1, k = int(z) - 1;
        const bool inside = i >= 0 && j >= 0 && k >= 0 && i < n && j < n && k < n &&
                            p.labels[size_t(i + n * (j + n * k))] == White;
        // Values of -0.5 and +0.5 put the zero level halfway between an inside and an outside
        // sample.
        return inside ? -0.5 : 0.5;
    });
}

Mesh FromTriangles(const std::vector<std::array<double, 3>>& points,
                   const std::vector<std::array<vtkIdType, 3>>& triangles) {
    // Triangle ids index the points in the order given; nothing here checks them.
    auto mesh = Mesh::New();
    vtkNew<vtkPoints> pts;
    for (const auto& p : points) pts->InsertNextPoint(p.data());
    vtkNew<vtkCellArray> polys;
    for (const auto& t : triangles) polys->InsertNextCell(3, t.data());
    mesh->SetPoints(pts);
    mesh->SetPolys(polys);
    return mesh;
}

// The surface of the unit-free cube [0, n]^3 as a grid of n x n squares per face, each split
// into two triangles, facing outward.
Mesh GridCube(int n) {
    std::vector<std::array<double, 3>> points;
    std::map<std::array<int, 3>, vtkIdType> ids;
    // A map from integer corner to id makes faces that meet along a cube edge share one vertex,
    // which is what lets the census see a closed surface.
    auto id = [&](std::array<int, 3> p) {
        auto [it, added] = ids.try_emplace(p, vtkIdType(points.size()));
        if (added) points.push_back({double(p[0]), double(p[1]), double(p[2])});
        return it->second;
    };
    std::vector<std::array<vtkIdType, 3>> triangles;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // u and v are the two other axes in cyclic order, so u x v points along +axis.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b) {
                    auto corner = [&](int da, int db) {
                        std::array<int, 3> p{};
                        p[size_t(axis)] = side * n, p[size_t(u)] = a + da, p[size_t(v)] = b + db;
                        return id(p);
                    };
                    // The corners run counter-clockwise in (u, v), giving a normal along +axis,
                    // which is outward on the high face; the swap below reverses the winding for
                    // the low face.
                    vtkIdType q[4] = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
                    if (side == 0) std::swap(q[1], q[3]);  // outward on the low side
                    triangles.push_back({q[0], q[1], q[2]});
                    triangles.push_back({q[0], q[2], q[3]});
                }
        }
    return FromTriangles(points, triangles);
}

// A flat disk: one centre vertex in `spokes` triangles, its rim open.
Mesh FlatFan(int spokes) {
    // The centre is point 0 and rim point i is point 1 + i; the modulo closes the last triangle
    // back onto rim point 1. FlatFan(28) gives 29 points and 28 triangles.
    std::vector<std::array<double, 3>> points{{0, 0, 0}};
    std::vector<std::array<vtkIdType, 3>> triangles;
    for (int i = 0; i < spokes; ++i) {
        const double a = 2 * M_PI * i / spokes;
        points.push_back({std::cos(a), std::sin(a), 0});
        triangles.push_back({0, 1 + i, 1 + (i + 1) % spokes});
    }
    return FromTriangles(points, triangles);
}

// Only the triangles whose centre lies below the plane z = height.
Mesh CutBelow(vtkPolyData* mesh, double height) {
    // Triangles are kept whole by the height of their centroid, so the cut edge is jagged rather
    // than on the plane.
    vtkNew<vtkCellArray> kept;
    for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
        const vtkIdType* ids;
        vtkIdType count;
        mesh->GetCellPoints(c, count, ids);
        double z = 0;
        for (int k = 0; k < 3; ++k) z += mesh->GetPoint(ids[k])[2] / 3;
        if (z < height) kept->InsertNextCell(3, ids);
    }
    auto out = Mesh::New();
    // The output shares the input's points object, so points no kept triangle uses stay in the
    // point list.
    out->SetPoints(mesh->GetPoints());
    out->SetPolys(kept);
    return out;
}

// ---- the measures the checks below rely on

TEST(MeshMeasures, CensusFindsOpenAndNonManifoldPlacesAndDistancesAreToTheSurface) {
    // Euler here is V - E + F: tetrahedron 4 - 6 + 4 = 2; two triangles 4 - 5 + 2 = 1 with 4 open
    // edges; the fin adds a third triangle on edge 0-1, giving 4 - 5 + 3 = 2, one edge used three
    // times and edges 0-2 and 2-1 open.
    const std::vector<std::array<double, 3>> corners{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    const Mesh tetrahedron = FromTriangles(corners, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    const Mesh open = FromTriangles(corners, {{0, 2, 1}, {0, 1, 3}});
    const Mesh fin = FromTriangles(corners, {{0, 2, 1}, {0, 1, 3}, {1, 0, 3}});
    // Two triangles meeting only at the origin: 5 - 6 + 2 = 1, all six edges open, and the shared
    // vertex is the one non-manifold vertex.
    const Mesh bowtie = FromTriangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                                      {{0, 1, 2}, {0, 3, 4}});
    struct Case {
        const char* name;
        vtkPolyData* mesh;
        int64_t euler, boundary, nonManifoldEdges, nonManifoldVertices;
    };
    for (const Case& c :
         {Case{"tetrahedron", tetrahedron, 2, 0, 0, 0}, Case{"two triangles", open, 1, 4, 0, 0},
          Case{"three on one edge", fin, 2, 2, 1, 0},
          Case{"two touching at a vertex", bowtie, 1, 6, 0, 1}}) {
        SCOPED_TRACE(c.name);
        const SurfaceCensus census = TakeCensus(c.mesh);
        EXPECT_EQ(census.Euler(), c.euler);
        EXPECT_EQ(census.boundaryEdges, c.boundary);
        EXPECT_EQ(census.nonManifoldEdges, c.nonManifoldEdges);
        EXPECT_EQ(census.nonManifoldVertices, c.nonManifoldVertices);
        // Only the tetrahedron is a closed manifold; the pointers are compared to pick it out.
        EXPECT_EQ(census.ClosedManifold(), c.mesh == tetrahedron.Get());
    }
    // the apex lies 4 above the base, the origin 4 / sqrt(3) below the slanted face
    const Mesh base = FromTriangles(corners, {{0, 2, 1}});
    EXPECT_NEAR(LargestDistance(tetrahedron, base), 4.0, 1e-12);
    const Mesh slanted = FromTriangles(corners, {{1, 2, 3}});
    // Measured the other way, the point (0, 0, 4) would lie 4 from the base, so the expected 4 /
    // sqrt(3) shows the distance is taken from the first mesh to the second only.
    EXPECT_NEAR(LargestDistance(base, slanted), 4 / std::sqrt(3.0), 1e-12);
}

// ---- running the filter

DecimationParameters Defaults(int32_t targetTriangles) {
    // Every other field keeps its default member value.
    DecimationParameters p;
    p.targetTriangles = targetTriangles;
    return p;
}

// A passed filter is adopted by the smart pointer so its observers and settings survive; the
// input's triangle count goes to SetDecimationParameters because the target is turned into a
// reduction against it.
Mesh Decimate(vtkPolyData* mesh, const DecimationParameters& p, VertexDecimation* use = nullptr) {
    vtkSmartPointer<VertexDecimation> filter = use;
    if (!filter) filter = vtkSmartPointer<VertexDecimation>::New();
    SetDecimationParameters(*filter, p, mesh->GetNumberOfPolys());
    filter->SetInputData(mesh);
    filter->Update();
    return filter->GetOutput();
}

// A set of exact coordinates compares two meshes' points regardless of order.
std::set<std::array<double, 3>> Positions(vtkPolyData* mesh) {
    std::set<std::array<double, 3>> out;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        const double* p = mesh->GetPoint(i);
        out.insert({p[0], p[1], p[2]});
    }
    return out;
}

// Distances within round-off of a bound given as a fraction of the diagonal.
void ExpectWithin(vtkPolyData* original, vtkPolyData* decimated, double error) {
    // GetLength is the bounding-box diagonal; the small relative and absolute slack lets a bound
    // of 0 still pass round-off.
    const double bound = error * original->GetLength();
    EXPECT_LE(LargestDistance(original, decimated), bound * (1 + 1e-6) + 1e-9);
}

// ---- closed surfaces stay closed, with their genus and within the error

struct ClosedCase {
    const char* name;
    std::function<Mesh()> make;
    DecimationParameters params;
    // A keep of 0 asks for no triangles at all, so only the filter's own rules stop it.
    double keep;  // target as a share of the input's triangles
};

DecimationParameters Aggressive() {
    DecimationParameters p;
    // Errors are fractions of the diagonal, as ExpectWithin reads maxError.
    p.initialError = 0.01f;
    p.errorIncrement = 0.02f;
    p.maxError = 0.08f;
    p.maxIterations = 10;
    p.maxFeatureAngle = 90;
    p.featureAngleIncrement = 10;
    return p;
}

// Only the topology rules and the loop splitting stop this one.
DecimationParameters AnyError() {
    DecimationParameters p;
    // An error of the whole diagonal and a feature angle of 180 never hold back a vertex.
    p.initialError = 1;
    p.maxError = 1;
    p.maxIterations = 3;
    p.initialFeatureAngle = 180;
    p.maxFeatureAngle = 180;
    return p;
}

TEST(VertexDecimation, ClosedSurfacesStayClosedManifoldsOfTheSameGenusWithinTheError) {
    const ClosedCase cases[] = {
        {"sphere", Sphere, DecimationParameters{}, 0.2},
        {"torus", [] { return Torus(); }, DecimationParameters{}, 0.2},
        {"phantom white matter", PhantomWhite, DecimationParameters{}, 0.35},
        {"sphere, full reduction", Sphere, Aggressive(), 0},
        {"thin torus, full reduction", [] { return Torus(1.6); }, Aggressive(), 0},
        {"phantom white matter, full reduction", PhantomWhite, Aggressive(), 0},
        {"sphere, any error", Sphere, AnyError(), 0},
        {"torus, any error", [] { return Torus(); }, AnyError(), 0},
    };
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = c.make();
        const SurfaceCensus before = TakeCensus(mesh);
        ASSERT_TRUE(before.ClosedManifold());
        DecimationParameters p = c.params;
        // The target truncates toward zero, e.g. 0.2 of 1003 triangles gives 200.
        p.targetTriangles = int32_t(c.keep * double(before.triangles));
        const Mesh out = Decimate(mesh, p);
        const SurfaceCensus after = TakeCensus(out);
        EXPECT_TRUE(after.ClosedManifold());
        EXPECT_EQ(after.Euler(), before.Euler());
        // The census counts the vertices triangles use, so equal counts mean no orphan points are
        // left in the output.
        EXPECT_EQ(out->GetNumberOfPoints(), after.vertices) << "points no triangle uses";
        if (c.keep > 0) {
            EXPECT_LE(after.triangles, p.targetTriangles);
        } else {
            // With no target to reach, the check is only that more than nine tenths of the
            // triangles went.
            EXPECT_LT(after.triangles, before.triangles / 10);
        }
        // The bound is maxError, the largest error the run may reach.
        ExpectWithin(mesh, out, p.maxError);
    }
}

TEST(VertexDecimation, TheBlockGoesInThroughTheFiltersLimits) {
    DecimationParameters p;
    // Every value is outside its range, to check each is clamped rather than passed on.
    p.initialFeatureAngle = 200, p.featureAngleIncrement = -1, p.maxFeatureAngle = 181;
    p.initialError = 2, p.errorIncrement = -0.5f, p.maxError = 1.5f;
    p.maxIterations = -3, p.maxSubIterations = 0;
    p.aspectRatio = 0.5f, p.degree = 600;
    p.preserveEdges = 7, p.boundaryVertexDeletion = 0, p.preserveTopology = 0;
    p.targetTriangles = 40;
    auto f = vtkSmartPointer<VertexDecimation>::New();
    SetDecimationParameters(*f, p, 400);
    // 40 triangles wanted of 400 gives a reduction of 1 - 40/400 = 0.9.
    EXPECT_EQ(f->GetTargetReduction(), 0.9);
    EXPECT_EQ(f->GetInitialFeatureAngle(), 180);
    EXPECT_EQ(f->GetFeatureAngleIncrement(), 0);
    EXPECT_EQ(f->GetMaximumFeatureAngle(), 180);
    // Both error bounds clamp to 1, a whole diagonal, and the negative increment to 0.
    EXPECT_EQ(f->GetInitialError(), 1);
    EXPECT_EQ(f->GetErrorIncrement(), 0);
    EXPECT_EQ(f->GetMaximumError(), 1);
    EXPECT_EQ(f->GetMaximumIterations(), 0);
    // Sub-iterations clamp up to 1, iterations up to 0.
    EXPECT_EQ(f->GetMaximumSubIterations(), 1);
    EXPECT_EQ(f->GetAspectRatio(), 1);
    EXPECT_EQ(f->GetDegree(), 512);
    // Any nonzero flag reads as on.
    EXPECT_TRUE(f->GetPreserveEdges());
    EXPECT_FALSE(f->GetBoundaryVertexDeletion());
    EXPECT_FALSE(f->GetPreserveTopology());
    // The low ends: a degree of 3 rises to 25 and an aspect ratio of 2000 falls to 1000.
    p.degree = 3, p.aspectRatio = 2000, p.targetTriangles = 500;
    SetDecimationParameters(*f, p, 400);
    EXPECT_EQ(f->GetDegree(), 25);
    EXPECT_EQ(f->GetAspectRatio(), 1000);
    // A target above the count of 400 means no reduction.
    EXPECT_EQ(f->GetTargetReduction(), 0);
}

TEST(VertexDecimation, TargetOfNoTrianglesRemovesAllTheRulesAllowAndOneAboveTheCountNone) {
    // The reduction is 1 - target / count, and 0 when the count is 0.
    EXPECT_EQ(TargetReductionFor(0, 1000), 1.0);
    EXPECT_EQ(TargetReductionFor(250, 1000), 0.75);
    EXPECT_EQ(TargetReductionFor(15000, 0), 0.0);

    const Mesh sphere = Sphere();
    const vtkIdType n = sphere->GetNumberOfPolys();
    // One triangle more than the sphere has leaves every point where it was.
    const Mesh untouched = Decimate(sphere, Defaults(int32_t(n) + 1));
    EXPECT_EQ(untouched->GetNumberOfPolys(), n);
    EXPECT_EQ(Positions(untouched), Positions(sphere));

    const Mesh half = Decimate(sphere, Defaults(int32_t(n / 2)));
    const Mesh all = Decimate(sphere, Defaults(0));
    EXPECT_LE(half->GetNumberOfPolys(), n / 2);
    // With target 0 the sphere ends below half of what the halving run kept.
    EXPECT_LT(all->GetNumberOfPolys(), half->GetNumberOfPolys() / 2);
}

// ---- the overlay rule

TEST(VertexDecimation, OverlayVerticesAndTheirTriangleNeighboursAllSurvive) {
    const Mesh sphere = Sphere();
    const vtkIdType n = sphere->GetNumberOfPoints();
    vtkNew<vtkUnsignedCharArray> colours;
    colours->SetName("Overlay");
    colours->SetNumberOfComponents(4);
    colours->SetNumberOfTuples(n);
    // The alpha byte of each RGBA tuple is the overlay state; 255 marks a point without one.
    std::vector<bool> coloured(static_cast<size_t>(n));
    for (vtkIdType i = 0; i < n; ++i) {
        const double* p = sphere->GetPoint(i);
        // a band round the equator and a cap, overlay states other than 255
        coloured[size_t(i)] = std::fabs(p[2] - 11.3) < 1.0 || p[0] > 18.5;
        const uint8_t state = coloured[size_t(i)] ? (p[0] > 18.5 ? 254 : 253) : 255;
        const uint8_t rgba[4] = {200, 100, 50, state};
        colours->SetTypedTuple(i, rgba);
    }
    // The expected survivors are every vertex of any triangle that has a coloured vertex, not only
    // the coloured ones.
    std::set<std::array<double, 3>> fixed;
    for (vtkIdType c = 0; c < sphere->GetNumberOfCells(); ++c) {
        const vtkIdType* ids;
        vtkIdType count;
        sphere->GetCellPoints(c, count, ids);
        if (!coloured[size_t(ids[0])] && !coloured[size_t(ids[1])] && !coloured[size_t(ids[2])])
            continue;
        for (int k = 0; k < 3; ++k) {
            const double* p = sphere->GetPoint(ids[k]);
            fixed.insert({p[0], p[1], p[2]});
        }
    }

    // The filter must find the states both in an array named by SetStateArrayName and in the point
    // scalars.
    for (bool byName : {true, false}) {
        SCOPED_TRACE(byName ? "named array" : "point scalars");
        const Mesh mesh = Mesh::New();
        mesh->DeepCopy(sphere);
        if (byName)
            mesh->GetPointData()->AddArray(colours);
        else
            mesh->GetPointData()->SetScalars(colours);
        auto filter = vtkSmartPointer<VertexDecimation>::New();
        if (byName) filter->SetStateArrayName("Overlay");
        const Mesh out = Decimate(mesh, Defaults(0), filter);

        // Counting distinct positions matches the filter's count only while no two sphere points
        // share a position.
        EXPECT_EQ(filter->GetNumberOfFixedVertices(), vtkIdType(fixed.size()));
        const std::set<std::array<double, 3>> kept = Positions(out);
        for (const auto& p : fixed)
            EXPECT_TRUE(kept.count(p)) << p[0] << " " << p[1] << " " << p[2];
        const vtkIdType free = n - vtkIdType(fixed.size());
        // Free points must fall below half their number, so the overlay rule does not stop the
        // rest from going.
        EXPECT_LT(out->GetNumberOfPoints(), vtkIdType(fixed.size()) + free / 2) << "the rest goes";
        // the colours travel with their points
        auto* outColours = vtkUnsignedCharArray::SafeDownCast(
            byName ? out->GetPointData()->GetArray("Overlay") : out->GetPointData()->GetScalars());
        ASSERT_NE(outColours, nullptr);
        for (vtkIdType i = 0; i < out->GetNumberOfPoints(); ++i)
            if (out->GetPoint(i)[0] > 18.5) {
                // Tuple i's alpha byte sits at 4i + 3; cap points must still carry state 254.
                EXPECT_EQ(outColours->GetValue(4 * i + 3), 254);
            }
    }

    // three bytes a point are no overlay colours
    const Mesh plain = Mesh::New();
    plain->DeepCopy(sphere);
    // An RGB array with no alpha byte must fix no vertex.
    vtkNew<vtkUnsignedCharArray> rgb;
    rgb->SetNumberOfComponents(3);
    rgb->SetNumberOfTuples(n);
    rgb->Fill(0);
    plain->GetPointData()->SetScalars(rgb);
    auto filter = vtkSmartPointer<VertexDecimation>::New();
    Decimate(plain, Defaults(0), filter);
    EXPECT_EQ(filter->GetNumberOfFixedVertices(), 0);
}

// ---- vertex kinds: feature edges, boundaries, degree

int CountOnCubeEdges(vtkPolyData* mesh, int n) {
    // A point lying on two or more of the planes 0 and n sits on a cube edge, on three at a
    // corner; exact comparison works because grid coordinates are small integers.
    int count = 0;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        const double* p = mesh->GetPoint(i);
        int onFaces = 0;
        for (int a = 0; a < 3; ++a) onFaces += p[a] == 0 || p[a] == n;
        count += onFaces >= 2;
    }
    return count;
}

TEST(VertexDecimation, FeatureEdgesStayWhenPreservedAndStayStraightWhenNot) {
    const int n = 6;
    const Mesh cube = GridCube(n);
    ASSERT_TRUE(TakeCensus(cube).ClosedManifold());
    const int onEdges = CountOnCubeEdges(cube, n);  // 12 edges of n - 1 points, 8 corners
    // For n = 6 that is 12 * 5 + 8 = 68 points.
    ASSERT_EQ(onEdges, 12 * (n - 1) + 8);

    DecimationParameters exact = Defaults(0);
    exact.errorIncrement = 0;  // only points exactly in their plane or on their line go
    exact.preserveEdges = 1;
    // With edges preserved only face-interior points go, leaving exactly the 68 edge points.
    const Mesh kept = Decimate(cube, exact);
    EXPECT_EQ(CountOnCubeEdges(kept, n), onEdges);
    EXPECT_EQ(kept->GetNumberOfPoints(), onEdges) << "every face point goes";

    exact.preserveEdges = 0;
    // Without edge preservation, points along a straight edge may go too, but the eight corners
    // stay and the shape stays within round-off of the cube.
    const Mesh straight = Decimate(cube, exact);
    const SurfaceCensus after = TakeCensus(straight);
    EXPECT_TRUE(after.ClosedManifold());
    EXPECT_EQ(after.Euler(), 2);
    EXPECT_LT(CountOnCubeEdges(straight, n), 12 * 2 + 8);
    ExpectWithin(cube, straight, 0);
    const std::set<std::array<double, 3>> points = Positions(straight);
    for (int corner = 0; corner < 8; ++corner)
        EXPECT_TRUE(points.count(
            {double(corner & 1 ? n : 0), double(corner & 2 ? n : 0), double(corner & 4 ? n : 0)}));
}

TEST(VertexDecimation, BoundaryVerticesGoOnlyWhenAllowedAndTheBoundaryStaysOneLoop) {
    // The sphere's centre is at z = 11.3, so the cut at 14 keeps the lower cap, one disk with
    // Euler number 1.
    const Mesh cap = CutBelow(Sphere(), 14.0);
    const SurfaceCensus before = TakeCensus(cap);
    ASSERT_GT(before.boundaryEdges, 0);
    ASSERT_EQ(before.Euler(), 1);  // a disk

    for (int32_t deletion : {0, 1}) {
        SCOPED_TRACE(deletion ? "boundary deletion" : "no boundary deletion");
        DecimationParameters p = Defaults(0);
        p.boundaryVertexDeletion = deletion;
        const Mesh out = Decimate(cap, p);
        const SurfaceCensus after = TakeCensus(out);
        EXPECT_EQ(after.Euler(), 1);
        EXPECT_EQ(after.nonManifoldEdges + after.nonManifoldVertices, 0);
        if (deletion) {
            // With boundary deletion the rim must lose over half its edges; without it, not one.
            EXPECT_LT(after.boundaryEdges, before.boundaryEdges / 2);
        } else {
            EXPECT_EQ(after.boundaryEdges, before.boundaryEdges);
        }
        // In both cases over half the triangles go.
        EXPECT_LT(after.triangles, before.triangles / 2);
        ExpectWithin(cap, out, p.maxError);
    }
}

TEST(VertexDecimation, AVertexOfMoreTrianglesThanTheDegreeStays) {
    // The centre sits in 28 triangles; the rim is open and kept by boundaryVertexDeletion = 0.
    const Mesh fan = FlatFan(28);
    for (int32_t degree : {25, 28}) {
        SCOPED_TRACE(degree);
        DecimationParameters p = Defaults(0);
        p.boundaryVertexDeletion = 0;
        p.degree = degree;
        const Mesh out = Decimate(fan, p);
        // Degree 25 is below 28, so the centre stays and nothing changes: 29 points, 28 triangles.
        // At 28 the centre goes and the 28-sided hole is filled with 28 - 2 = 26 triangles, its
        // point dropped.
        EXPECT_EQ(out->GetNumberOfPoints(), degree < 28 ? 29 : 28);
        EXPECT_EQ(out->GetNumberOfPolys(), degree < 28 ? 28 : 26);
    }
}

// ---- progress and abort

TEST(VertexDecimation, ReportsRisingProgressAndAnAbortLeavesNoOutput) {
    const Mesh sphere = Sphere();
    struct Seen {
        std::vector<double> progress;
        bool abort = false;
    } seen;
    vtkNew<vtkCallbackCommand> observer;
    observer->SetClientData(&seen);
    // A lambda without captures converts to the plain function pointer SetCallback takes; the call
    // data of a progress event points to the progress as a double.
    observer->SetCallback([](vtkObject* caller, unsigned long, void* data, void* call) {
        auto* s = static_cast<Seen*>(data);
        s->progress.push_back(*static_cast<double*>(call));
        // Aborting from inside the progress callback stops the run at its first report.
        if (s->abort) static_cast<VertexDecimation*>(caller)->AbortExecuteOn();
    });

    auto filter = vtkSmartPointer<VertexDecimation>::New();
    filter->AddObserver(vtkCommand::ProgressEvent, observer);
    EXPECT_GT(Decimate(sphere, Defaults(0), filter)->GetNumberOfPolys(), 0);
    ASSERT_FALSE(seen.progress.empty());
    // The reports may repeat but never fall, and the last one is 1.
    EXPECT_TRUE(std::is_sorted(seen.progress.begin(), seen.progress.end()));
    EXPECT_EQ(seen.progress.back(), 1.0);

    // The observer reaches `seen` through its client-data pointer, so resetting the struct arms
    // the abort for the next run.
    seen = {{}, true};
    auto aborted = vtkSmartPointer<VertexDecimation>::New();
    aborted->AddObserver(vtkCommand::ProgressEvent, observer);
    const Mesh out = Decimate(sphere, Defaults(0), aborted);
    // An aborted run leaves an output with no points and no cells.
    EXPECT_EQ(out->GetNumberOfPoints(), 0);
    EXPECT_EQ(out->GetNumberOfCells(), 0);
}

}  // namespace
}  // namespace sulcan
