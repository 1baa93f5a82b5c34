// H = jointTallyGrid(VG, VF, M, W, skips): the joint histogram of jointTally, sampled exactly
// on the grid points of the walk over VG.
#include "joint_tally.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    jointtally::Run(nlhs, plhs, nrhs, prhs, jointtally::OnGrid{});
}
