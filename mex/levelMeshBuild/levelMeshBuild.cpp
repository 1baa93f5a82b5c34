// mesh = levelMeshBuild(volume, dims, level, show): the iso-surface of a scalar volume at one
// level, decimated, smoothed and cut down to its largest connected piece, as a struct with
// "vertices" (N x 3, voxel units from 0) and "faces" (M x 3, 1-based rows of vertices). A
// non-zero show keeps a 500 x 500 window with the mesh open until the user closes it.
#include <climits>
#include <vector>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkDecimatePro.h>
#include <vtkFloatArray.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkSmoothPolyDataFilter.h>
#include <vtkStructuredPoints.h>

#include "mex_args.h"
#include "x_display.h"

namespace {

constexpr const char* kDimsMessage = "dims must hold the three sizes of the volume.";

// The volume's three sizes from any real numeric array of three elements (int32 as a rule).
void ReadDims(const mxArray* dims, int sizes[3]) {
    if (!mxIsNumeric(dims) || mxIsComplex(dims) || mexargs::Count(dims) != 3)
        mexErrMsgTxt(kDimsMessage);
    for (int k = 0; k < 3; ++k) {
        const double v = mexargs::RequireElement(dims, static_cast<std::size_t>(k), kDimsMessage);
        if (!(v >= 0 && v <= INT_MAX)) mexErrMsgTxt(kDimsMessage);
        sizes[k] = static_cast<int>(v);
    }
}

// The settings once given to vtkDecimate, which VTK no longer has, as far as this filter knows
// them: 80 % of the triangles removed, feature edges at 60 degrees, no change of topology (so
// no splitting), boundary vertices removable (vtkDecimate's default). Its error schedule
// (initial error and increment 0.0002, at most 10 iterations of 2 sub-iterations) has no
// counterpart: this filter removes vertices in order of least error in one pass, without an
// error ceiling, and may stop short of the target to keep the topology.
void SetUpDecimation(vtkDecimatePro* decimate) {
    decimate->SetTargetReduction(0.8);
    decimate->SetFeatureAngle(60);
    decimate->PreserveTopologyOn();
    decimate->SplittingOff();
    decimate->BoundaryVertexDeletionOn();
}

// VTK 9's connectivity filter passes every input point through, also those of the regions it
// drops. The mesh keeps the points its polygons use, in point order, and numbers them anew.
std::vector<vtkIdType> RegionPointNumbers(vtkPolyData* mesh, vtkIdType* kept) {
    const vtkIdType n = mesh->GetNumberOfPoints();
    std::vector<vtkIdType> number(static_cast<std::size_t>(n), -1);
    vtkCellArray* polys = mesh->GetPolys();
    if (polys != nullptr) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        for (polys->InitTraversal(); polys->GetNextCell(count, ids);)
            for (vtkIdType k = 0; k < count; ++k)
                if (ids[k] >= 0 && ids[k] < n) number[static_cast<std::size_t>(ids[k])] = 0;
    }
    *kept = 0;
    for (vtkIdType& v : number)
        if (v == 0) v = (*kept)++;
    return number;
}

mxArray* Vertices(vtkPolyData* mesh, const std::vector<vtkIdType>& number, vtkIdType kept) {
    mxArray* array = mxCreateDoubleMatrix(static_cast<mwSize>(kept), 3, mxREAL);
    double* v = mxGetPr(array);
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (number[i] < 0) continue;
        double p[3];
        mesh->GetPoint(static_cast<vtkIdType>(i), p);
        for (int c = 0; c < 3; ++c) v[number[i] + c * kept] = p[c];
    }
    return array;
}

// The first three points of every polygon; further points are reported and dropped. A polygon
// of fewer points (none is expected) leaves the rest of its row 0.
mxArray* Faces(vtkPolyData* mesh, const std::vector<vtkIdType>& number) {
    vtkCellArray* polys = mesh->GetPolys();
    const vtkIdType m = polys != nullptr ? polys->GetNumberOfCells() : 0;
    mxArray* array = mxCreateDoubleMatrix(static_cast<mwSize>(m), 3, mxREAL);
    if (m == 0) return array;
    double* f = mxGetPr(array);
    vtkIdType count = 0;
    const vtkIdType* ids = nullptr;
    vtkIdType position = 0;  // running position in the connectivity list
    polys->InitTraversal();
    for (vtkIdType j = 0; j < m && polys->GetNextCell(count, ids); ++j) {
        for (vtkIdType k = 0; k < count; ++k, ++position) {
            if (k < 3) {
                const bool known = ids[k] >= 0 && static_cast<std::size_t>(ids[k]) < number.size();
                if (known)
                    f[j + k * m] =
                        static_cast<double>(number[static_cast<std::size_t>(ids[k])] + 1);
            } else {
                mexPrintf("Warning: Face[%d] has more than 3 vertices[%d].\n",
                          static_cast<int>(j + 1), static_cast<int>(position));
            }
        }
    }
    return array;
}

