#pragma once
// Vertex decimation of a triangle mesh as a VTK filter: vertices where the surface is nearly
// flat (or runs along a straight boundary or feature line) are removed and their holes filled
// again, pass after pass with a growing error and feature angle, until the target reduction is
// reached or no vertex may go. Errors are fractions of the input's bounding-box diagonal.
//
// While the mesh carries overlay colours (four unsigned bytes a point, the fourth a state
// byte that is 255 where no overlay lies), a vertex whose state is not 255, and every vertex
// of a triangle touching one, is fixed: overlay borders survive the simplification.
//
// Only triangles are decimated; other cells are dropped. The output holds the points still
// used, in their input order, with their point data. An aborted run leaves an empty output.
#include <vtkPolyDataAlgorithm.h>

#include "project/vis_blocks.h"

namespace sulcan {

class VertexDecimation : public vtkPolyDataAlgorithm {
  public:
    static VertexDecimation* New();
    vtkTypeMacro(VertexDecimation, vtkPolyDataAlgorithm) void PrintSelf(ostream& os,
                                                                        vtkIndent indent) override;

    // Wanted fraction of triangles to remove.
    vtkSetClampMacro(TargetReduction, double, 0.0, 1.0);
    vtkGetMacro(TargetReduction, double);
    // The feature angle of the first pass, raised by the increment each pass up to the
    // maximum (degrees).
    vtkSetClampMacro(InitialFeatureAngle, double, 0.0, 180.0);
    vtkGetMacro(InitialFeatureAngle, double);
    vtkSetClampMacro(FeatureAngleIncrement, double, 0.0, 180.0);
    vtkGetMacro(FeatureAngleIncrement, double);
    vtkSetClampMacro(MaximumFeatureAngle, double, 0.0, 180.0);
    vtkGetMacro(MaximumFeatureAngle, double);
    // The error of the first pass, raised likewise (fractions of the diagonal).
    vtkSetClampMacro(InitialError, double, 0.0, 1.0);
    vtkGetMacro(InitialError, double);
    vtkSetClampMacro(ErrorIncrement, double, 0.0, 1.0);
    vtkGetMacro(ErrorIncrement, double);
    vtkSetClampMacro(MaximumError, double, 0.0, 1.0);
    vtkGetMacro(MaximumError, double);
    // Passes with a raised error and angle; sweeps over the vertices within one pass.
    vtkSetClampMacro(MaximumIterations, int, 0, VTK_INT_MAX);
    vtkGetMacro(MaximumIterations, int);
    vtkSetClampMacro(MaximumSubIterations, int, 1, VTK_INT_MAX);
    vtkGetMacro(MaximumSubIterations, int);
    // Largest ratio of a split line's length to the least distance of a loop vertex from it.
    vtkSetClampMacro(AspectRatio, double, 1.0, 1000.0);
    vtkGetMacro(AspectRatio, double);
    // A vertex with more triangles is complex and stays.
    vtkSetClampMacro(Degree, int, 25, 512);
    vtkGetMacro(Degree, int);
    vtkSetMacro(PreserveEdges, vtkTypeBool);
    vtkGetMacro(PreserveEdges, vtkTypeBool);
    vtkBooleanMacro(PreserveEdges, vtkTypeBool);
    vtkSetMacro(BoundaryVertexDeletion, vtkTypeBool);
    vtkGetMacro(BoundaryVertexDeletion, vtkTypeBool);
    vtkBooleanMacro(BoundaryVertexDeletion, vtkTypeBool);
    // Never create a non-manifold edge or change the genus.
    vtkSetMacro(PreserveTopology, vtkTypeBool);
    vtkGetMacro(PreserveTopology, vtkTypeBool);
    vtkBooleanMacro(PreserveTopology, vtkTypeBool);
    // The point array of the overlay colours; none set: the active point scalars.
    vtkSetStringMacro(StateArrayName);
    vtkGetStringMacro(StateArrayName);

    // Statistics of the last run.
    vtkGetMacro(NumberOfFixedVertices, vtkIdType);
    vtkGetMacro(NumberOfRemovedVertices, vtkIdType);

  protected:
    VertexDecimation();
    ~VertexDecimation() override;
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override;

  private:
    VertexDecimation(const VertexDecimation&) = delete;
    void operator=(const VertexDecimation&) = delete;

    class Run;

    double TargetReduction = 0.9;
    double InitialFeatureAngle, FeatureAngleIncrement, MaximumFeatureAngle;
    double InitialError, ErrorIncrement, MaximumError;
    int MaximumIterations, MaximumSubIterations;
    double AspectRatio;
    int Degree;
    vtkTypeBool PreserveEdges, BoundaryVertexDeletion, PreserveTopology;
    char* StateArrayName = nullptr;
    vtkIdType NumberOfFixedVertices = 0;
    vtkIdType NumberOfRemovedVertices = 0;
};

// 1 - targetTriangles / inputTriangles (0 for an input without triangles); the filter limits
// it to 0..1, so 0 triangles asks for the full reduction and more than the input for none.
double TargetReductionFor(int32_t targetTriangles, vtkIdType inputTriangles);

// Every word of the block through the filter's setters, which apply their limits.
void SetDecimationParameters(VertexDecimation& filter, const DecimationParameters& p,
                             vtkIdType inputTriangles);

}  // namespace sulcan
