// [Vx, Vy, Vz] = meshFairGap(FA, FB, FC, VX, VY, VZ, iterations, [lambda eps]): smoothing passes
// that move every vertex by lambda toward the mean of its edge neighbours, each weighted by
// 1 / (edge length + eps).
#include <utility>

#include "mesh_input.h"

namespace {

// Every face edge (a, b) gives b to a's list and a to b's, in face and edge order, so an edge of
// two faces is listed twice; each vertex then gathers its terms in the order in which the faces
// would have scattered them.
meshinput::Lists EdgeNeighbours(const std::vector<std::uint32_t>& corners, std::size_t count) {
    meshinput::Lists lists;
    lists.start.assign(count + 1, 0);
    for (std::uint32_t v : corners) lists.start[v + 1] += 2;
    for (std::size_t v = 0; v < count; ++v) lists.start[v + 1] += lists.start[v];
    lists.entries.resize(lists.start[count]);
    std::vector<std::size_t> fill(lists.start.begin(), lists.start.end() - 1);
    for (std::size_t f = 0; f + 2 < corners.size(); f += 3)
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = corners[f + e], b = corners[f + (e + 1) % 3];
            lists.entries[fill[a]++] = b;
            lists.entries[fill[b]++] = a;
        }
    return lists;
}

void Pass(const meshinput::Lists& lists, const double* from, double* to, std::size_t count,
          double lambda, double eps) {
    for (std::size_t i = 0; i < count; ++i) {
        const double* p = from + 3 * i;
        const std::size_t begin = lists.start[i], end = lists.start[i + 1];
        if (begin == end) {
            // On no face: no neighbour to move toward, so the vertex stays.
            to[3 * i] = p[0];
            to[3 * i + 1] = p[1];
            to[3 * i + 2] = p[2];
            continue;
        }
        double sum[3] = {0, 0, 0}, weight = 0;
        for (std::size_t k = begin; k < end; ++k) {
            const double* q = from + 3 * std::size_t{lists.entries[k]};
            const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
            const double w = 1 / (std::sqrt(dx * dx + dy * dy + dz * dz) + eps);
            sum[0] += w * q[0];
            sum[1] += w * q[1];
            sum[2] += w * q[2];
            weight += w;
        }
        for (int a = 0; a < 3; ++a) to[3 * i + a] = p[a] + (sum[a] / weight - p[a]) * lambda;
    }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 8) mexErrMsgTxt("8 inputs are required.");
    if (nlhs != 3) mexErrMsgTxt("3 outputs are required");
    const meshinput::Vertices v = meshinput::ReadVertices(prhs);
    const std::int64_t passes = meshinput::ReadPasses(prhs[6]);
    constexpr const char* kParams = "params must hold lambda and eps.";
    const double lambda = mexargs::RequireElement(prhs[7], 0, kParams);
    const double eps = mexargs::RequireElement(prhs[7], 1, kParams);
    mexargs::GuardMemory("Out of memory.", [&] {
        const meshinput::Lists lists = EdgeNeighbours(meshinput::ReadFaces(prhs, v.count), v.count);
        // Two coordinate sets, swapped after every pass.
        std::vector<double> current = meshinput::Interleave(v);
        std::vector<double> next(current.size());
        for (std::int64_t pass = 0; pass < passes; ++pass) {
            mexargs::StopIfInterrupted();
            Pass(lists, current.data(), next.data(), v.count, lambda, eps);
            std::swap(current, next);
        }
        meshinput::AssignColumns(current, v.count, plhs);
    });
}
