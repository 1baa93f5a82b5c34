// out = planeBilinear(T, I, J): the M x N map T sampled by bilinear interpolation at row I(k) and
// column J(k) (1-based) for every element k of the M x N result. A position outside the map
// takes the value the result's first element holds at that moment.
#include <cmath>

#include "mex_args.h"

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 3) mexErrMsgTxt("Three inputs required: out = planeBilinear(T, I, J)");
    const mxArray* T = prhs[0];
    if (!mexargs::IsRealDouble(T)) mexErrMsgTxt("T must be a real double matrix.");
    const auto rows = static_cast<std::size_t>(mxGetM(T));
    const std::size_t size = mexargs::Count(T);
    const auto cols = static_cast<std::size_t>(mxGetN(T));
    for (int k = 1; k <= 2; ++k)
        if (!mexargs::IsRealDouble(prhs[k]) || mexargs::Count(prhs[k]) < size)
            mexErrMsgTxt("I and J must be real double arrays with at least as many elements as T.");
    mxArray* out =
        mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
    const double* t = mxGetPr(T);
    const double* I = mxGetPr(prhs[1]);
    const double* J = mxGetPr(prhs[2]);
    double* o = mxGetPr(out);
    const double lastRow = static_cast<double>(rows) - 1, lastCol = static_cast<double>(cols) - 1;
    for (std::size_t k = 0; k < size; ++k) {
        const double row = I[k] - 1, col = J[k] - 1;
        // Written so that NaN positions fall outside too.
        if (!(row >= 0 && row <= lastRow && col >= 0 && col <= lastCol)) {
            o[k] = o[0];
            continue;
        }
        const auto r0 = static_cast<std::size_t>(row), c0 = static_cast<std::size_t>(col);
        const std::size_t r1 = r0 + 1 < rows ? r0 + 1 : rows - 1;
        const std::size_t c1 = c0 + 1 < cols ? c0 + 1 : cols - 1;
        const double fr = row - static_cast<double>(r0), fc = col - static_cast<double>(c0);
        const double* t0 = t + c0 * rows;
        const double* t1 = t + c1 * rows;
        o[k] =
            ((1 - fc) * t0[r0] + fc * t1[r0]) * (1 - fr) + fr * ((1 - fc) * t0[r1] + fc * t1[r1]);
    }
    plhs[0] = out;
}
