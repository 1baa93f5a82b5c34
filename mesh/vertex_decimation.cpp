/*
 * Copies the VTK input into a working Surface, pins the vertices around overlay colours, lets a
 * Run remove vertices and then writes the surviving triangles and their points back out.
 * ReadSurface builds the Surface from triangle cells and FixOverlayVertices pins vertices on it
 * before any sweep. The Run holds references to the filter and the surface for its whole life and
 * reads the filter's fields directly. Each pass raises the error and feature angle and sweeps the
 * vertices in order of error until the triangle goal is met. WriteSurface renumbers the used
 * points in input order.
 */
#include "mesh/vertex_decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include "mesh/decimation_surface.h"

namespace sulcan {

namespace {

using decimation::PassRules;
using decimation::Surface;
using decimation::Triangle;
using decimation::Vec3;

// Vertices visited between two looks at the progress and abort flags.
constexpr size_t kVerticesPerReport = 4096;
// Steps of the error limit within one pass.
constexpr int kStepsPerPass = 8;
// Round-off allowed on top of a pass's error, as a fraction of the diagonal, so that a pass
// with error 0 still removes vertices of flat regions.
constexpr double kRoundOff = 1e-9;
// Value of the fourth colour byte that marks a vertex without overlay.
constexpr uint8_t kNoOverlay = 255;
// The working surface numbers its vertices with 32-bit integers.
constexpr vtkIdType kMostPoints = std::numeric_limits<int32_t>::max();

// Every word but the target: the block's fields through the setters.
void SetBlockWords(VertexDecimation& f, const DecimationParameters& p) {
    // TargetReduction is left out because it depends on the input's triangle count;
    // SetDecimationParameters sets it first. Nonzero integers of the block become true.
    f.SetInitialFeatureAngle(p.initialFeatureAngle);
    f.SetMaximumSubIterations(p.maxSubIterations);
    f.SetFeatureAngleIncrement(p.featureAngleIncrement);
    f.SetMaximumIterations(p.maxIterations);
    f.SetAspectRatio(p.aspectRatio);
    f.SetMaximumFeatureAngle(p.maxFeatureAngle);
    f.SetDegree(p.degree);
    f.SetPreserveEdges(p.preserveEdges != 0);
    f.SetPreserveTopology(p.preserveTopology != 0);
    f.SetInitialError(p.initialError);
    f.SetBoundaryVertexDeletion(p.boundaryVertexDeletion != 0);
    f.SetErrorIncrement(p.errorIncrement);
    f.SetMaximumError(p.maxError);
}

// Points are copied as doubles. Only the polys array is read, and only cells of exactly three ids
// that all name existing points become triangles, so other cells and bad ids are dropped. Ids are
// narrowed to int32, which the kMostPoints check in RequestData keeps lossless.
Surface ReadSurface(vtkPolyData* input) {
    const vtkIdType n = input->GetNumberOfPoints();
    std::vector<Vec3> points(static_cast<size_t>(n));
    for (vtkIdType i = 0; i < n; ++i) {
        double p[3];
        input->GetPoint(i, p);
        points[size_t(i)] = {p[0], p[1], p[2]};
    }
    std::vector<Triangle> triangles;
    if (vtkCellArray* polys = input->GetPolys()) {
        triangles.reserve(size_t(polys->GetNumberOfCells()));
        // NewIterator returns a new reference; TakeSmartPointer adopts it so it is released once.
        auto cells = vtk::TakeSmartPointer(polys->NewIterator());
        for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
            vtkIdType count;
            const vtkIdType* ids;
            cells->GetCurrentCell(count, ids);
            const auto inside = [n](vtkIdType id) { return id >= 0 && id < n; };
            if (count == 3 && std::all_of(ids, ids + 3, inside))
                triangles.push_back({int32_t(ids[0]), int32_t(ids[1]), int32_t(ids[2])});
        }
    }
    return Surface(std::move(points), std::move(triangles));
}

// The overlay colours, when the mesh carries them.
vtkUnsignedCharArray* StateColours(vtkPolyData* input, const char* name) {
    // With no name the active point scalars are used. Anything but an unsigned-char array of four
    // components with one tuple per point counts as no overlay, and nothing is fixed.
    vtkPointData* pd = input->GetPointData();
    auto* colours =
        vtkUnsignedCharArray::SafeDownCast(name ? pd->GetArray(name) : pd->GetScalars());
    if (!colours || colours->GetNumberOfComponents() != 4 ||
        colours->GetNumberOfTuples() != input->GetNumberOfPoints())
        return nullptr;
    return colours;
}

// Fixes the vertices of every triangle that touches an overlay vertex; their count.
vtkIdType FixOverlayVertices(Surface& surface, vtkUnsignedCharArray* colours) {
    if (!colours) return 0;
    const uint8_t* rgba = colours->GetPointer(0);
    for (const Triangle& t : surface.Triangles()) {
        // The state is the fourth byte of each RGBA tuple, so vertex v's is at 4*v + 3.
        const bool touched = std::any_of(t.begin(), t.end(), [rgba](int32_t v) {
            return rgba[4 * size_t(v) + 3] != kNoOverlay;
        });
        if (touched)
            for (int32_t v : t) surface.Fix(v);
    }
    vtkIdType fixed = 0;
    // The count is taken per vertex after all triangles are seen, not per Fix call, so a vertex
    // shared by several touched triangles is not counted twice.
    for (int32_t v = 0; v < surface.VertexCount(); ++v) fixed += surface.Fixed(v);
    return fixed;
}

// The surviving triangles over the points they use, in input order, with their point data.
void WriteSurface(const Surface& surface, vtkPolyData* input, vtkPolyData* output) {
    const std::vector<Triangle> triangles = surface.Triangles();
    // Every vertex of a surviving triangle is first marked 0, unused ones keep -1; the marked ones
    // then get consecutive ids in input order. Example: five vertices with only 1, 3 and 4 used
    // map to -1, 0, -1, 1, 2.
    std::vector<vtkIdType> map(size_t(surface.VertexCount()), -1);
    for (const Triangle& t : triangles)
        for (int32_t v : t) map[size_t(v)] = 0;
    vtkIdType used = 0;
    for (vtkIdType& m : map)
        if (m == 0) m = used++;

    auto points = vtkSmartPointer<vtkPoints>::New();
    // Keeps the input's point precision.
    points->SetDataType(input->GetPoints()->GetDataType());
    points->SetNumberOfPoints(used);
    vtkPointData* in = input->GetPointData();
    vtkPointData* out = output->GetPointData();
    // CopyAllocate lays out the output arrays like the input's for `used` tuples; CopyData then
    // moves tuple v to its new id.
    out->CopyAllocate(in, used);
    for (size_t v = 0; v < map.size(); ++v) {
        if (map[v] < 0) continue;
        points->SetPoint(map[v], input->GetPoint(vtkIdType(v)));
        out->CopyData(in, vtkIdType(v), map[v]);
    }
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    // Exact sizes: one cell per triangle, three ids each.
    polys->AllocateExact(vtkIdType(triangles.size()), 3 * vtkIdType(triangles.size()));
    for (const Triangle& t : triangles) {
        const vtkIdType ids[3] = {map[size_t(t[0])], map[size_t(t[1])], map[size_t(t[2])]};
        polys->InsertNextCell(3, ids);
    }
    output->SetPoints(points);
    output->SetPolys(polys);
}

}  // namespace

