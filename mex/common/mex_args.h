// Argument checks and safe element access shared by the extension modules.
// The modules share no code with the application; mex/common is all they have in common.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "mex.h"

#if defined(HAVE_OCTAVE)
#include <octave/quit.h>
#else
extern "C" bool utIsInterruptPending(void);
#endif

namespace mexargs {

// Element count of an array, 0 for a missing one.
inline std::size_t Count(const mxArray* a) {
    return a == nullptr ? 0 : static_cast<std::size_t>(mxGetNumberOfElements(a));
}

// Sparse arrays are refused wherever elements are read by position: their data holds only the
// non-zero elements.
inline bool IsRealDouble(const mxArray* a) {
    return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

inline bool HasDims(const mxArray* a, mwSize dims) {
    return mxGetNumberOfDimensions(a) == dims;
}

// Size along dimension d (0-based) of an array, 1 beyond its last dimension.
inline std::size_t Dim(const mxArray* a, mwSize d) {
    return d < mxGetNumberOfDimensions(a) ? static_cast<std::size_t>(mxGetDimensions(a)[d]) : 1;
}

template <typename T>
inline const T* DataOf(const mxArray* a) {
    return static_cast<const T*>(mxGetData(a));
}

template <typename T>
inline T* DataOf(mxArray* a) {
    return static_cast<T*>(mxGetData(a));
}

// Element k of a real numeric array of any class, converted to double. Returns false (and
// leaves *value alone) when the array is not real numeric or has no element k, so a caller
// that passes a short or odd array never makes a module read outside it.
inline bool ElementAsDouble(const mxArray* a, std::size_t k, double* value) {
    if (a == nullptr || !mxIsNumeric(a) || mxIsSparse(a) || k >= Count(a)) return false;
    const void* data = mxGetData(a);
    if (data == nullptr) return false;
    switch (mxGetClassID(a)) {
        case mxDOUBLE_CLASS:
            *value = static_cast<const double*>(data)[k];
            return true;
        case mxSINGLE_CLASS:
            *value = static_cast<const float*>(data)[k];
            return true;
        case mxINT8_CLASS:
            *value = static_cast<const std::int8_t*>(data)[k];
            return true;
        case mxUINT8_CLASS:
            *value = static_cast<const std::uint8_t*>(data)[k];
            return true;
        case mxINT16_CLASS:
            *value = static_cast<const std::int16_t*>(data)[k];
            return true;
        case mxUINT16_CLASS:
            *value = static_cast<const std::uint16_t*>(data)[k];
            return true;
        case mxINT32_CLASS:
            *value = static_cast<const std::int32_t*>(data)[k];
            return true;
        case mxUINT32_CLASS:
            *value = static_cast<const std::uint32_t*>(data)[k];
            return true;
        case mxINT64_CLASS:
            *value = static_cast<double>(static_cast<const std::int64_t*>(data)[k]);
            return true;
        case mxUINT64_CLASS:
            *value = static_cast<double>(static_cast<const std::uint64_t*>(data)[k]);
            return true;
        default:
            return false;
    }
}

// Element k as double, or the module's message when it cannot be read.
inline double RequireElement(const mxArray* a, std::size_t k, const char* message) {
    double value = 0.0;
    if (!ElementAsDouble(a, k, &value)) mexErrMsgTxt(message);
    return value;
}

// Raises a message that names the offending element (a node, a face, a cell); the message is
// formatted here because mexErrMsgTxt takes plain text.
[[noreturn]] inline void Fail(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mexErrMsgTxt(text);
    std::abort();  // not reached: the interface does not return from an error
}

// Runs `work`, turning a failed allocation of its own memory into `message`. Whatever `work`
// allocated is freed by then: the message is raised outside its scope.
template <typename Work>
void GuardMemory(const char* message, Work work) {
    bool outOfMemory = false;
    try {
        work();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory) mexErrMsgTxt(message);
}

// Integer quantities arrive as doubles and are truncated toward zero; values outside the
// range of a 64-bit integer (and NaN) give `fallback` so no later size computation overflows.
inline std::int64_t Truncate(double v, std::int64_t fallback = 0) {
    if (!(v > -9.2e18 && v < 9.2e18)) return fallback;
    return static_cast<std::int64_t>(v);
}

// True when the product of the non-negative factors is at most `limit` (no overflow).
inline bool ProductAtMost(std::initializer_list<std::int64_t> factors, std::size_t limit) {
    for (std::int64_t f : factors)
        if (f < 0) return false;
    for (std::int64_t f : factors)
        if (f == 0) return true;
    std::size_t product = 1;
    for (std::int64_t f : factors) {
        if (static_cast<std::uint64_t>(f) > limit / product) return false;
        product *= static_cast<std::size_t>(f);
    }
    return true;
}

// The most elements a module asks the interface to create; sizes are checked against it before
// they are multiplied, so a huge request is refused instead of wrapping around.
constexpr std::size_t kMaxElements = std::size_t{1} << 40;
static_assert(kMaxElements <= PTRDIFF_MAX / sizeof(double),
              "the bytes of kMaxElements doubles must fit the address space");

// Long loops call this between steps so that Ctrl+C stops them. Octave 7 does not export
// utIsInterruptPending to modules; octave_quit() answers a pending signal as the interpreter's
// own loops do, unwinding through the module (its vectors freed, its arrays taken back by the
// interface) to the prompt.
inline void StopIfInterrupted() {
#if defined(HAVE_OCTAVE)
    octave_quit();
#else
    if (utIsInterruptPending()) mexErrMsgTxt("Interrupted.");
#endif
}

}  // namespace mexargs
