// [index, d2] = closestMatchShort(P, Q): closestMatchCols for int16 points. Coordinate
// differences are 16-bit and wrap, their squares are summed in 32 bits and wrap too: points
// that are far apart on the integer grid can come out near.
#include "brute_nearest.h"

namespace {

std::int32_t SquaredDistance(const std::int16_t* q, const std::int16_t* p) {
    std::uint32_t sum = 0;
    for (int a = 0; a < 3; ++a) {
        const auto d = static_cast<std::int16_t>(q[a] - p[a]);
        sum += static_cast<std::uint32_t>(std::int32_t{d} * d);
    }
    return static_cast<std::int32_t>(sum);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    brutenearest::CheckCounts(nlhs, nrhs);
    const mxArray* P = prhs[0];
    const mxArray* Q = prhs[1];
    if (!mxIsInt16(P)) mexErrMsgTxt("Argument 1 must be an int16 array");
    if (!mxIsInt16(Q)) mexErrMsgTxt("Argument 2 must be an int16 array");
    if (mxGetM(P) != 3 || mxGetM(Q) != 3) mexErrMsgTxt("Both input arguments must have 3 rows");
    const std::size_t np = mexargs::Count(P) / 3;
    const std::size_t nq = mexargs::Count(Q) / 3;
    if (np > UINT32_MAX) mexErrMsgTxt("Argument 1 holds more points than a uint32 index can name.");
    const auto out = brutenearest::CreateOutputs(nlhs, 1, static_cast<mwSize>(nq), mxUINT32_CLASS,
                                                 mxINT32_CLASS);
    const auto* p = mexargs::DataOf<std::int16_t>(P);
    const auto* q = mexargs::DataOf<std::int16_t>(Q);
    auto* index = mexargs::DataOf<std::uint32_t>(out.index);
    auto* distance =
        out.distance != nullptr ? mexargs::DataOf<std::int32_t>(out.distance) : nullptr;
    brutenearest::Search<std::int32_t>(
        np, nq, [&](std::size_t k, std::size_t i) { return SquaredDistance(q + 3 * k, p + 3 * i); },
        [&](std::size_t k, std::size_t i, std::int32_t d) {
            index[k] = static_cast<std::uint32_t>(i + 1);
            if (distance != nullptr) distance[k] = d;
        });
    brutenearest::Assign(out, plhs);
}