// One execution: the passes, their sweeps over the vertices, progress and abort.
class VertexDecimation::Run {
  public:
    // The goal is the live triangle count at which the run stops. Example: 10000 triangles and
    // TargetReduction 0.9 give a goal of 1000 plus 1e-5, met once 1000 or fewer triangles remain.
    Run(VertexDecimation& filter, Surface& surface, double diagonal)
        : f_(filter),
          s_(surface),
          diagonal_(diagonal),
          original_(surface.LiveTriangles()),
          goal_(double(original_) * (1 - filter.TargetReduction) + kRoundOff * double(original_)) {}

    // False when aborted.
    bool Execute() {
        // Starting at 0, the first pass ramps from 0 up to its own error.
        double previous = 0;
        // MaximumIterations 0 runs no pass, and the surviving triangles are those read from the
        // input.
        for (int pass = 0; pass < f_.MaximumIterations && !Reached(); ++pass) {
            if (!Pass(pass, previous)) return false;
            previous = PassError(pass);
        }
        f_.UpdateProgress(1.0);
        // An abort raised after the last progress check still counts as aborted.
        return !f_.GetAbortExecute();
    }

    int64_t removed() const { return removed_; }

  private:
    bool Reached() const { return double(s_.LiveTriangles()) <= goal_; }

