// The pyramid filtering libraries: edge handlers, reduce/expand with edge handling, and the
// circular variants. References are written from the boundary rules as statements about pixel
// values outside the image, so they share nothing with the folds under test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "convolve.h"
#include "edges.h"
#include "wrap.h"

namespace {

using Image = std::vector<double>;

// A small 2-D image or filter, x fastest.
struct Grid2 {
    int nx = 0;
    int ny = 0;
    Image v;
    double At(long x, long y) const { return v[static_cast<size_t>(y * nx + x)]; }
};

Image Random(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    Image v(n);
    for (double& e : v) e = d(gen);
    return v;
}

double Dot(const Image& a, const Image& b) {
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// The value a rule assumes at column x of a row of n pixels given by v (x may lie outside).
using Row = std::function<double(long)>;
double Assumed(const std::string& rule, const Row& v, long x, long n) {
    if (x >= 0 && x < n) return v(x);
    const bool before = x < 0;
    const long e = before ? 0 : n - 1;         // edge pixel
    const long k = before ? -x : x - (n - 1);  // distance beyond it
    const long in = before ? 1 : -1;           // step into the image
    if (rule == "zero") return 0.0;
    if (rule == "repeat") return v(e);
    if (rule == "reflect1") return v(e + in * k);
    if (rule == "reflect2" || rule == "qreflect2") return v(e + in * (k - 1));
    if (rule == "extend") return 2 * v(e) - v(e + in * k);
    ADD_FAILURE() << "no reference for " << rule;
    return 0.0;
}

// The image extended by the rule along x, then along y.
double Extended(const std::string& rule, const Grid2& image, long x, long y) {
    const Row column = [&](long yy) {
        return Assumed(
            rule, [&](long xx) { return image.At(xx, yy); }, x, image.nx);
    };
    return Assumed(rule, column, y, image.ny);
}

edge_handler HandlerNamed(const std::string& name) {
    testing::internal::CaptureStdout();
    edge_handler h = edge_function(name.c_str());
    testing::internal::GetCapturedStdout();
    return h;
}

const std::vector<std::string> kTableNames = {"dont-compute", "zero",      "repeat", "reflect1",
                                              "reflect2",     "qreflect2", "extend", "ereflect"};
const std::vector<std::string> kLinearRules = {"zero",     "repeat",    "reflect1",
                                               "reflect2", "qreflect2", "extend"};

TEST(EdgeTable, NamesFindTheirRoutinesInOrderAndOthersListTheTable) {
    const std::vector<edge_handler> routines = {nocompute, zero,      repeat, reflect1,
                                                reflect2,  qreflect2, Extend, ereflect};
    for (size_t k = 0; k < kTableNames.size(); ++k) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(edge_function(kTableNames[k].c_str()), routines[k]) << kTableNames[k];
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    const std::string options =
        "  Options are: dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, "
        "ereflect\n";
    for (const std::string name : {"Repeat", "predict", "reflect", ""}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(edge_function(name.c_str()), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error: '" + name + "' is not the name of a valid edge-handler!\n" + options);
    }
}

// Where the drivers put the window of a filter of size f whose first tap sits at column a of
// n pixels (n > f), and the edge code that says so.
struct Placed {
    long start;
    int pos;
};
Placed PlaceFor(long a, long f, long n) {
    if (a <= 0) return {0, static_cast<int>(a - 1)};
    if (a < n - f) return {a, 0};
    return {n - f, static_cast<int>(a - (n - f) + 1)};
}

// The requirement on the folds of the linear rules, in both modes, at every edge position a
// filter can take while its folds stay inside the window (overhang up to its size less one):
// the folded filter at pixel p equals the filter spread over the rule-extended image with each
// outside contribution added back at the pixels the rule takes its value from. Those weights
// are the rule's value at the outside column for the image that is 1 at p and 0 elsewhere.
// (Reducing over the extended image is the same identity read the other way.)
TEST(EdgeHandlers, FoldsEqualSpreadingOverTheExtendedImageAndFoldingBack) {
    const std::vector<std::pair<int, int>> filter_sizes = {{5, 4}, {3, 3}, {2, 1}, {1, 3}};
    for (const std::string& rule : kLinearRules) {
        const edge_handler handler = HandlerNamed(rule);
        for (const auto& [fx, fy] : filter_sizes) {
            const Grid2 filt{fx, fy, Random(static_cast<size_t>(fx * fy), 7)};
            Grid2 unit{2 * fx + 3, 2 * fy + 3,
                       Image(static_cast<size_t>((2 * fx + 3) * (2 * fy + 3)))};
            for (int mode : {EDGES_FILTER, EDGES_EXPAND}) {
                // a, b: column and row of the filter's first tap; from hanging fx-1 over the
                // first pixel to hanging fx-1 over the last.
                for (long b = -(fy - 1); b <= unit.ny - 1; ++b) {
                    for (long a = -(fx - 1); a <= unit.nx - 1; ++a) {
                        const Placed px = PlaceFor(a, fx, unit.nx);
                        const Placed py = PlaceFor(b, fy, unit.ny);
                        Image folded(filt.v.size(), 99.0);
                        handler(filt.v.data(), fx, fy, px.pos, py.pos, folded.data(), mode);
                        for (long y = 0; y < unit.ny; ++y) {
                            for (long x = 0; x < unit.nx; ++x) {
                                std::fill(unit.v.begin(), unit.v.end(), 0.0);
                                unit.v[static_cast<size_t>(y * unit.nx + x)] = 1.0;
                                double expected = 0.0;
                                for (long j = 0; j < fy; ++j)
                                    for (long i = 0; i < fx; ++i)
                                        expected +=
                                            filt.At(i, j) * Extended(rule, unit, a + i, b + j);
                                const long wx = x - px.start;
                                const long wy = y - py.start;
                                const bool in_window = wx >= 0 && wx < fx && wy >= 0 && wy < fy;
                                const double got =
                                    in_window ? folded[static_cast<size_t>(wy * fx + wx)] : 0.0;
                                ASSERT_NEAR(got, expected, 1e-12)
                                    << rule << " mode " << mode << " filter " << fx << "x" << fy
                                    << " pos (" << px.pos << ", " << py.pos << ") pixel (" << x
                                    << ", " << y << ")";
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(EdgeHandlers, DontComputeZeroesOnlyFiltersThatHangOver) {
    const Image filt = {1, 2, 3, 4, 5, 6};
    Image out(6);
    for (int x_pos : {-2, -1, 0, 1, 2}) {
        for (int y_pos : {-3, -1, 0, 1, 3}) {
            nocompute(filt.data(), 3, 2, x_pos, y_pos, out.data(), EDGES_FILTER);
            const bool hangs = std::abs(x_pos) > 1 || std::abs(y_pos) > 1;
            EXPECT_EQ(out, hangs ? Image(6, 0.0) : filt) << x_pos << ", " << y_pos;
        }
    }
}

TEST(EdgeHandlers, EreflectKeepsTheFilterEnergyAndMirrorsAtTheLastPixel) {
    const Image filt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 4 x 3
    const double energy = Dot(filt, filt);
    for (int mode : {EDGES_FILTER, EDGES_EXPAND}) {
        for (int x_pos = -3; x_pos <= 3; ++x_pos) {
            for (int y_pos = -2; y_pos <= 2; ++y_pos) {
                Image out(12);
                ereflect(filt.data(), 4, 3, x_pos, y_pos, out.data(), mode);
                EXPECT_NEAR(Dot(out, out), energy, 1e-9) << x_pos << ", " << y_pos;
            }
        }
    }
    // Touching the last pixel the taps come reversed, the edge tap weighted by sqrt(2), and the
    // whole rescaled to the filter's energy; touching the first pixel nothing is reversed.
    const Image row = {1, 2, 3};
    Image out(3);
    ereflect(row.data(), 3, 1, 1, 0, out.data(), EDGES_FILTER);
    const double s = std::sqrt(14.0 / 15.0);
    EXPECT_NEAR(out[0], 3 * s, 1e-12);
    EXPECT_NEAR(out[1], 2 * s, 1e-12);
    EXPECT_NEAR(out[2], std::sqrt(2.0) * s, 1e-12);
    ereflect(row.data(), 3, 1, -1, 0, out.data(), EDGES_FILTER);
    EXPECT_NEAR(out[0], std::sqrt(2.0) * s, 1e-12);
    EXPECT_NEAR(out[1], 2 * s, 1e-12);
    EXPECT_NEAR(out[2], 3 * s, 1e-12);
}

TEST(EdgeHandlers, PredictRenormalisesOnlyWhenFiltering) {
    const Image filt = {1, -2, 3, 4, 5};
    Image out(5);
    // One tap over the first pixel: the rest moves to the window's start.
    predict(filt.data(), 5, 1, -2, 0, out.data(), EDGES_EXPAND);
    EXPECT_EQ(out, (Image{-2, 3, 4, 5, 0}));
    predict(filt.data(), 5, 1, -2, 0, out.data(), EDGES_FILTER);
    const double scale = 15.0 / 14.0;
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(out[k], filt[k + 1] * scale, 1e-12);
    EXPECT_EQ(out[4], 0.0);
    // Nothing kept: zeros, not 0/0.
    predict(filt.data(), 5, 1, -7, 0, out.data(), EDGES_FILTER);
    EXPECT_EQ(out, Image(5, 0.0));
}

// Reduces image with the named handler on the grid (x0, dx, x1) x (y0, dy, y1).
struct GridSpec {
    int x0, dx, x1, y0, dy, y1;
    int Count() const {
        auto n = [](int a, int d, int b) { return b > a ? (b - a + d - 1) / d : 0; };
        return n(x0, dx, x1) * n(y0, dy, y1);
    }
};

Image Reduce(const Grid2& image, const Grid2& filt, const GridSpec& g, const std::string& edges) {
    Image out(static_cast<size_t>(g.Count()), -7.0);
    Image temp(filt.v.size());
    EXPECT_EQ(
        internal_reduce(image.v.data(), image.nx, image.ny, filt.v.data(), temp.data(), filt.nx,
                        filt.ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, out.data(), edges.c_str()),
        0);
    return out;
}

Image Expand(const Image& samples, int nx, int ny, const Grid2& filt, const GridSpec& g,
             const std::string& edges) {
    Image out(static_cast<size_t>(nx * ny), 0.0);
    Image temp(filt.v.size());
    EXPECT_EQ(internal_expand(samples.data(), filt.v.data(), temp.data(), filt.nx, filt.ny, g.x0,
                              g.dx, g.x1, g.y0, g.dy, g.y1, out.data(), nx, ny, edges.c_str()),
              0);
    return out;
}

const std::vector<GridSpec> kGrids = {
    {0, 2, 13, 0, 2, 11},    // every other pixel
    {1, 3, 13, 2, 1, 11},    // odd offsets, unequal steps
    {0, 1, 13, 0, 1, 11},    // full resolution: every edge position
    {-4, 3, 17, -6, 5, 15},  // a grid reaching beyond the image
};

TEST(Convolve, ReduceCorrelatesWithTheRuleExtendedImage) {
    const Grid2 image{13, 11, Random(13 * 11, 1)};
    for (const auto& [fx, fy] : std::vector<std::pair<int, int>>{{5, 4}, {3, 5}, {1, 3}}) {
        const Grid2 filt{fx, fy, Random(static_cast<size_t>(fx * fy), 2)};
        for (const std::string& rule : kLinearRules) {
            for (size_t gi = 0; gi < 3; ++gi) {  // grids inside the image
                const GridSpec& g = kGrids[gi];
                const Image out = Reduce(image, filt, g, rule);
                size_t n = 0;
                for (long y = g.y0; y < g.y1; y += g.dy) {
                    for (long x = g.x0; x < g.x1; x += g.dx) {
                        double expected = 0;
                        for (long j = 0; j < fy; ++j)
                            for (long i = 0; i < fx; ++i)
                                expected += filt.At(i, j) *
                                            Extended(rule, image, x - fx / 2 + i, y - fy / 2 + j);
                        ASSERT_NEAR(out[n++], expected, 1e-12)
                            << rule << " " << fx << "x" << fy << " at (" << x << ", " << y << ")";
                    }
                }
            }
        }
    }
}

TEST(Convolve, ConstantImagesKeepTheirValueUnlessTheRuleAssumesZero) {
    const Grid2 image{9, 8, Image(72, 3.0)};
    const Grid2 filt{5, 3, {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1}};
    Grid2 unit = filt;
    for (double& v : unit.v) v /= 36.0;
    for (const std::string rule : {"repeat", "reflect1", "reflect2", "extend"}) {
        for (double v : Reduce(image, unit, {0, 1, 9, 0, 1, 8}, rule))
            ASSERT_NEAR(v, 3.0, 1e-12) << rule;
    }
    const Image zero = Reduce(image, unit, {0, 1, 9, 0, 1, 8}, "zero");
    for (long y = 0; y < 8; ++y) {
        for (long x = 0; x < 9; ++x) {
            const bool border = x < 2 || x > 6 || y < 1 || y > 6;
            const double v = zero[static_cast<size_t>(y * 9 + x)];
            if (border) {
                EXPECT_LT(v, 3.0 - 1e-9) << x << ", " << y;
            } else {
                EXPECT_NEAR(v, 3.0, 1e-12) << x << ", " << y;
            }
        }
    }
}

TEST(Convolve, ExtendContinuesLinearRampsAtTheBorders) {
    Grid2 ramp{10, 7, Image(70)};
    auto value = [](double x, double y) { return 0.7 * x - 1.3 * y + 2.0; };
    for (long y = 0; y < 7; ++y)
        for (long x = 0; x < 10; ++x) ramp.v[static_cast<size_t>(y * 10 + x)] = value(x, y);
    const Grid2 filt{4, 5, Random(20, 3)};
    const GridSpec g{0, 1, 10, 0, 1, 7};
    const Image out = Reduce(ramp, filt, g, "extend");
    size_t n = 0;
    for (long y = 0; y < 7; ++y) {
        for (long x = 0; x < 10; ++x) {
            double expected = 0;
            for (long j = 0; j < 5; ++j)
                for (long i = 0; i < 4; ++i)
                    expected += filt.At(i, j) * value(x - 2 + i, y - 2 + j);
            EXPECT_NEAR(out[n++], expected, 1e-12) << x << ", " << y;
        }
    }
}

// <reduce(x), y> = <x, expand(y)> for every handler of the table (each folds alike in both
// modes), also on a grid that reaches beyond the image.
TEST(Convolve, ExpandIsTheTransposeOfReduce) {
    const int nx = 13, ny = 11;
    const Image x = Random(nx * ny, 4);
    for (const auto& [fx, fy] : std::vector<std::pair<int, int>>{{5, 4}, {3, 3}, {1, 2}}) {
        const Grid2 filt{fx, fy, Random(static_cast<size_t>(fx * fy), 5)};
        for (const std::string& rule : kTableNames) {
            for (const GridSpec& g : kGrids) {
                const Image y = Random(static_cast<size_t>(g.Count()), 6);
                const double lhs = Dot(Reduce({nx, ny, x}, filt, g, rule), y);
                const double rhs = Dot(x, Expand(y, nx, ny, filt, g, rule));
                EXPECT_NEAR(lhs, rhs, 1e-11 * (1 + std::fabs(lhs)))
                    << rule << " " << fx << "x" << fy << " grid from " << g.x0;
            }
        }
    }
}

TEST(Convolve, RefusalsComputeNothing) {
    const Grid2 image{6, 5, Random(30, 8)};
    const Grid2 filt{3, 3, Random(9, 9)};
    Image temp(9);
    Image out(30, -7.0);
    struct Case {
        std::string edges;
        int x_idim, y_idim, x_step;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {"Zero", 6, 5, 1,
         "Error: 'Zero' is not the name of a valid edge-handler!\n  Options are: dont-compute, "
         "zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect\n"},
        {"zero", 2, 5, 1, "Error: the filter is larger than the image, or a step is below 1!\n"},
        {"zero", 6, 5, 0, "Error: the filter is larger than the image, or a step is below 1!\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(internal_reduce(image.v.data(), c.x_idim, c.y_idim, filt.v.data(), temp.data(), 3,
                                  3, 0, c.x_step, 6, 0, 1, 5, out.data(), c.edges.c_str()),
                  -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        testing::internal::CaptureStdout();
        EXPECT_EQ(internal_expand(image.v.data(), filt.v.data(), temp.data(), 3, 3, 0, c.x_step, 6,
                                  0, 1, 5, out.data(), c.x_idim, c.y_idim, c.edges.c_str()),
                  -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(out, Image(30, -7.0));
    }
}

TEST(Wrap, ReduceReadsThePeriodicImageAndExpandIsItsTranspose) {
    const int nx = 7, ny = 5;
    const Grid2 image{nx, ny, Random(nx * ny, 10)};
    auto periodic = [&](long x, long y) {
        return image.At(((x % nx) + nx) % nx, ((y % ny) + ny) % ny);
    };
    // The 9 x 6 filter covers the image more than once.
    for (const auto& [fx, fy] : std::vector<std::pair<int, int>>{{3, 4}, {9, 6}, {1, 1}}) {
        const Grid2 filt{fx, fy, Random(static_cast<size_t>(fx * fy), 11)};
        for (const GridSpec& g : std::vector<GridSpec>{{0, 2, 7, 0, 1, 5}, {-3, 3, 12, -2, 2, 9}}) {
            Image out(static_cast<size_t>(g.Count()));
            ASSERT_EQ(internal_wrap_reduce(image.v.data(), nx, ny, filt.v.data(), fx, fy, g.x0,
                                           g.dx, g.x1, g.y0, g.dy, g.y1, out.data()),
                      0);
            size_t n = 0;
            for (long y = g.y0; y < g.y1; y += g.dy) {
                for (long x = g.x0; x < g.x1; x += g.dx) {
                    double expected = 0;
                    for (long j = 0; j < fy; ++j)
                        for (long i = 0; i < fx; ++i)
                            expected += filt.At(i, j) * periodic(x - fx / 2 + i, y - fy / 2 + j);
                    ASSERT_NEAR(out[n++], expected, 1e-12) << fx << "x" << fy;
                }
            }
            const Image samples = Random(out.size(), 12);
            Image spread(static_cast<size_t>(nx * ny), 0.0);
            ASSERT_EQ(internal_wrap_expand(samples.data(), filt.v.data(), fx, fy, g.x0, g.dx, g.x1,
                                           g.y0, g.dy, g.y1, spread.data(), nx, ny),
                      0);
            EXPECT_NEAR(Dot(out, samples), Dot(image.v, spread), 1e-11) << fx << "x" << fy;
        }
    }
}

}  // namespace
