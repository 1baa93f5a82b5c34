// [Vx, Vy, Vz] = meshFairBend(FA, FB, FC, VX, VY, VZ, iterations, lambda, Ne): smoothing passes
// that move every vertex toward an angle-weighted mean of its ordered neighbours Ne (as
// meshAdjacency gives them). The faces are not read.
#include <utility>

#include "mesh_input.h"

namespace {

// The neighbour numbers of Ne as 0-based vertices. Cells past the last vertex name no vertex
// and are not read; vertices past the last cell have no neighbours.
meshinput::Lists ReadRings(const mxArray* ne, std::size_t count) {
    if (!mxIsCell(ne)) mexErrMsgTxt("Ne must be a cell array.");
    const std::size_t cells = std::min(mexargs::Count(ne), count);
    meshinput::Lists rings;
    rings.start.assign(count + 1, 0);
    rings.entries.reserve(6 * cells);  // the ring of a typical closed mesh
    for (std::size_t i = 0; i < cells; ++i) {
        const mxArray* cell = mxGetCell(ne, static_cast<mwIndex>(i));
        const std::size_t size = mexargs::Count(cell);
        if (size > 0 && (!mxIsNumeric(cell) || mxIsComplex(cell) || mxIsSparse(cell)))
            mexargs::Fail("Ne{%zu} must hold vertex numbers.", i + 1);
        const double* numbers = mxIsDouble(cell) ? mxGetPr(cell) : nullptr;
        for (std::size_t k = 0; k < size; ++k) {
            double number = 0;
            if (numbers != nullptr)
                number = numbers[k];
            else
                mexargs::ElementAsDouble(cell, k, &number);
            const std::int64_t v = mexargs::Truncate(number);
            if (v < 1 || static_cast<std::size_t>(v) > count)
                mexargs::Fail("Ne{%zu} names a vertex outside 1..%zu.", i + 1, count);
            rings.entries.push_back(static_cast<std::uint32_t>(v - 1));
        }
        rings.start[i + 1] = rings.entries.size();
    }
    for (std::size_t i = cells; i < count; ++i) rings.start[i + 1] = rings.entries.size();
    return rings;
}

struct Vec {
    double x, y, z;
};

Vec At(const double* p, std::uint32_t v) {
    return {p[3 * v], p[3 * v + 1], p[3 * v + 2]};
}

Vec UnitFrom(Vec to, Vec from) {
    const Vec d = {to.x - from.x, to.y - from.y, to.z - from.z};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + meshinput::kTiny;
    return {d.x / length, d.y / length, d.z / length};
}

double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Scratch for one ring: spoke[m], the unit vector from neighbour m to the vertex, and rim[j],
// the unit vector from neighbour j + 1 to neighbour j. Each is shared by two terms: the vector
// from next to cur is rim[j] negated, exactly.
struct Scratch {
    std::vector<Vec> spoke, rim;
};

void Pass(const meshinput::Lists& rings, const double* from, double* to, std::size_t count,
          double lambda, Scratch& s) {
    for (std::size_t i = 0; i < count; ++i) {
        const Vec p = At(from, static_cast<std::uint32_t>(i));
        const std::size_t begin = rings.start[i], k = rings.start[i + 1] - begin;
        if (k == 0) {
            to[3 * i] = p.x;
            to[3 * i + 1] = p.y;
            to[3 * i + 2] = p.z;
            continue;
        }
        const std::uint32_t* q = rings.entries.data() + begin;
        s.spoke.resize(k);
        s.rim.resize(k);
        for (std::size_t m = 0; m < k; ++m) {
            const Vec cur = At(from, q[m]);
            s.spoke[m] = UnitFrom(p, cur);
            s.rim[m] = UnitFrom(cur, At(from, q[m + 1 == k ? 0 : m + 1]));
        }
        double sum[3] = {0, 0, 0}, total = meshinput::kTiny;
        for (std::size_t j = 0; j < k; ++j) {
            const std::size_t prev = j == 0 ? k - 1 : j - 1, next = j + 1 == k ? 0 : j + 1;
            const double alpha = meshinput::Angle(Dot(s.rim[prev], s.spoke[prev]));
            const double beta = meshinput::Angle(-Dot(s.rim[j], s.spoke[next]));
            const double w = alpha + beta;
            const Vec cur = At(from, q[j]);
            sum[0] += w * (p.x - cur.x);
            sum[1] += w * (p.y - cur.y);
            sum[2] += w * (p.z - cur.z);
            total += w;
        }
        to[3 * i] = p.x - lambda * sum[0] / total;
        to[3 * i + 1] = p.y - lambda * sum[1] / total;
        to[3 * i + 2] = p.z - lambda * sum[2] / total;
    }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 9) mexErrMsgTxt("9 inputs are required.");
    if (nlhs != 3) mexErrMsgTxt("3 outputs are required");
    const meshinput::Vertices v = meshinput::ReadVertices(prhs);
    const std::int64_t passes = meshinput::ReadPasses(prhs[6]);
    const double lambda = mexargs::RequireElement(prhs[7], 0, "lambda must be a number.");
    mexargs::GuardMemory("Out of memory.", [&] {
        const meshinput::Lists rings = ReadRings(prhs[8], v.count);
        // Two coordinate sets, swapped after every pass.
        std::vector<double> current = meshinput::Interleave(v);
        std::vector<double> next(current.size());
        Scratch scratch;
        for (std::int64_t pass = 0; pass < passes; ++pass) {
            mexargs::StopIfInterrupted();
            Pass(rings, current.data(), next.data(), v.count, lambda, scratch);
            std::swap(current, next);
        }
        meshinput::AssignColumns(current, v.count, plhs);
    });
}
