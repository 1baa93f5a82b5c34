// Ne = meshAdjacency(FA, FB, FC, VX, VY, VZ): for every vertex, its neighbours in order around
// it (a V x 1 cell of columns), built from the edges opposite the vertex in each of its faces.
#include <vector>

#include "mesh_input.h"

namespace {

struct Pair {
    std::uint32_t first, second;  // the edge opposite a vertex, in the face's winding
};

// For every vertex the pairs of its faces, in face order.
struct PairLists {
    std::vector<std::size_t> start;
    std::vector<Pair> pairs;
};

PairLists CollectPairs(const std::vector<std::uint32_t>& corners, std::size_t vertices) {
    PairLists lists;
    lists.start.assign(vertices + 1, 0);
    for (std::uint32_t v : corners) ++lists.start[v + 1];
    for (std::size_t v = 0; v < vertices; ++v) lists.start[v + 1] += lists.start[v];
    lists.pairs.resize(corners.size());
    std::vector<std::size_t> fill(lists.start.begin(), lists.start.end() - 1);
    for (std::size_t f = 0; f + 2 < corners.size(); f += 3) {
        const std::uint32_t a = corners[f], b = corners[f + 1], c = corners[f + 2];
        lists.pairs[fill[a]++] = {b, c};
        lists.pairs[fill[b]++] = {c, a};
        lists.pairs[fill[c]++] = {a, b};
    }
    return lists;
}

// Orders one vertex's neighbours. Marks are per-vertex stamps, so that they need no clearing
// between vertices.
class Ring {
  public:
    explicit Ring(std::size_t vertices) : isSecond_(vertices, 0), inList_(vertices, 0) {}

    const std::vector<std::uint32_t>& Order(const Pair* pairs, std::size_t count,
                                            std::uint32_t stamp) {
        stamp_ = stamp;
        list_.clear();
        distinct_ = 0;
        // Once every vertex of the pairs is in the list no step can append anything more.
        std::size_t elements = 0;
        for (std::size_t k = 0; k < count; ++k)
            for (std::uint32_t v : {pairs[k].first, pairs[k].second})
                if (inList_[v] != stamp + kCounted) {
                    inList_[v] = stamp + kCounted;
                    ++elements;
                }
        for (std::size_t k = 0; k < count; ++k) isSecond_[pairs[k].second] = stamp;
        // The fan is open where some pair's first element ends no pair; it starts there.
        const Pair* start = nullptr;
        for (std::size_t k = 0; k < count && start == nullptr; ++k)
            if (isSecond_[pairs[k].first] != stamp) start = &pairs[k];
        const bool closed = start == nullptr;
        if (closed) start = &pairs[0];
        list_.push_back(start->first);
        list_.push_back(start->second);
        Mark(start->first);
        Mark(start->second);

        const std::int64_t steps = static_cast<std::int64_t>(count) - (closed ? 2 : 1);
        for (std::int64_t step = 0; step < steps && distinct_ < elements; ++step) {
            bool appended = false;
            for (std::size_t k = 0; k < count; ++k)
                if (pairs[k].first == list_.back() && !In(pairs[k].second)) {
                    Append(pairs[k].second);
                    appended = true;
                }
            if (appended) continue;
            // A gap in the fan: carry on from every pair not reached yet.
            for (std::size_t k = 0; k < count; ++k)
                if (!In(pairs[k].first)) {
                    Append(pairs[k].first);
                    if (!In(pairs[k].second)) Append(pairs[k].second);
                    appended = true;
                }
            // Nothing changed, so every later step would change nothing either.
            if (!appended) break;
        }
        for (std::size_t k = 0; k < count; ++k)
            for (std::uint32_t v : {pairs[k].first, pairs[k].second})
                if (!In(v)) Append(v);
        return list_;
    }

  private:
    // inList_ holds stamp when v is in the list, stamp + kCounted while it has only been
    // counted. Stamps advance by 2 per vertex, so the values of different vertices never meet.
    static constexpr std::uint32_t kCounted = 1;

    bool In(std::uint32_t v) const { return inList_[v] == stamp_; }
    void Mark(std::uint32_t v) {
        if (inList_[v] != stamp_) {
            inList_[v] = stamp_;
            ++distinct_;
        }
    }
    void Append(std::uint32_t v) {
        list_.push_back(v);
        Mark(v);
    }

    std::vector<std::uint32_t> isSecond_, inList_;
    std::vector<std::uint32_t> list_;
    std::uint32_t stamp_ = 0;
    std::size_t distinct_ = 0;
};

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 6) mexErrMsgTxt("6 inputs are required.");
    if (nlhs != 1) mexErrMsgTxt("1 output is required");
    const meshinput::Vertices vertices = meshinput::ReadVertices(prhs);
    const std::size_t count = vertices.count;
    if (count >= (std::size_t{1} << 31)) mexErrMsgTxt("The mesh has too many vertices.");
    mexargs::GuardMemory("Out of memory.", [&] {
        const PairLists lists = CollectPairs(meshinput::ReadFaces(prhs, count), count);
        mxArray* cells = mxCreateCellMatrix(static_cast<mwSize>(count), 1);
        Ring ring(count);
        for (std::size_t v = 0; v < count; ++v) {
            const std::size_t pairs = lists.start[v + 1] - lists.start[v];
            if (pairs == 0) continue;  // a vertex on no face keeps an empty cell
            const auto stamp = static_cast<std::uint32_t>(2 * v + 2);
            const auto& order = ring.Order(&lists.pairs[lists.start[v]], pairs, stamp);
            mxArray* column = mxCreateDoubleMatrix(static_cast<mwSize>(order.size()), 1, mxREAL);
            double* c = mxGetPr(column);
            for (std::size_t k = 0; k < order.size(); ++k) c[k] = order[k] + 1.0;
            mxSetCell(cells, static_cast<mwIndex>(v), column);
        }
        plhs[0] = cells;
    });
}
