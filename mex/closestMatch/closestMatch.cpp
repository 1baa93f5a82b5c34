// [idx, d2] = closestMatch(A, B): for every column of A (3 x M) the column of B (3 x N) nearest
// to it, and the squared distance, with a kd-tree over B that is split only where queries reach.
#include <cmath>

#include "kd_tree.h"
#include "mex_args.h"

namespace {

bool IsRealMatrix(const mxArray* a) {
    return mexargs::IsRealDouble(a) && mexargs::HasDims(a, 2);
}

double SquaredDistance(const double* q, const double* p) {
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        const double d = q[a] - p[a];
        sum += d * d;
    }
    return sum;
}

bool HasNaN(const double* q) {
    return std::isnan(q[0]) || std::isnan(q[1]) || std::isnan(q[2]);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 2) mexErrMsgTxt("Two inputs required.");
    if (nlhs < 1 || nlhs > 2) mexErrMsgTxt("One or two outputs required.");
    const mxArray* A = prhs[0];
    const mxArray* B = prhs[1];
    if (!IsRealMatrix(A)) mexErrMsgTxt("First arg must be a real 3xM array.");
    if (!IsRealMatrix(B)) mexErrMsgTxt("First arg must be a real 3xN array.");
    if (mxGetM(A) != 3) mexErrMsgTxt("First arg must be a real 3xM array");
    if (mxGetM(B) != 3) mexErrMsgTxt("Second arg must be a real 3xN array");
    const auto m = static_cast<std::size_t>(mxGetN(A));
    const auto n = static_cast<std::size_t>(mxGetN(B));
    // Every query starts from B's first point, so B must have one; column numbers are 32-bit.
    if (m > 0 && n == 0) mexErrMsgTxt("Second arg must hold at least one point.");
    if (n >= (std::size_t{1} << 31)) mexErrMsgTxt("Second arg holds too many points.");
    if (m > UINT32_MAX) mexErrMsgTxt("First arg holds too many points.");

    mxArray* idx = mxCreateDoubleMatrix(1, static_cast<mwSize>(m), mxREAL);
    mxArray* d2 = nlhs == 2 ? mxCreateDoubleMatrix(1, static_cast<mwSize>(m), mxREAL) : nullptr;
    const double* a = mxGetPr(A);
    const double* b = mxGetPr(B);
    double* outIndex = mxGetPr(idx);
    double* outDistance = d2 != nullptr ? mxGetPr(d2) : nullptr;

    // The tree lives inside the guarded work only, so it is gone before an error is raised.
    if (m > 0) {
        mexargs::GuardMemory("Not enough memory for the search tree.", [&] {
            closest::KdTree tree(b, n);
            for (std::size_t k : closest::SpatialOrder(a, m)) {
                const double* q = a + 3 * k;
                std::int32_t best = 0;
                const double first = SquaredDistance(q, b);
                double distance = first;
                // A NaN query has no nearer point. Against a first point holding NaN the search
                // starts from infinity, so that such a point does not hide all the others.
                if (!HasNaN(q)) {
                    if (std::isnan(distance)) distance = INFINITY;
                    tree.Search(q, &best, &distance);
                    if (std::isnan(first) && std::isinf(distance)) distance = first;
                }
                outIndex[k] = best + 1.0;
                if (outDistance != nullptr) outDistance[k] = distance;
            }
        });
    }
    plhs[0] = idx;
    if (d2 != nullptr) plhs[1] = d2;
}
