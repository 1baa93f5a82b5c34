// Edge handlers for pyramid filtering.
//
// Every rule that assumes values outside the image as a linear combination of pixels inside it
// (v_out = E v) folds a filter f the same way in both modes: reducing with f over the extended
// image equals reducing with E^T f over the image, and expanding a sample into the extended
// image and then adding each outside contribution back at the pixels the rule takes it from,
// with the rule's weights, applies the same E^T. So "repeat", "reflect1", "reflect2" and
// "extend" share one fold for filtering and expanding; only predict (which renormalises) and
// ereflect (which mirrors at the touching position and rescales) add steps of their own.
#include "edges.h"

#include <cmath>
#include <cstdio>

namespace {

enum class Rule { Zero, Repeat, Reflect1, Reflect2, Extend };

struct Target {
    long long index;
    double weight;
};

// Where one filter tap lands along one axis of the clipped window: nowhere, one pixel, or two
// pixels with weights (extend).
struct Landing {
    int count = 0;
    Target targets[2] = {};

    void Add(long long index, double weight, long long dim) {
        // A tap folded further than the window reaches is dropped. On a grid inside the image
        // a filter hangs over the border by less than its size and every fold stays inside;
        // only grids reaching beyond the image lose taps here.
        if (index >= 0 && index < dim) targets[count++] = Target{index, weight};
    }
};

// Index of tap i in the window placed inside the image: hanging k pixels over the first pixel
// (pos = -(k+1)) the window starts k columns later than the filter, over the last pixel
// (pos = k+1) k columns earlier. mirror_touch places the taps in reverse order at pos = +1.
long long WindowIndex(long long i, long long dim, long long pos, bool mirror_touch) {
    if (pos < -1) return i + pos + 1;
    if (pos > 1) return i + pos - 1;
    if (pos == 1 && mirror_touch) return dim - 1 - i;
    return i;
}

Landing Land(long long i, long long dim, long long pos, Rule rule, bool mirror_touch) {
    Landing landing;
    const long long c = WindowIndex(i, dim, pos, mirror_touch);
    if (c >= 0 && c < dim) {
        landing.Add(c, 1.0, dim);
        return landing;
    }
    // m pixels beyond the edge pixel; `inward` steps from the edge into the image.
    const bool before_first = c < 0;
    const long long m = before_first ? -c : c - (dim - 1);
    const long long edge = before_first ? 0 : dim - 1;
    const long long inward = before_first ? 1 : -1;
    switch (rule) {
        case Rule::Zero:
            break;
        case Rule::Repeat:
            landing.Add(edge, 1.0, dim);
            break;
        case Rule::Reflect1:
            landing.Add(edge + inward * m, 1.0, dim);
            break;
        case Rule::Reflect2:
            landing.Add(edge + inward * (m - 1), 1.0, dim);
            break;
        case Rule::Extend:
            landing.Add(edge, 2.0, dim);
            landing.Add(edge + inward * m, -1.0, dim);
            break;
    }
    return landing;
}

bool Usable(const double* filt, int x_dim, int y_dim, const double* result) {
    return filt != nullptr && result != nullptr && x_dim > 0 && y_dim > 0;
}

// The 2-D fold is the fold along x of every row composed with the fold along y of every column.
void Fold(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result, Rule rule,
          bool mirror_touch = false) {
    const long long nx = x_dim;
    const long long ny = y_dim;
    for (long long k = 0; k < nx * ny; ++k) result[k] = 0.0;
    for (long long j = 0; j < ny; ++j) {
        const Landing ly = Land(j, ny, y_pos, rule, mirror_touch);
        for (int b = 0; b < ly.count; ++b) {
            double* row = result + ly.targets[b].index * nx;
            const double wy = ly.targets[b].weight;
            for (long long i = 0; i < nx; ++i) {
                const Landing lx = Land(i, nx, x_pos, rule, mirror_touch);
                const double tap = filt[j * nx + i] * wy;
                for (int a = 0; a < lx.count; ++a)
                    row[lx.targets[a].index] += tap * lx.targets[a].weight;
            }
        }
    }
}

double SumOfSquares(const double* v, long long n) {
    double s = 0.0;
    for (long long k = 0; k < n; ++k) s += v[k] * v[k];
    return s;
}

double SumOfMagnitudes(const double* v, long long n) {
    double s = 0.0;
    for (long long k = 0; k < n; ++k) s += std::fabs(v[k]);
    return s;
}

struct Entry {
    const char* name;
    edge_handler handler;
};

const Entry kHandlers[] = {
    {"dont-compute", nocompute}, {"zero", zero},         {"repeat", repeat},
    {"reflect1", reflect1},      {"reflect2", reflect2}, {"qreflect2", qreflect2},
    {"extend", Extend},          {"ereflect", ereflect},
};

bool SameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace

extern "C" {

edge_handler edge_function(const char* name) {
    if (name != nullptr) {
        for (const Entry& e : kHandlers)
            if (SameName(name, e.name)) return e.handler;
    }
    std::printf("Error: '%s' is not the name of a valid edge-handler!\n",
                name != nullptr ? name : "");
    std::printf("  Options are: ");
    bool first = true;
    for (const Entry& e : kHandlers) {
        std::printf(first ? "%s" : ", %s", e.name);
        first = false;
    }
    std::printf("\n");
    std::fflush(stdout);
    return nullptr;
}

int nocompute(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
              int /*mode*/) {
    if (!Usable(filt, x_dim, y_dim, result)) return 0;
    const long long n = static_cast<long long>(x_dim) * y_dim;
    const bool hangs_over = x_pos < -1 || x_pos > 1 || y_pos < -1 || y_pos > 1;
    for (long long k = 0; k < n; ++k) result[k] = hangs_over ? 0.0 : filt[k];
    return 0;
}

int zero(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
         int /*mode*/) {
    if (Usable(filt, x_dim, y_dim, result))
        Fold(filt, x_dim, y_dim, x_pos, y_pos, result, Rule::Zero);
    return 0;
}

int repeat(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
           int /*mode*/) {
    if (Usable(filt, x_dim, y_dim, result))
        Fold(filt, x_dim, y_dim, x_pos, y_pos, result, Rule::Repeat);
    return 0;
}

int reflect1(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
             int /*mode*/) {
    if (Usable(filt, x_dim, y_dim, result))
        Fold(filt, x_dim, y_dim, x_pos, y_pos, result, Rule::Reflect1);
    return 0;
}

int reflect2(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
             int /*mode*/) {
    if (Usable(filt, x_dim, y_dim, result))
        Fold(filt, x_dim, y_dim, x_pos, y_pos, result, Rule::Reflect2);
    return 0;
}

int qreflect2(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
              int /*mode*/) {
    return reflect2(filt, x_dim, y_dim, x_pos, y_pos, result, EDGES_FILTER);
}

int Extend(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
           int /*mode*/) {
    if (Usable(filt, x_dim, y_dim, result))
        Fold(filt, x_dim, y_dim, x_pos, y_pos, result, Rule::Extend);
    return 0;
}

int ereflect(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
             int /*mode*/) {
    if (!Usable(filt, x_dim, y_dim, result)) return 0;
    Fold(filt, x_dim, y_dim, x_pos, y_pos, result, Rule::Reflect1, true);
    const long long nx = x_dim;
    const long long ny = y_dim;
    const double root2 = std::sqrt(2.0);
    if (x_pos != 0) {
        const long long column = x_pos < 0 ? 0 : nx - 1;
        for (long long j = 0; j < ny; ++j) result[j * nx + column] *= root2;
    }
    if (y_pos != 0) {
        double* row = result + (y_pos < 0 ? 0 : ny - 1) * nx;
        for (long long i = 0; i < nx; ++i) row[i] *= root2;
    }
    // Keep the filter's energy. A fold that left nothing stays zero rather than 0/0.
    const double folded = SumOfSquares(result, nx * ny);
    if (folded > 0.0) {
        const double scale = std::sqrt(SumOfSquares(filt, nx * ny) / folded);
        for (long long k = 0; k < nx * ny; ++k) result[k] *= scale;
    }
    return 0;
}

int predict(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
            int mode) {
    if (!Usable(filt, x_dim, y_dim, result)) return 0;
    Fold(filt, x_dim, y_dim, x_pos, y_pos, result, Rule::Zero);
    if (mode != EDGES_FILTER) return 0;
    const long long n = static_cast<long long>(x_dim) * y_dim;
    // Without a kept tap there is nothing to scale up.
    const double kept = SumOfMagnitudes(result, n);
    if (kept > 0.0) {
        const double scale = SumOfMagnitudes(filt, n) / kept;
        for (long long k = 0; k < n; ++k) result[k] *= scale;
    }
    return 0;
}

}  // extern "C"
