// The topology counts against independent libraries (scipy and scikit-image, through
// bench/peers/topology_counts.py), and the handle locators against the phantom's own tunnels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "segment/region_volume.h"
#include "segment/topology.h"
#include "tests/support/temp_dir.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using namespace PackedVoxel;

// Edge length of every phantom in this file. It also sets the tunnel geometry below: with 64, the
// radius is max(2.5, 2.24) = 2.5 and neighbouring tunnels lie 0.12 * 64 = 7.68 voxels apart.
constexpr int kSize = 64;

RegionVolume WhiteOf(const Phantom& p) {
    // If extraction fails, the expectation records the failure and an empty RegionVolume is
    // returned, so the caller still gets a value.
    auto r = ExtractVoiWhite(p.labels, p.dims, VoiBox::Whole(p.dims), true);
    EXPECT_TRUE(r.has_value());
    return r ? *r : RegionVolume{};
}

Phantom MakeCase(int handles, bool cavity, bool satellite) {
    PhantomOptions o;
    o.size = kSize;
    o.handles = handles;
    o.cavity = cavity;
    o.satellite = satellite;
    return MakePhantom(o);
}

// The peer's counts of the work volume: {volumes, cavities, Euler characteristic}.
std::optional<std::array<long, 3>> PeerCounts(const RegionVolume& r) {
    testing::TempDir dir;
    const std::string raw = dir / "work.raw";
    // The work volume goes to the script as raw bytes; its dimensions travel on the command line
    // in x, y, z order.
    testing::WriteWholeFile(raw, std::string(r.bytes.begin(), r.bytes.end()));
    // SULCAN_SOURCE_DIR is joined to the neighbouring string literals at compile time; only the
    // file name and the sizes are appended at run time.
    const std::string command = "/usr/bin/python3 " SULCAN_SOURCE_DIR
                                "/bench/peers/topology_counts.py " +
                                raw + " " + std::to_string(r.nx()) + " " +
                                std::to_string(r.ny()) + " " + std::to_string(r.nz());
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    // Only the first output line is read, up to 511 characters.
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    // A nonzero exit status or an empty output gives nullopt, which the test then reports as the
    // script not running.
    if (pclose(pipe) != 0 || !read) return std::nullopt;
    std::array<long, 3> c{};
    // The pattern fixes the key order of the script's output; a missing or reordered key leaves
    // fewer than 3 fields filled and gives nullopt.
    if (std::sscanf(line, "{\"volumes\": %ld, \"cavities\": %ld, \"euler\": %ld", &c[0], &c[1],
                    &c[2]) != 3)
        return std::nullopt;
    return c;
}

TEST(TopologyPeers, CountsEqualTheLibrariesOnPhantoms) {
    struct Case {
        int handles;
        bool cavity, satellite;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, false}, Case{3, false, false},
                          Case{0, true, false}, Case{0, false, true}, Case{3, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.handles << " handles, cavity " << c.cavity
                                          << ", satellite " << c.satellite);
        RegionVolume r = WhiteOf(MakeCase(c.handles, c.cavity, c.satellite));
        const auto peer = PeerCounts(r);
        ASSERT_TRUE(peer.has_value()) << "the peer script did not run";
        // A copy of the bytes, so the test can check that none of the three counts writes to the
        // volume.
        const std::vector<uint8_t> before = r.bytes;
        const int volumes = CountVolumes(r.bytes.data(), r.dims, nullptr);
        const int cavities = CountCavities(r.bytes.data(), r.dims);
        // EulerNumber8 is compared against eight times the peer's Euler characteristic.
        const int64_t euler8 = EulerNumber8(r.bytes.data(), r.dims);
        EXPECT_EQ(r.bytes, before);
        EXPECT_EQ(volumes, (*peer)[0]);
        EXPECT_EQ(cavities, (*peer)[1]);
        EXPECT_EQ(euler8, 8 * (*peer)[2]);
        // Handles follow from the counts. With 3 handles and no cavity or satellite: 1 volume, 0
        // cavities, Euler characteristic 1 + 0 - 3 = -2 (euler8 = -16), so 1 + 0 - (-16 / 8) = 3.
        EXPECT_EQ(volumes + cavities - euler8 / 8, c.handles);
    }
}

TEST(TopologyPeers, BothMethodsFindEachTunnelOfThePhantomOnce) {
    using Locate = std::optional<std::vector<uint32_t>> (*)(uint8_t*, uint32_t, WorkerTask*);
    struct Method {
        const char* name;
        Locate locate;
        double reach;  // how far from the tunnel's wall a position may lie
    };
    // For kSize 64 the radius is 2.5 and the centre is 31.5.
    const double radius = std::max(2.5, 0.035 * kSize), centre = (kSize - 1) / 2.0;
    for (int handles : {0, 1, 3}) {
        for (const Method& m : {Method{"remove", LocateByRemoving, 3.0},
                                Method{"add", LocateByAdding, 0.0}}) {
            SCOPED_TRACE(::testing::Message() << m.name << ", " << handles << " handles");
            RegionVolume r = WhiteOf(MakeCase(handles, false, false));
            auto found = m.locate(r.bytes.data(), r.dims, nullptr);
            ASSERT_TRUE(found.has_value());
            // Exactly one position per tunnel is required, so an extra or a missing position fails
            // before the per-tunnel check.
            ASSERT_EQ(int(found->size()), handles);
            std::vector<int> hits(size_t(handles), 0);
            for (uint32_t p : *found) {
                // work voxel (1, 1, 1) is the volume's corner voxel
                const double x = X(p) + X(r.origin) - 1, y = Y(p) + Y(r.origin) - 1;
                for (int i = 0; i < handles; ++i) {
                    // Tunnel centres are spread symmetrically around the middle. For 3 handles: tx
                    // = 31.5 - 7.68, 31.5, 31.5 + 7.68, all at y = 31.5. Only x and y are tested,
                    // never z.
                    const double tx = centre + (i - (handles - 1) / 2.0) * 0.12 * kSize;
                    if (std::hypot(x - tx, y - centre) <= radius + m.reach) ++hits[size_t(i)];
                }
            }
            // Each tunnel must be hit once. This catches a missed tunnel and two positions inside
            // the same tunnel.
            for (int i = 0; i < handles; ++i) EXPECT_EQ(hits[size_t(i)], 1) << "tunnel " << i;
        }
    }
}

}  // namespace
}  // namespace sulcan
