// [Nx, Ny, Nz] = meshPerpendiculars(FA, FB, FC, VX, VY, VZ): angle-weighted vertex normals of a
// triangle mesh, as unit vectors. Of a face wound counter-clockwise seen from outside they point
// inwards (the face vector is e1 x e3, opposite to (p2 - p1) x (p3 - p1)).
#include "mesh_input.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec Unit(Vec d) {
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + meshinput::kTiny;
    return {d.x / length, d.y / length, d.z / length};
}

Vec Between(const meshinput::Vertices& v, std::uint32_t from, std::uint32_t to) {
    return {v.x[from] - v.x[to], v.y[from] - v.y[to], v.z[from] - v.z[to]};
}

double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 6) mexErrMsgTxt("6 inputs are required.");
    if (nlhs != 3) mexErrMsgTxt("3 outputs are required");
    const meshinput::Vertices v = meshinput::ReadVertices(prhs);
    mexargs::GuardMemory("Out of memory.", [&] {
        const std::vector<std::uint32_t> corners = meshinput::ReadFaces(prhs, v.count);
        mxArray* out[3];
        double* n[3];
        for (int a = 0; a < 3; ++a) {
            out[a] = mxCreateDoubleMatrix(static_cast<mwSize>(v.count), 1, mxREAL);
            n[a] = mxGetPr(out[a]);
        }
        for (std::size_t f = 0; f + 2 < corners.size(); f += 3) {
            const std::uint32_t c[3] = {corners[f], corners[f + 1], corners[f + 2]};
            const Vec e1 = Unit(Between(v, c[0], c[1]));
            const Vec e2 = Unit(Between(v, c[1], c[2]));
            const Vec e3 = Unit(Between(v, c[2], c[0]));
            const double angle[3] = {meshinput::Angle(-Dot(e1, e3)), meshinput::Angle(-Dot(e1, e2)),
                                     meshinput::Angle(-Dot(e2, e3))};
            const Vec face = {e1.y * e3.z - e1.z * e3.y, e1.z * e3.x - e1.x * e3.z,
                              e1.x * e3.y - e1.y * e3.x};
            for (int k = 0; k < 3; ++k) {
                n[0][c[k]] += face.x * angle[k];
                n[1][c[k]] += face.y * angle[k];
                n[2][c[k]] += face.z * angle[k];
            }
        }
        // A vertex on no face keeps its zero sum.
        for (std::size_t i = 0; i < v.count; ++i) {
            const double length =
                std::sqrt(n[0][i] * n[0][i] + n[1][i] * n[1][i] + n[2][i] * n[2][i]) +
                meshinput::kTiny;
            for (int a = 0; a < 3; ++a) n[a][i] /= length;
        }
        for (int a = 0; a < 3; ++a) plhs[a] = out[a];
    });
}
