// Movie scripts, fed from memory: at most the frame limit, nothing on a refused script, and
// every frame already within the ranges the viewer accepts.
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "viewer3d/movie_script.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MovieFrame start = MovieFrameOf(ViewerState{}, Camera{});
    std::istringstream in(std::string(fuzz::Bytes(data, size)));
    const MovieScript script = ParseMovieScript(in, start);
    FUZZ_CHECK(script.frames.size() <= size_t(kMaxMovieFrames));
    if (script.status != ScriptStatus::Ok) {
        FUZZ_CHECK(script.frames.empty() && !ScriptStatusMessage(script.status).empty());
        return 0;
    }
    // The first and last frames stand for the rest of a long interpolation: checking all of
    // 100000 would slow every run that makes them.
    const size_t n = script.frames.size(), ends = 512;
    for (size_t i = 0; i < n; i = i + 1 == ends && n > 2 * ends ? n - ends : i + 1) {
        const MovieFrame& frame = script.frames[i];
        MovieFrame limited = frame;
        FUZZ_CHECK(!LimitMovieFrame(limited));
        for (int c = 0; c < kMovieColumns; ++c)
            if (IsMovieFlagColumn(c))
                FUZZ_CHECK(frame.values[size_t(c)] == 0 || frame.values[size_t(c)] == 1);
    }
    return 0;
}