    double PassError(int pass) const {
        // Example: initial 0.002, increment 0.002 and maximum 0.01 give 0.002, 0.004, 0.006,
        // 0.008, then 0.01 from pass 4 on.
        return std::min(f_.InitialError + pass * f_.ErrorIncrement, f_.MaximumError);
    }

    PassRules RulesOf(int pass, double error) const {
        const double angle = std::min(f_.InitialFeatureAngle + pass * f_.FeatureAngleIncrement,
                                      f_.MaximumFeatureAngle);
        PassRules r;
        // An absolute distance: (error + 1e-9) times the input's diagonal.
        r.tolerance = (error + kRoundOff) * diagonal_;
        r.cosFeatureAngle = std::cos(angle * std::numbers::pi / 180);
        r.aspectRatio = f_.AspectRatio;
        r.degree = f_.Degree;
        r.preserveEdges = f_.PreserveEdges;
        r.boundaryVertexDeletion = f_.BoundaryVertexDeletion;
        r.preserveTopology = f_.PreserveTopology;
        return r;
    }

    // Within a pass the error limit rises in even steps from the last pass's error to its
    // own, so that vertices of smaller error go first and a target reached early leaves the
    // larger errors out. Each step sweeps up to the sub-iteration count, while it removes.
    bool Pass(int pass, double previous) {
        const double error = PassError(pass);
        // When the error no longer grows (maximum reached or increment 0), the pass is one step at
        // that error instead of eight equal ones.
        const int steps = error > previous ? kStepsPerPass : 1;
        const int subs = f_.MaximumSubIterations;
        for (int step = 0; step < steps && !Reached(); ++step) {
            const PassRules rules =
                RulesOf(pass, previous + (error - previous) * (step + 1) / steps);
            for (int sub = 0; sub < subs && !Reached(); ++sub) {
                // Each sweep gets an equal share of one pass on the progress scale; passesDone is
                // the pass number plus the shares before it.
                const double share = 1.0 / (steps * subs);
                const int64_t removed = Sweep(rules, pass + (step * subs + sub) * share, share);
                if (removed < 0) return false;
                // A sweep that removes nothing ends the step, and the next step tries a larger
                // limit.
                if (removed == 0) break;
            }
        }
        return true;
    }

    // Vertices removed by one sweep; -1 when aborted. The sweep visits the vertices within
    // the pass's error once each, smallest error first, so that a target reached halfway
    // through leaves the larger errors out.
    int64_t Sweep(const PassRules& rules, double passesDone, double passShare) {
        order_.clear();
        for (int32_t v = 0; v < s_.VertexCount(); ++v) {
            const double error = s_.Error(v, rules);
            if (error <= rules.tolerance) order_.push_back({error, v});
        }
        // Pairs sort by error first, ties by vertex index.
        std::sort(order_.begin(), order_.end());
        const size_t n = order_.size();
        int64_t removed = 0;
        for (size_t i = 0; i < n && !Reached(); ++i) {
            // Checked at i = 0, 4096, 8192 and so on; a sweep with an empty queue neither reports
            // nor checks abort.
            if (i % kVerticesPerReport == 0) {
                Report(passesDone + passShare * double(i) / double(n));
                if (f_.GetAbortExecute()) return -1;
            }
            if (s_.TryRemove(order_[i].second, rules)) ++removed;
        }
        // Summed across all sweeps for NumberOfRemovedVertices.
        removed_ += removed;
        return removed;
    }

    // The larger of the share of passes done and the share of the reduction reached.
    void Report(double passesDone) {
        // max(1, ...) keeps the division defined when no passes are allowed.
        const double passes = passesDone / std::max(1, f_.MaximumIterations);
        const double wanted = double(original_) - goal_;
        // Example: 10000 original, goal 1000 and 4000 live give 6000 / 9000, about 0.67. When no
        // reduction is wanted this part counts as complete.
        const double reduced = wanted > 0 ? double(original_ - s_.LiveTriangles()) / wanted : 1.0;
        // progress_ only grows, so the reported value never moves back.
        progress_ = std::max(progress_, std::min(1.0, std::max(passes, reduced)));
        f_.UpdateProgress(progress_);
    }

