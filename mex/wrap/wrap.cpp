// Reduce and expand with circular boundaries: image index x is taken modulo the width and y
// modulo the height, so a window may cross a border (or cover the image several times) and
// simply continues on the other side.
#include "wrap.h"

#include <cstdio>
#include <cstdlib>

namespace {

long long Wrap(long long v, long long n) {
    const long long r = v % n;
    return r < 0 ? r + n : r;
}

bool GeometryOk(int x_idim, int y_idim, int x_fdim, int y_fdim, int x_step, int y_step) {
    return x_idim >= 1 && y_idim >= 1 && x_fdim >= 1 && y_fdim >= 1 && x_step >= 1 && y_step >= 1;
}

// One pointer per filter row to the image row it meets, refreshed for every output row.
template <typename T>
T** RowTable(int y_fdim) {
    T** rows = static_cast<T**>(std::malloc(sizeof(T*) * static_cast<std::size_t>(y_fdim)));
    if (rows == nullptr) {
        std::printf("INTERNAL_WRAP: Failed to allocate temp array!");
        std::fflush(stdout);
    }
    return rows;
}

}  // namespace

extern "C" {

int internal_wrap_reduce(const double* image, int x_idim, int y_idim, const double* filt,
                         int x_fdim, int y_fdim, int x_start, int x_step, int x_stop, int y_start,
                         int y_step, int y_stop, double* result) {
    if (!GeometryOk(x_idim, y_idim, x_fdim, y_fdim, x_step, y_step)) return -1;
    if (image == nullptr || filt == nullptr || result == nullptr) return -1;
    const double** rows = RowTable<const double>(y_fdim);
    if (rows == nullptr) return -1;

    long long out = 0;
    for (long long y = y_start; y < y_stop; y += y_step) {
        const long long top = y - y_fdim / 2;
        for (long long j = 0; j < y_fdim; ++j) rows[j] = image + Wrap(top + j, y_idim) * x_idim;
        for (long long x = x_start; x < x_stop; x += x_step) {
            const long long left = Wrap(x - x_fdim / 2, x_idim);
            double sum = 0.0;
            for (long long j = 0; j < y_fdim; ++j) {
                const double* taps = filt + j * x_fdim;
                long long column = left;
                for (long long i = 0; i < x_fdim; ++i) {
                    sum += rows[j][column] * taps[i];
                    if (++column == x_idim) column = 0;
                }
            }
            result[out++] = sum;
        }
    }
    std::free(rows);
    return 0;
}

int internal_wrap_expand(const double* image, const double* filt, int x_fdim, int y_fdim,
                         int x_start, int x_step, int x_stop, int y_start, int y_step, int y_stop,
                         double* result, int x_rdim, int y_rdim) {
    if (!GeometryOk(x_rdim, y_rdim, x_fdim, y_fdim, x_step, y_step)) return -1;
    if (image == nullptr || filt == nullptr || result == nullptr) return -1;
    double** rows = RowTable<double>(y_fdim);
    if (rows == nullptr) return -1;

    long long in = 0;
    for (long long y = y_start; y < y_stop; y += y_step) {
        const long long top = y - y_fdim / 2;
        for (long long j = 0; j < y_fdim; ++j) rows[j] = result + Wrap(top + j, y_rdim) * x_rdim;
        for (long long x = x_start; x < x_stop; x += x_step) {
            const long long left = Wrap(x - x_fdim / 2, x_rdim);
            const double sample = image[in++];
            for (long long j = 0; j < y_fdim; ++j) {
                const double* taps = filt + j * x_fdim;
                long long column = left;
                for (long long i = 0; i < x_fdim; ++i) {
                    rows[j][column] += sample * taps[i];
                    if (++column == x_rdim) column = 0;
                }
            }
        }
    }
    std::free(rows);
    return 0;
}

}  // extern "C"
