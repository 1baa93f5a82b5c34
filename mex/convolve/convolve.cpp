// Reduce and expand with edge handling. Every filter window is placed inside the image and the
// edge handler folds the part of the filter that hangs over the border onto it, so no pixel
// outside the image is ever read or written.
#include "convolve.h"

#include <cstdio>

#include "edges.h"

namespace {

struct Placement {
    long long start;  // first column (row) of the window inside the image
    int pos;          // edge position code handed to the handler
};

int ClampPos(long long pos) {
    // Beyond the filter's size every tap is outside anyway; this only keeps the code an int.
    constexpr long long kLimit = 1LL << 30;
    return static_cast<int>(pos < -kLimit ? -kLimit : (pos > kLimit ? kLimit : pos));
}

// Window for origin a of a filter of size f in an image of size n (f <= n). A one-tap filter
// inside the image needs no edge rule; outside it is placed like any other.
Placement Place(long long a, long long f, long long n) {
    if (f == 1 && a >= 0 && a < n) return {a, 0};
    if (a <= 0) return {0, ClampPos(a - 1)};
    if (a < n - f) return {a, 0};
    return {n - f, ClampPos(a - (n - f) + 1)};
}

bool GeometryOk(int x_idim, int y_idim, int x_fdim, int y_fdim, int x_step, int y_step) {
    return x_fdim >= 1 && y_fdim >= 1 && x_fdim <= x_idim && y_fdim <= y_idim && x_step >= 1 &&
           y_step >= 1;
}

// The handler's filter for one pair of edge positions, recomputed only when they change (a
// whole row of interior positions shares one).
class FoldedFilter {
  public:
    FoldedFilter(edge_handler handler, const double* filt, double* temp, int x_fdim, int y_fdim,
                 int mode)
        : handler_(handler),
          filt_(filt),
          temp_(temp),
          x_fdim_(x_fdim),
          y_fdim_(y_fdim),
          mode_(mode) {}

    const double* For(int x_pos, int y_pos) {
        if (!valid_ || x_pos != x_pos_ || y_pos != y_pos_) {
            handler_(filt_, x_fdim_, y_fdim_, x_pos, y_pos, temp_, mode_);
            x_pos_ = x_pos;
            y_pos_ = y_pos;
            valid_ = true;
        }
        return temp_;
    }

  private:
    edge_handler handler_;
    const double* filt_;
    double* temp_;
    int x_fdim_;
    int y_fdim_;
    int mode_;
    bool valid_ = false;
    int x_pos_ = 0;
    int y_pos_ = 0;
};

int Refuse() {
    std::printf("Error: the filter is larger than the image, or a step is below 1!\n");
    std::fflush(stdout);
    return -1;
}

}  // namespace

extern "C" {

int internal_reduce(const double* image, int x_idim, int y_idim, const double* filt, double* temp,
                    int x_fdim, int y_fdim, int x_start, int x_step, int x_stop, int y_start,
                    int y_step, int y_stop, double* result, const char* edges) {
    const edge_handler handler = edge_function(edges);
    if (handler == nullptr) return -1;
    if (!GeometryOk(x_idim, y_idim, x_fdim, y_fdim, x_step, y_step)) return Refuse();
    if (image == nullptr || filt == nullptr || temp == nullptr || result == nullptr) return -1;

    FoldedFilter folded(handler, filt, temp, x_fdim, y_fdim, EDGES_FILTER);
    long long out = 0;
    for (long long y = y_start; y < y_stop; y += y_step) {
        const Placement py = Place(y - y_fdim / 2, y_fdim, y_idim);
        for (long long x = x_start; x < x_stop; x += x_step) {
            const Placement px = Place(x - x_fdim / 2, x_fdim, x_idim);
            const double* f = folded.For(px.pos, py.pos);
            double sum = 0.0;
            for (long long j = 0; j < y_fdim; ++j) {
                const double* row = image + (py.start + j) * x_idim + px.start;
                const double* taps = f + j * x_fdim;
                for (long long i = 0; i < x_fdim; ++i) sum += row[i] * taps[i];
            }
            result[out++] = sum;
        }
    }
    return 0;
}

int internal_expand(const double* image, const double* filt, double* temp, int x_fdim, int y_fdim,
                    int x_start, int x_step, int x_stop, int y_start, int y_step, int y_stop,
                    double* result, int x_rdim, int y_rdim, const char* edges) {
    const edge_handler handler = edge_function(edges);
    if (handler == nullptr) return -1;
    if (!GeometryOk(x_rdim, y_rdim, x_fdim, y_fdim, x_step, y_step)) return Refuse();
    if (image == nullptr || filt == nullptr || temp == nullptr || result == nullptr) return -1;

    FoldedFilter folded(handler, filt, temp, x_fdim, y_fdim, EDGES_EXPAND);
    long long in = 0;
    for (long long y = y_start; y < y_stop; y += y_step) {
        const Placement py = Place(y - y_fdim / 2, y_fdim, y_rdim);
        for (long long x = x_start; x < x_stop; x += x_step) {
            const Placement px = Place(x - x_fdim / 2, x_fdim, x_rdim);
            const double* f = folded.For(px.pos, py.pos);
            const double sample = image[in++];
            for (long long j = 0; j < y_fdim; ++j) {
                double* row = result + (py.start + j) * x_rdim + px.start;
                const double* taps = f + j * x_fdim;
                for (long long i = 0; i < x_fdim; ++i) row[i] += sample * taps[i];
            }
        }
    }
    return 0;
}

}  // extern "C"