    VertexDecimation& f_;
    Surface& s_;
    const double diagonal_;
    const int64_t original_;
    const double goal_;
    int64_t removed_ = 0;
    double progress_ = 0;
    std::vector<std::pair<double, int32_t>> order_;  // (error, vertex) of a sweep
};

vtkStandardNewMacro(VertexDecimation);

VertexDecimation::VertexDecimation() {
    // Every field but TargetReduction starts from a default DecimationParameters; TargetReduction
    // keeps its initialiser of 0.9.
    SetBlockWords(*this, DecimationParameters{});
}

VertexDecimation::~VertexDecimation() {
    // The string setter frees the held copy when given null.
    SetStateArrayName(nullptr);
}

int VertexDecimation::RequestData(vtkInformation*, vtkInformationVector** inputVector,
                                  vtkInformationVector* outputVector) {
    vtkPolyData* input = vtkPolyData::GetData(inputVector[0]);
    vtkPolyData* output = vtkPolyData::GetData(outputVector);
    // Counts are reset and the output emptied first, so a missing or pointless input and an
    // aborted run all end with an empty output and zero counts. Only the too-many-points case
    // passes the input through.
    NumberOfFixedVertices = NumberOfRemovedVertices = 0;
    output->Initialize();
    if (!input || !input->GetPoints() || input->GetNumberOfPoints() == 0) return 1;
    if (input->GetNumberOfPoints() > kMostPoints) {
        vtkWarningMacro("Too many points to decimate: the mesh is passed on unchanged");
        output->ShallowCopy(input);
        return 1;
    }

    Surface surface = ReadSurface(input);
    // Overlay vertices are fixed on the triangles as read, before any sweep.
    NumberOfFixedVertices = FixOverlayVertices(surface, StateColours(input, StateArrayName));
    // GetLength is the diagonal of the input's bounding box, the unit of every error.
    Run run(*this, surface, input->GetLength());
    if (!run.Execute()) return 1;  // aborted: the output stays empty
    NumberOfRemovedVertices = run.removed();
    WriteSurface(surface, input, output);
    return 1;
}

void VertexDecimation::PrintSelf(ostream& os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
    os << indent << "TargetReduction: " << TargetReduction << "\n"
       << indent << "InitialFeatureAngle: " << InitialFeatureAngle << "\n"
       << indent << "FeatureAngleIncrement: " << FeatureAngleIncrement << "\n"
       << indent << "MaximumFeatureAngle: " << MaximumFeatureAngle << "\n"
       << indent << "InitialError: " << InitialError << "\n"
       << indent << "ErrorIncrement: " << ErrorIncrement << "\n"
       << indent << "MaximumError: " << MaximumError << "\n"
       << indent << "MaximumIterations: " << MaximumIterations << "\n"
       << indent << "MaximumSubIterations: " << MaximumSubIterations << "\n"
       << indent << "AspectRatio: " << AspectRatio << "\n"
       << indent << "Degree: " << Degree << "\n"
       << indent << "PreserveEdges: " << PreserveEdges << "\n"
       << indent << "BoundaryVertexDeletion: " << BoundaryVertexDeletion << "\n"
       << indent << "PreserveTopology: " << PreserveTopology << "\n"
       << indent << "StateArrayName: " << (StateArrayName ? StateArrayName : "(scalars)") << "\n"
       << indent << "NumberOfFixedVertices: " << NumberOfFixedVertices << "\n"
       << indent << "NumberOfRemovedVertices: " << NumberOfRemovedVertices << "\n";
}

// Example: 2000 wanted of 10000 gives 0.8; 20000 gives -1, which the clamped setter turns into 0.
double TargetReductionFor(int32_t targetTriangles, vtkIdType inputTriangles) {
    if (inputTriangles <= 0) return 0;
    return 1 - double(targetTriangles) / double(inputTriangles);
}

void SetDecimationParameters(VertexDecimation& filter, const DecimationParameters& p,
                             vtkIdType inputTriangles) {
    filter.SetTargetReduction(TargetReductionFor(p.targetTriangles, inputTriangles));
    SetBlockWords(filter, p);
}

}  // namespace sulcan
