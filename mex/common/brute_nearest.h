// The exhaustive nearest-point search shared by closestMatchRows, closestMatchCols and
// closestMatchShort: for every point of Q, the nearest point of P, by comparing them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mex_args.h"

namespace brutenearest {

constexpr const char* kTwoInputs = "Two input vectors required.";
constexpr const char* kTooManyOutputs = "Error! Too many output arguments.";
constexpr const char* kOutOfMemory = "Could not assign output matrices. Out of memory?";

// Exactly two inputs and at most two outputs.
inline void CheckCounts(int nlhs, int nrhs) {
    if (nrhs != 2) mexErrMsgTxt(kTwoInputs);
    if (nlhs > 2) mexErrMsgTxt(kTooManyOutputs);
}

// For query k = 0..nq-1: the best starts at P's first point with the distance 9999999 (so that a
// P whose points are all farther reports point 1 at that distance) and is replaced only by a
// strictly nearer point. distance(k, i) gives the squared distance of query k to point i;
// store(k, i, d) receives the 0-based best point and its distance.
template <typename D, typename Distance, typename Store>
void Search(std::size_t np, std::size_t nq, Distance distance, Store store) {
    for (std::size_t k = 0; k < nq; ++k) {
        D best = 9999999;
        std::size_t bestIndex = 0;
        for (std::size_t i = 0; i < np; ++i) {
            const D d = distance(k, i);
            if (d < best) {
                best = d;
                bestIndex = i;
            }
        }
        store(k, bestIndex, best);
    }
}

// The result arrays: the index always, the distance only when it is asked for (there is no
// output slot to receive it otherwise).
struct Outputs {
    mxArray* index = nullptr;
    mxArray* distance = nullptr;
};

inline Outputs CreateOutputs(int nlhs, mwSize rows, mwSize cols, mxClassID indexClass,
                             mxClassID distanceClass) {
    Outputs out;
    out.index = mxCreateNumericMatrix(rows, cols, indexClass, mxREAL);
    if (nlhs == 2) out.distance = mxCreateNumericMatrix(rows, cols, distanceClass, mxREAL);
    if (out.index == nullptr || (nlhs == 2 && out.distance == nullptr)) mexErrMsgTxt(kOutOfMemory);
    return out;
}

inline void Assign(const Outputs& out, mxArray* plhs[]) {
    plhs[0] = out.index;
    if (out.distance != nullptr) plhs[1] = out.distance;
}

}  // namespace brutenearest