struct XConnection {
    void* const display;
    explicit XConnection(void* d) : display(d) {}
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection() { CloseXDisplay(display); }
};

}  // namespace

void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs < 3) mexErrMsgTxt("levelMeshBuild needs at least three arguments.");
    const mxArray* volume = prhs[0];
    if (!mexargs::IsRealDouble(volume)) mexErrMsgTxt("volume must be a real double array.");
    int sizes[3];
    ReadDims(prhs[1], sizes);
    if (!mexargs::ProductAtMost({sizes[0], sizes[1], sizes[2]}, mexargs::Count(volume)))
        mexErrMsgTxt("volume has fewer than prod(dims) elements.");
    const double level = mexargs::RequireElement(prhs[2], 0, "level must be a number.");
    const double show =
        nrhs == 4 ? mexargs::RequireElement(prhs[3], 0, "show must be a number.") : 0.0;
    // VTK's X render window aborts the whole process when it cannot open a display itself, so
    // it is given one opened here. The connection is closed after the window and its
    // interactor are gone: they still talk to the server while they are torn down.
    const XConnection connection{OpenXDisplay()};
    if (connection.display == nullptr)
        mexErrMsgTxt("levelMeshBuild needs an X display for its render window.");

    mxArray* result = nullptr;
    {
        const vtkIdType count = static_cast<vtkIdType>(sizes[0]) * sizes[1] * sizes[2];
        vtkNew<vtkFloatArray> scalars;
        scalars->SetNumberOfComponents(1);
        scalars->SetNumberOfTuples(count);
        const double* values = mxGetPr(volume);
        for (vtkIdType i = 0; i < count; ++i) scalars->SetValue(i, static_cast<float>(values[i]));

        vtkNew<vtkStructuredPoints> image;
        image->SetDimensions(sizes);
        image->SetOrigin(0, 0, 0);
        image->SetSpacing(1, 1, 1);
        image->GetPointData()->SetScalars(scalars);

        vtkNew<vtkMarchingCubes> cubes;
        cubes->SetInputData(image);
        cubes->ComputeScalarsOn();
        cubes->ComputeGradientsOn();
        cubes->SetValue(0, level);
        // Without a surface the later filters would each log an error for their empty input;
        // the window then shows the (empty) surface straight away.
        cubes->Update();
        const bool no_surface = cubes->GetOutput()->GetNumberOfPolys() == 0;

        vtkNew<vtkDecimatePro> decimate;
        decimate->SetInputConnection(cubes->GetOutputPort());
        SetUpDecimation(decimate);

        vtkNew<vtkSmoothPolyDataFilter> smooth;
        smooth->SetInputConnection(decimate->GetOutputPort());
        smooth->SetNumberOfIterations(10);
        smooth->SetRelaxationFactor(0.1);
        smooth->SetFeatureAngle(60);
        smooth->FeatureEdgeSmoothingOff();
        smooth->BoundarySmoothingOff();
        smooth->SetConvergence(0);

        vtkNew<vtkPolyDataConnectivityFilter> connectivity;
        connectivity->SetInputConnection(smooth->GetOutputPort());
        connectivity->SetExtractionModeToLargestRegion();

        // Colour by the marching cubes scalars would paint the whole surface one map colour;
        // the surface is shown in the actor's own colour instead.
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputConnection(no_surface ? cubes->GetOutputPort()
                                              : connectivity->GetOutputPort());
        mapper->ScalarVisibilityOff();
        vtkNew<vtkActor> actor;
        actor->SetMapper(mapper);
        vtkNew<vtkRenderer> renderer;
        renderer->AddActor(actor);
        renderer->SetBackground(1, 1, 1);
        vtkNew<vtkRenderWindow> window;
        window->SetDisplayId(connection.display);
        window->AddRenderer(renderer);
        // VTK's X interactor enters a process-wide list when it is initialised (by the first
        // Render) and leaves it only when its event loop ends, not when it is deleted; every
        // event loop walks the whole list. An interactor of a hidden window, never started,
        // would stay there after this call and the next shown window's loop would read it
        // freed. Only a shown window gets one, and its loop runs until it is closed.
        vtkSmartPointer<vtkRenderWindowInteractor> interactor;
        if (show != 0) {
            window->SetSize(500, 500);
            interactor = vtkSmartPointer<vtkRenderWindowInteractor>::New();
            interactor->SetRenderWindow(window);
        } else {
            window->SetSize(1, 1);
        }

        // Rendering runs the pipeline.
        window->Render();
        if (interactor) interactor->Start();

        vtkPolyData* mesh = no_surface ? cubes->GetOutput() : connectivity->GetOutput();
        const char* fields[] = {"vertices", "faces"};
        result = mxCreateStructMatrix(1, 1, 2, fields);
        vtkIdType kept = 0;
        const std::vector<vtkIdType> number = RegionPointNumbers(mesh, &kept);
        mxSetFieldByNumber(result, 0, 0, Vertices(mesh, number, kept));
        mxSetFieldByNumber(result, 0, 1, Faces(mesh, number));
    }
    plhs[0] = result;
}
