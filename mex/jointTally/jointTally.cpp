// H = jointTally(VG, VF, M, W, skips): weighted 256x256 joint intensity histogram of two uint8
// volumes, sampled at jittered positions inside each cell of the walk over VG.
#include "joint_tally.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    jointtally::Run(nlhs, plhs, nrhs, prhs, jointtally::Jittered{});
}
