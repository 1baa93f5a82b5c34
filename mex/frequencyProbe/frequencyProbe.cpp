// Y = frequencyProbe(X, f): for every column of X (M samples) and every frequency f(k) in radians
// per sample, the Fourier coefficient of the column with its mean removed, normalised by M and
// by the root of the column's sum of squares: a complex N x K matrix.
#include <cmath>
#include <vector>

#include "mex_args.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 2) mexErrMsgTxt("Two input arguments required!");
    if (nlhs < 1) mexErrMsgTxt("At least one output argument required");
    const mxArray* X = prhs[0];
    const mxArray* F = prhs[1];
    if (mxIsEmpty(X) || mxIsEmpty(F)) mexErrMsgTxt("Input arguments must be nonempty.");
    // Both are read as plain doubles; anything else would be read as something it is not.
    if (!mxIsDouble(X) || !mxIsDouble(F)) mexErrMsgTxt("Input must be of type double.");
    if (mxIsComplex(X) || mxIsSparse(X) || mxIsComplex(F) || mxIsSparse(F))
        mexErrMsgTxt("Input must be real and not sparse.");
    const auto m = static_cast<std::size_t>(mxGetM(X));
    const std::size_t n = mexargs::Count(X) / m;
    const std::size_t k =
        mxGetM(F) == 1 ? static_cast<std::size_t>(mxGetN(F)) : static_cast<std::size_t>(mxGetM(F));
    mxArray* Y = mxCreateDoubleMatrix(static_cast<mwSize>(n), static_cast<mwSize>(k), mxCOMPLEX);
    if (Y == nullptr) mexErrMsgTxt("Allocation of output array failed. Out of memory.");
    const double* x = mxGetPr(X);
    const double* f = mxGetPr(F);
    double* re = mxGetPr(Y);
    double* im = mxGetPi(Y);

    mexargs::GuardMemory("Out of memory.", [&] {
        std::vector<double> mean(n), scale(n), c(m), s(m);
        for (std::size_t col = 0; col < n; ++col) {
            const double* xc = x + col * m;
            double sum = 0;
            bool constant = true;
            for (std::size_t i = 0; i < m; ++i) {
                sum += xc[i];
                constant = constant && xc[i] == xc[0];
            }
            // A constant column is its own mean exactly, so its sum of squares is 0 and every
            // coefficient 0 / 0, whatever the rounding of the average would have left.
            mean[col] = constant ? xc[0] : sum / static_cast<double>(m);
            double squares = 0;
            for (std::size_t i = 0; i < m; ++i) {
                const double d = xc[i] - mean[col];
                squares += d * d;
            }
            scale[col] = static_cast<double>(m) * std::sqrt(squares);
        }
        for (std::size_t j = 0; j < k; ++j) {
            for (std::size_t i = 0; i < m; ++i) {
                const double phase = f[j] * static_cast<double>(i);
                c[i] = std::cos(phase);
                s[i] = std::sin(phase);
            }
            for (std::size_t col = 0; col < n; ++col) {
                const double* xc = x + col * m;
                double sumCos = 0, sumSin = 0;
                for (std::size_t i = 0; i < m; ++i) {
                    const double d = xc[i] - mean[col];
                    sumCos += d * c[i];
                    sumSin += d * s[i];
                }
                re[col + j * n] = sumCos / scale[col];
                im[col + j * n] = sumSin / scale[col];
            }
        }
    });
    plhs[0] = Y;
}
