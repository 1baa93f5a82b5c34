// Gray graph files: a file read gives nodes whose edge ranges and edge ends lie inside it, and
// a file accepted without nodes allowed reads the same with them allowed.
#include "fuzz/fuzz_support.h"
#include "segment/gray_file.h"

using namespace sulcan;

namespace {

// Linear in the file, as the reader must be: the entries some range covers are marked through
// a difference array, since nodes may share ranges.
void CheckConsistent(const GrayFileContents& c) {
    FUZZ_CHECK(c.nodeCount >= 0 && c.nodes.size() == size_t(c.nodeCount));
    FUZZ_CHECK(c.edgeCount >= 0 && c.edges.size() == size_t(c.edgeCount));
    std::vector<int64_t> starts(c.edges.size() + 1, 0);
    for (const GrayFileNode& n : c.nodes) {
        FUZZ_CHECK(n.firstEdge >= 0 && n.edgeCount >= 0 &&
                   int64_t(n.firstEdge) + n.edgeCount <= c.edgeCount);
        ++starts[size_t(n.firstEdge)];
        --starts[size_t(n.firstEdge) + size_t(n.edgeCount)];
    }
    int64_t covering = 0;
    for (size_t i = 0; i < c.edges.size(); ++i) {
        covering += starts[i];
        if (covering > 0) FUZZ_CHECK(c.edges[i] >= 0 && c.edges[i] < c.nodeCount);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchFile("input.gray");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    const std::optional<GrayFileContents> strict = ReadGrayFile(path, false);
    const std::optional<GrayFileContents> lenient = ReadGrayFile(path, true);
    if (strict) {
        FUZZ_CHECK(strict->nodeCount > 0);
        CheckConsistent(*strict);
        FUZZ_CHECK(lenient && lenient->nodes == strict->nodes && lenient->edges == strict->edges);
    }
    if (lenient) CheckConsistent(*lenient);
    return 0;
}
