// Peer of closestMatch: the nearest searched point for every query with nanoflann's kd-tree
// (leaves of up to 10 points, the library's default), building and querying timed together.
//
//   sulcan-nanoflann-nearest NAME POINTS QUERIES [REPEATS]
//
// POINTS and QUERIES are raw 3 x N doubles, column-major, as bench/mex/bench_closest.m writes
// them. Prints one JSON line with the best time, and the sum of squared distances as a check
// that both did the same search.
#include <nanoflann.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

struct Cloud {
    std::vector<double> xyz;
    std::size_t kdtree_get_point_count() const { return xyz.size() / 3; }
    double kdtree_get_pt(std::size_t i, std::size_t dim) const { return xyz[3 * i + dim]; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud,
                                                 3, std::uint32_t>;

std::vector<double> ReadDoubles(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    std::vector<double> data(static_cast<std::size_t>(in.tellg()) / sizeof(double));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size() * 8));
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s NAME POINTS QUERIES [REPEATS]\n", argv[0]);
        return 2;
    }
    Cloud cloud{ReadDoubles(argv[2])};
    const std::vector<double> queries = ReadDoubles(argv[3]);
    const int repeats = argc > 4 ? std::atoi(argv[4]) : 3;
    const std::size_t m = queries.size() / 3;
    double best = 1e300, bestCpu = 1e300, total = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        total = 0;
        for (std::size_t k = 0; k < m; ++k) {
            std::uint32_t index = 0;
            double d2 = 0;
            nanoflann::KNNResultSet<double, std::uint32_t> result(1);
            result.init(&index, &d2);
            tree.findNeighbors(result, &queries[3 * k], nanoflann::SearchParams());
            total += d2;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (cpu < bestCpu) bestCpu = cpu;
    }
    std::printf("{\"name\": \"%s\", \"seconds\": %.9g, \"cpu_seconds\": %.9g, \"sum_d2\": %.17g}\n",
                argv[1], best, bestCpu, total);
    return 0;
}
