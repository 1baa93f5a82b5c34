// Scans in and results out: the axis convention, the import of every orientation, data type
// and file form, hostile headers, and exports that land on the source grid.
#include <gtest/gtest.h>
#include <nifti2_io.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>

#include "scan/nifti_scan.h"
#include "scan/scan_export.h"
#include "scan/scan_import.h"
#include "volume/anatomical_axes.h"
#include "volume/scan_sidecar.h"

namespace sulcan {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder named from the process id and the test name, so parallel runs do
// not collide.
class ScanFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sulcan-scan-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run that crashed before TearDown.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// A small volume whose every voxel differs from its neighbours, so a wrong axis shows.
std::vector<uint8_t> DistinctBytes(const VolumeDims& d) {
    // Seeded with a fixed value, so every run gets the same bytes, each in the range 1 to 255 and
    // never 0.
    std::vector<uint8_t> v(d.voxels());
    std::mt19937 random(7);
    for (auto& b : v) b = uint8_t(1 + random() % 255);
    return v;
}

std::vector<std::string> AllOrientationCodes() {
    // There are 6 axis permutations times 8 sign choices, giving 48 codes; bit c of signs picks
    // "LPI" over "RAS" for axis c. With perm {0,1,2} and signs 1 the code is "LAS".
    std::vector<std::string> codes;
    std::array<int, 3> perm = {0, 1, 2};
    do {
        for (int signs = 0; signs < 8; ++signs) {
            std::string code;
            for (int c = 0; c < 3; ++c) code += (signs >> c & 1 ? "LPI" : "RAS")[perm[c]];
            codes.push_back(code);
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return codes;
}

// Writes values with nifti_clib directly: our own writer is not the one under test here.
struct RawScan {
    // The default is 4x3x2 voxels with a single volume.
    std::array<int64_t, 4> dims = {4, 3, 2, 1};
    int datatype = NIFTI_TYPE_UINT8;
    std::vector<double> values;  // stored values, x fastest, all volumes
    // A slope of 0 means the stored values are used unscaled, as in the NIfTI convention.
    double slope = 0, inter = 0;
    int sformCode = 0, qformCode = 0;
    Affine sform;
    std::array<double, 3> pixdim = {1, 1, 1};
};

void WriteRaw(const std::string& path, const RawScan& s) {
    // dim[0] is 4 only when there is more than one volume; the dimensions past t are set to 1.
    int64_t dim[8] = {s.dims[3] > 1 ? 4 : 3, s.dims[0], s.dims[1], s.dims[2], s.dims[3], 1, 1, 1};
    nifti_image* nim = nifti_make_new_nim(dim, s.datatype, 1);
    // An ASSERT inside a void helper returns from WriteRaw alone; the calling test carries on.
    ASSERT_NE(nim, nullptr);
    for (size_t i = 0; i < s.values.size(); ++i) {
        const double v = s.values[i];
        switch (s.datatype) {
            case NIFTI_TYPE_UINT8: static_cast<uint8_t*>(nim->data)[i] = uint8_t(v); break;
            case NIFTI_TYPE_INT8: static_cast<int8_t*>(nim->data)[i] = int8_t(v); break;
            case NIFTI_TYPE_INT16: static_cast<int16_t*>(nim->data)[i] = int16_t(v); break;
            case NIFTI_TYPE_UINT16: static_cast<uint16_t*>(nim->data)[i] = uint16_t(v); break;
            case NIFTI_TYPE_INT32: static_cast<int32_t*>(nim->data)[i] = int32_t(v); break;
            case NIFTI_TYPE_UINT32: static_cast<uint32_t*>(nim->data)[i] = uint32_t(v); break;
            case NIFTI_TYPE_FLOAT32: static_cast<float*>(nim->data)[i] = float(v); break;
            case NIFTI_TYPE_FLOAT64: static_cast<double*>(nim->data)[i] = v; break;
            default: break;  // refused types: the bytes do not matter
        }
    }
    nim->scl_slope = s.slope;
    nim->scl_inter = s.inter;
    for (int i = 0; i < 3; ++i) nim->pixdim[i + 1] = s.pixdim[i];
    // Both pixdim and dx, dy and dz are set, so the two copies agree.
    nim->dx = s.pixdim[0], nim->dy = s.pixdim[1], nim->dz = s.pixdim[2];
    nim->sform_code = s.sformCode;
    // The sform is always copied, but it counts only when sformCode is nonzero.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) nim->sto_xyz.m[r][c] = s.sform.m[r][c];
    nim->qform_code = s.qformCode;
    // The qform is derived from the same matrix as a quaternion with qfac, so it can also carry a
    // negative determinant, as the RPI case below needs.
    if (s.qformCode) {
        nifti_dmat44 m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.m[r][c] = s.sform.m[r][c];
        nifti_dmat44_to_quatern(m, &nim->quatern_b, &nim->quatern_c, &nim->quatern_d,
                                &nim->qoffset_x, &nim->qoffset_y, &nim->qoffset_z, nullptr,
                                nullptr, nullptr, &nim->qfac);
    }
    // A ".hdr" name makes a header and image pair; any other name makes a single file.
    const bool pair = path.ends_with(".hdr") || path.ends_with(".hdr.gz");
    nim->nifti_type = pair ? NIFTI_FTYPE_NIFTI1_2 : NIFTI_FTYPE_NIFTI1_1;
    ASSERT_EQ(nifti_set_filenames(nim, path.c_str(), 0, 1), 0);
    nifti_image_write(nim);
    nifti_image_free(nim);
}

// Only the three scale entries are set over a default Affine; Affine{} reads as RAS in these
// tests.
Affine Diagonal(double x, double y, double z) {
    Affine a;
    a.m[0][0] = x, a.m[1][1] = y, a.m[2][2] = z;
    return a;
}

// A rotation about z by the given number of degrees; RotationZ(90) turns the x axis onto y.
Affine RotationZ(double degrees) {
    const double t = degrees * M_PI / 180;
    Affine a;
    a.m[0][0] = std::cos(t), a.m[0][1] = -std::sin(t);
    a.m[1][0] = std::sin(t), a.m[1][1] = std::cos(t);
    return a;
}

// ---------------------------------------------------------------- the convention

TEST(AnatomicalAxes, TheAnatomyRunsPosteriorInferiorLeft) {
    // An anatomy-aligned scan maps onto itself; a RAS scan swaps and flips every axis.
    const Affine pil = [] {
        Affine a;
        // World y is the negative of i, world z the negative of j and world x the negative of k,
        // so i runs posterior, j inferior and k left, giving "PIL".
        a.m[0][0] = 0, a.m[1][0] = -1, a.m[1][1] = 0, a.m[2][1] = -1, a.m[2][2] = 0, a.m[0][2] = -1;
        return a;
    }();
    EXPECT_EQ(OrientationCode(pil), "PIL");
    EXPECT_EQ(MappingFromVoxelToWorld(pil), (AxisMapping{{0, 1, 2}, {false, false, false}}));
    EXPECT_EQ(OrientationCode(Affine{}), "RAS");
    // x (posterior) from j (anterior) reversed, y (inferior) from k reversed, z (left) from i
    // (right) reversed.
    EXPECT_EQ(MappingFromVoxelToWorld(Affine{}), (AxisMapping{{1, 2, 0}, {true, true, true}}));
    // Negating x and y turns R into L and A into P.
    EXPECT_EQ(OrientationCode(Diagonal(-1, -1, 1)), "LPS");
}

TEST(AnatomicalAxes, EdgeLettersFollowTheConvention) {
    const struct {
        int orientation;
        const char* letters;  // left, right, top, bottom
    } cases[] = {{0, "APSI"}, {1, "RLAP"}, {2, "RLSI"}};
    for (const auto& c : cases) {
        const EdgeLetters e = EdgeLettersOf(c.orientation);
        EXPECT_EQ(std::string({e.left, e.right, e.top, e.bottom}), c.letters) << c.orientation;
    }
}

TEST(AnatomicalAxes, SlightlyObliqueScansMapAsTheirNearestAxes) {
    // A 4 degree tilt with anisotropic voxels still maps like a straight RAS scan.
    const Affine oblique = RotationZ(4) * Diagonal(0.9, 0.9, 1.2);
    EXPECT_EQ(MappingFromVoxelToWorld(oblique), MappingFromVoxelToWorld(Affine{}));
    EXPECT_EQ(OrientationCode(oblique), "RAS");
    // The obliquity is reported as the exact tilt, and the z axis length keeps its 1.2 mm.
    EXPECT_NEAR(ObliquityDegrees(oblique), 4.0, 1e-9);
    EXPECT_NEAR(AxisLengths(oblique)[2], 1.2, 1e-12);
    // Past 45 degrees the axes trade places.
    EXPECT_EQ(OrientationCode(RotationZ(60)), "ALS");
}

TEST(AnatomicalAxes, VoxelMappingIsAPermutationWithFlips) {
    const std::array<int64_t, 3> src = {5, 6, 7};
    // For each of the 48 codes, SourceVoxel and AnatomyVoxel must invert each other, and the
    // AnatomyToSource matrix must give the same source voxel as SourceVoxel.
    for (const std::string& code : AllOrientationCodes()) {
        ScanGeometry g;
        ASSERT_TRUE(GeometryForOrientation(code, {5, 6, 7}, {1, 1, 1}, g)) << code;
        const AxisMapping& m = g.mapping;
        ASSERT_TRUE(m.valid());
        const Affine p = m.AnatomyToSource(g.source.dims);
        for (const std::array<int64_t, 3>& a : {std::array<int64_t, 3>{0, 0, 0}, {4, 5, 6}, {1, 2, 3}}) {
            const auto s = m.SourceVoxel(a, g.source.dims);
            EXPECT_EQ(m.AnatomyVoxel(s, g.source.dims), a) << code;
            const auto ps = p.Apply(double(a[0]), double(a[1]), double(a[2]));
            for (int i = 0; i < 3; ++i) EXPECT_EQ(ps[i], double(s[i])) << code;
        }
        (void)src;
    }
}

// ---------------------------------------------------------------- import

TEST_F(ScanFiles, EveryOrientationImportsToTheSameAnatomyAndExportsBack) {
    const VolumeDims dims{7, 9, 11};
    const std::vector<uint8_t> anatomy = DistinctBytes(dims);
    const std::vector<std::string> codes = AllOrientationCodes();
    ASSERT_EQ(codes.size(), 48u);
    // Each of the 48 codes is written from the same anatomy, read back, and checked against it.
    for (size_t n = 0; n < codes.size(); ++n) {
        const std::string& code = codes[n];
        ScanGeometry oriented;
        ASSERT_TRUE(GeometryForOrientation(code, dims, {1.0, 1.5, 2.0}, oriented));
        // Odd and even indices alternate between .nii.gz and .nii, so both file forms are covered.
        const std::string scan = Path(code + (n % 2 ? ".nii.gz" : ".nii"));
        ASSERT_TRUE(ExportToNifti(scan, anatomy, dims, {&oriented, {}, "", false})) << code;

        NiftiScan header;
        ASSERT_TRUE(ReadNiftiHeader(scan, header));
        // The written header keeps the requested orientation.
        EXPECT_EQ(OrientationCode(header.voxelToWorld), code);

        ImportedScan imported;
        // With a fixed window of 0 to 255, the imported bytes can be compared exactly with the
        // anatomy that was written.
        ASSERT_TRUE(ImportNiftiFile(scan, {0, std::array<double, 2>{0, 255}, 0}, imported)) << code;
        EXPECT_EQ(imported.anatomy.dims, dims) << code;
        EXPECT_EQ(imported.anatomy.data, anatomy) << code;
        const auto mm = imported.geometry.voxelSize();
        EXPECT_NEAR(mm[0], 1.0, 1e-6) << code;
        EXPECT_NEAR(mm[2], 2.0, 1e-6) << code;

        // Labels made on the anatomy land on the source voxel they were made on.
        std::vector<uint8_t> labels(anatomy.size());
        // The labels take the values 0 to 3, derived from each voxel's own byte.
        for (size_t i = 0; i < labels.size(); ++i) labels[i] = uint8_t(anatomy[i] % 4);
        const std::string out = Path(code + "-labels.nii");
        ASSERT_TRUE(ExportToNifti(out, labels, dims, {&imported.geometry, {}, "", true}));
        NiftiScan source, exported;
        ASSERT_TRUE(ReadNiftiScan(scan, 0, source));
        ASSERT_TRUE(ReadNiftiScan(out, 0, exported));
        ASSERT_EQ(exported.dims, source.dims) << code;
        EXPECT_EQ(OrientationCode(exported.voxelToWorld), code);
        // Each source voxel must hold its own value modulo 4, which holds only when every label
        // went back to the voxel it came from.
        for (size_t i = 0; i < source.values.size(); ++i)
            ASSERT_EQ(exported.values[i], float(int(source.values[i]) % 4)) << code << " voxel " << i;
    }
}

TEST_F(ScanFiles, DataTypesAreScaledAndNonFiniteValuesBecomeZero) {
    // Each expected value is stored * slope + inter, for example 200 * 2 + 1 = 401; a slope of 0
    // leaves the values as stored.
    const struct {
        int datatype;
        std::vector<double> stored;
        double slope, inter;
        std::vector<float> expected;
    } cases[] = {
        {NIFTI_TYPE_UINT8, {0, 1, 200, 255}, 2, 1, {1, 3, 401, 511}},
        {NIFTI_TYPE_INT8, {-128, -1, 0, 127}, 0, 0, {-128, -1, 0, 127}},
        {NIFTI_TYPE_INT16, {-32768, -5, 7, 32767}, 0.5, 0, {-16384, -2.5, 3.5, 16383.5}},
        {NIFTI_TYPE_UINT16, {0, 1, 1000, 65535}, 1, -1000, {-1000, -999, 0, 64535}},
        {NIFTI_TYPE_INT32, {-100000, 0, 5, 100000}, 0, 0, {-100000, 0, 5, 100000}},
        {NIFTI_TYPE_UINT32, {0, 3, 4000000, 7}, 0, 0, {0, 3, 4000000, 7}},
        {NIFTI_TYPE_FLOAT32, {NAN, INFINITY, -INFINITY, 2.5}, 1, 0, {0, 0, 0, 2.5}},
        {NIFTI_TYPE_FLOAT64, {1e300, -3.25, 0, NAN}, 10, 0, {0, -32.5, 0, 0}},  // 1e301: not a float
    };
    for (const auto& c : cases) {
        RawScan raw;
        raw.dims = {4, 1, 1, 1};
        raw.datatype = c.datatype;
        raw.values = c.stored;
        raw.slope = c.slope, raw.inter = c.inter;
        // The same file is overwritten for every case.
        const std::string path = Path("t.nii");
        WriteRaw(path, raw);
        NiftiScan scan;
        ASSERT_TRUE(ReadNiftiScan(path, 0, scan)) << nifti_datatype_to_string(c.datatype);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(scan.values[size_t(i)], std::isfinite(float(c.expected[size_t(i)])) ? c.expected[size_t(i)] : 0)
                << nifti_datatype_to_string(c.datatype) << " " << i;
    }
}

TEST_F(ScanFiles, RefusedTypesAndShapesNameTheReason) {
    const struct {
        int datatype;
        std::array<int64_t, 4> dims;
        int volume;
        NiftiReadStatus status;
        const char* inMessage;
    } cases[] = {
        {NIFTI_TYPE_RGB24, {2, 2, 2, 1}, 0, NiftiReadStatus::UnsupportedType, "RGB24"},
        {NIFTI_TYPE_COMPLEX64, {2, 2, 2, 1}, 0, NiftiReadStatus::UnsupportedType, "COMPLEX64"},
        {NIFTI_TYPE_UINT8, {2, 2, 2, 3}, 3, NiftiReadStatus::VolumeOutOfRange, "3 volume(s)"},
    };
    for (const auto& c : cases) {
        RawScan raw;
        raw.dims = c.dims;
        raw.datatype = c.datatype;
        const std::string path = Path("r.nii");
        WriteRaw(path, raw);
        NiftiScan scan;
        // Set beforehand, so a refused read can be seen to leave the scan untouched.
        scan.dims = {9, 9, 9};
        const NiftiReadResult r = ReadNiftiScan(path, c.volume, scan);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(NiftiReadMessage(r, path).find(c.inMessage), std::string::npos)
            << NiftiReadMessage(r, path);
        EXPECT_EQ(scan.dims, (std::array<int64_t, 3>{9, 9, 9}));  // left as it was
    }
}

TEST_F(ScanFiles, FourDScansGiveTheVolumeAskedForAndSayIt) {
    RawScan raw;
    raw.dims = {2, 2, 1, 3};
    // Volumes are consecutive runs of 4 voxels, so volume 2 holds 100 to 130.
    raw.values = {1, 2, 3, 4, 10, 20, 30, 40, 100, 110, 120, 130};
    WriteRaw(Path("fmri.nii.gz"), raw);
    NiftiScan scan;
    ASSERT_TRUE(ReadNiftiScan(Path("fmri.nii.gz"), 2, scan));
    EXPECT_EQ(scan.values, (std::vector<float>{100, 110, 120, 130}));
    EXPECT_EQ(scan.volumes, 3);
    ASSERT_FALSE(scan.notes.empty());
    EXPECT_NE(scan.notes.back().find("volume 2 is used"), std::string::npos);
}

// The sform is used when its code is set, otherwise the qform, otherwise the voxel sizes alone,
// which read as RAS.
TEST_F(ScanFiles, TransformsAreChosenSformQformThenVoxelSizes) {
    RawScan raw;
    raw.dims = {3, 4, 5, 1};
    raw.values.assign(60, 9);
    raw.pixdim = {0.5, 0.5, 3};
    const struct {
        const char* name;
        int sformCode, qformCode;
        Affine sform;
        const char* from;
        const char* code;
    } cases[] = {
        {"sform.nii", 1, 0, Diagonal(-0.5, 0.5, 3), "sform", "LAS"},
        {"qform.hdr", 0, 1, Diagonal(0.5, -0.5, -3), "qform", "RPI"},
        {"none.hdr.gz", 0, 0, Affine{}, "none", "RAS"},
        // A singular sform is passed over for the qform.
        {"singular.nii", 2, 1, Diagonal(0.5, 0, 3), "qform", "RAS"},
    };
    for (const auto& c : cases) {
        raw.sformCode = c.sformCode, raw.qformCode = c.qformCode, raw.sform = c.sform;
        // The file is first written with a good matrix, so the qform is derived from it; then the
        // sform alone is made singular by zeroing one diagonal entry, and the file is written
        // again.
        if (std::string(c.name) == "singular.nii") {
            // the qform from a good matrix, the sform singular
            raw.sform = Diagonal(0.5, 0.5, 3);
            WriteRaw(Path(c.name), raw);
            nifti_image* nim = nifti_image_read(Path(c.name).c_str(), 1);
            nim->sto_xyz.m[1][1] = 0;
            nifti_image_write(nim);
            nifti_image_free(nim);
        } else {
            WriteRaw(Path(c.name), raw);
        }
        NiftiScan scan;
        ASSERT_TRUE(ReadNiftiScan(Path(c.name), 0, scan)) << c.name;
        EXPECT_EQ(scan.orientationFrom, c.from) << c.name;
        EXPECT_EQ(OrientationCode(scan.voxelToWorld), c.code) << c.name;
        // Every choice must give a z axis length of 3, including "none", which takes it from
        // pixdim.
        EXPECT_NEAR(AxisLengths(scan.voxelToWorld)[2], 3.0, 1e-6) << c.name;
    }
}

TEST_F(ScanFiles, HostileHeadersGiveAStatusNotACrash) {
    RawScan raw;
    raw.dims = {4, 4, 4, 1};
    raw.values.assign(64, 5);
    WriteRaw(Path("good.nii"), raw);
    std::vector<char> good;
    {
        std::ifstream in(Path("good.nii"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Returns a copy of the good file with n bytes overwritten at offset.
    auto patched = [&](size_t offset, const void* bytes, size_t n) {
        std::vector<char> b = good;
        std::memcpy(b.data() + offset, bytes, n);
        return b;
    };
    const int16_t zero = 0, negative = -3, big = 32767;
    const float nan = NAN, past = 1e6f;
    // 32767 cubed is far beyond 2^31 voxels.
    const int16_t hugeDims[4] = {3, 32767, 32767, 32767};
    const struct {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut short", std::vector<char>(good.begin(), good.begin() + 200)},
        {"voxels cut short", std::vector<char>(good.begin(), good.end() - 10)},
        {"dimension 0", patched(42, &zero, 2)},
        {"negative dimension", patched(44, &negative, 2)},
        {"2^31 voxels and more", patched(40, hugeDims, 8)},
        {"huge x", patched(42, &big, 2)},
        {"vox_offset past the end", patched(108, &past, 4)},
        {"NaN pixdim", patched(80, &nan, 4)},
    };
    for (const auto& c : cases) {
        const std::string path = Path("hostile.nii");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(c.bytes.data(), std::streamsize(c.bytes.size()));
        }
        NiftiScan scan;
        const NiftiReadResult r = ReadNiftiScan(path, 0, scan);
        if (std::string(c.what) == "NaN pixdim") {
            // the voxel sizes count only without a transform: the file has none
            EXPECT_EQ(r.status, NiftiReadStatus::BadGeometry) << c.what;
        } else {
            EXPECT_FALSE(r) << c.what;
        }
        // A refused read must always come with a message.
        EXPECT_FALSE(NiftiReadMessage(r, path).empty() && !r) << c.what;
        EXPECT_TRUE(scan.values.empty()) << c.what;
        ImportedScan imported;
        // Import refuses every one of these files as well.
        EXPECT_FALSE(ImportNiftiFile(path, {}, imported)) << c.what;
    }
}

TEST_F(ScanFiles, AnisotropicObliqueScansKeepTheirMatrixOrResampleOnTheAxes) {
    RawScan raw;
    raw.dims = {10, 8, 6, 1};
    raw.datatype = NIFTI_TYPE_INT16;
    // Values 0 to 479 make every voxel of the 10x8x6 scan distinct.
    for (int64_t i = 0; i < 480; ++i) raw.values.push_back(double(i));
    raw.sformCode = 1;
    raw.sform = RotationZ(3) * Diagonal(1, 1, 2);
    raw.sform.m[0][3] = -4, raw.sform.m[1][3] = 7;
    WriteRaw(Path("oblique.nii.gz"), raw);

    ImportedScan kept;
    ASSERT_TRUE(ImportNiftiFile(Path("oblique.nii.gz"), {}, kept));
    // With the RAS mapping, anatomy x comes from j (8), y from k (6) and z from i (10).
    EXPECT_EQ(kept.anatomy.dims, (VolumeDims{8, 6, 10}));
    // The exact matrix is kept: anatomy voxel -> source voxel -> world.
    const Affine expected = raw.sform * kept.geometry.mapping.AnatomyToSource({10, 8, 6});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(kept.geometry.anatomyToWorld.m[r][c], expected.m[r][c], 1e-6);
    bool saysOblique = false;
    for (const auto& line : kept.log) saysOblique |= line.find("oblique by 3.0 degrees") != std::string::npos;
    EXPECT_TRUE(saysOblique);

    ImportedScan resampled;
    ASSERT_TRUE(ImportNiftiFile(Path("oblique.nii.gz"), {1.0, {}, 0}, resampled));
    EXPECT_EQ(resampled.geometry.resampledMm, 1.0);
    EXPECT_EQ(OrientationCode(resampled.geometry.anatomyToWorld), "PIL");
    EXPECT_EQ(ObliquityDegrees(resampled.geometry.anatomyToWorld), 0);
    // Six slices 2 mm apart span 5 gaps of 2 mm, which is 10 mm, so sampling every 1 mm gives 11.
    EXPECT_EQ(resampled.anatomy.dims.y, 11);  // 10 mm of slices, 1 mm apart
    // Back on the source grid every voxel finds an anatomy voxel.
    const std::vector<uint8_t> ones(resampled.anatomy.data.size(), 1);
    const auto back = ToSourceGrid(ones, resampled.anatomy.dims, resampled.geometry);
    // All 480 source voxels are hit, so resampling left no gaps.
    EXPECT_EQ(std::count(back.begin(), back.end(), 1), 480);
}

TEST_F(ScanFiles, TooLargeAScanAsksForResampling) {
    RawScan raw;
    // 1100 voxels along x is refused by the default import; asking for 2 mm resampling is
    // accepted.
    raw.dims = {1100, 2, 2, 1};
    raw.values.assign(4400, 1);
    WriteRaw(Path("long.nii"), raw);
    ImportedScan imported;
    const ImportResult r = ImportNiftiFile(Path("long.nii"), {}, imported);
    EXPECT_EQ(r.status, ImportStatus::TooLarge);
    EXPECT_NE(ImportMessage(r, "long.nii").find("--resample"), std::string::npos);
    EXPECT_TRUE(ImportNiftiFile(Path("long.nii"), {2.0, {}, 0}, imported));
}

TEST(IntensityWindow, RobustAndMonotone) {
    // The values are 2001 in all: 1000 zeros, the ramp from 0 to 999, and one outlier.
    std::vector<float> values(1000, 0.0f);
    for (int i = 0; i < 1000; ++i) values.push_back(float(i));
    values.push_back(1e9f);  // one hot voxel does not set the window
    const auto w = RobustWindow(values);
    EXPECT_NEAR(w[0], 5, 1);
    EXPECT_NEAR(w[1], 995, 1);
    uint8_t previous = 0;
    // Windowed bytes must never decrease as the value rises, below the window, inside it and above
    // it.
    for (float v = -100; v < 1200; v += 0.5f) {
        const uint8_t b = WindowedByte(v, w[0], w[1]);
        EXPECT_GE(b, previous);
        previous = b;
    }
    EXPECT_EQ(WindowedByte(NAN, 0, 1), 0);
    // Constant data gets a window of width 1 that starts at the value.
    EXPECT_EQ(RobustWindow(std::vector<float>(5, 0.0f)), (std::array<double, 2>{0, 1}));
    EXPECT_EQ(RobustWindow(std::vector<float>(5, 7.0f)), (std::array<double, 2>{7, 8}));
}

// ---------------------------------------------------------------- sidecar and export

TEST_F(ScanFiles, TheSidecarRoundTripsAndHostileOnesAreRefused) {
    ScanGeometry g;
    // The geometry is filled with odd voxel sizes and a path with a blank, so that the round trip
    // is exact.
    ASSERT_TRUE(GeometryForOrientation("LPS", {3, 4, 5}, {0.9375, 0.9375, 1.2}, g));
    g.sourcePath = "/data/sub-01 T1w.nii.gz";
    g.window = {12.5, 987};
    const std::string anatomy = Path("brain.dat");
    ASSERT_TRUE(WriteScanSidecar(anatomy, g));
    // The sidecar is named after the anatomy, with ".dat" replaced by ".scan.json".
    EXPECT_TRUE(fs::exists(Path("brain.scan.json")));
    ScanGeometry back;
    ASSERT_EQ(ReadScanSidecar(anatomy, back), SidecarReadStatus::Ok);
    EXPECT_EQ(back.anatomyToWorld, g.anatomyToWorld);
    EXPECT_EQ(back.mapping, g.mapping);
    EXPECT_EQ(back.source.sform, g.source.sform);
    EXPECT_EQ(back.source.qfac, g.source.qfac);
    EXPECT_EQ(back.window, g.window);
    EXPECT_EQ(back.sourcePath, g.sourcePath);
    // The sidecar applies only while its dimensions match the anatomy.
    EXPECT_TRUE(ScanGeometryOf(anatomy, {3, 4, 5}));
    EXPECT_FALSE(ScanGeometryOf(anatomy, {3, 4, 6}));  // written over by another volume

    // An empty file, a cut object, an array, the right format with no fields, and a foreign format
    // must all be refused as Invalid.
    const char* hostile[] = {"", "{", "[1,2]", "{\"format\":\"sulcan-scan-sidecar\",\"version\":1}",
                             "{\"format\":\"other\"}"};
    for (const char* text : hostile) {
        std::ofstream(Path("brain.scan.json"), std::ios::trunc) << text;
        ScanGeometry left = g;
        EXPECT_EQ(ReadScanSidecar(anatomy, left), SidecarReadStatus::Invalid) << text;
        // A refused sidecar leaves the geometry passed in untouched.
        EXPECT_EQ(left.window, g.window);
    }
    EXPECT_EQ(ReadScanSidecar(Path("none.dat"), back), SidecarReadStatus::Missing);
    // The dot in the folder "b.c" is not taken as an extension; the suffix is appended to "brain".
    EXPECT_EQ(ScanSidecarPath("/a/b.c/brain"), "/a/b.c/brain.scan.json");
}

TEST_F(ScanFiles, ExportsWithoutASidecarUseTheGivenVoxelSizeAndNoOrientation) {
    const VolumeDims dims{3, 2, 2};
    std::vector<int16_t> layers(dims.voxels(), 0);
    layers[5] = 3;
    // Without a geometry, the given voxel size is written and there is no orientation.
    ASSERT_TRUE(ExportToNifti(Path("layers.nii.gz"), layers, dims, {nullptr, {0.9375, 0.9375, 1.2}, "", false}));
    NiftiScan back;
    ASSERT_TRUE(ReadNiftiScan(Path("layers.nii.gz"), 0, back));
    EXPECT_EQ(back.orientationFrom, "none");
    EXPECT_EQ(back.header.datatype, "INT16");
    EXPECT_FLOAT_EQ(float(back.header.pixdim[2]), 1.2f);
    EXPECT_EQ(back.values[5], 3);
    // A ".img" name is refused with BadName, and no partial file is left behind.
    EXPECT_EQ(ExportToNifti(Path("layers.img"), layers, dims, {}).status, NiftiWriteStatus::BadName);
    EXPECT_FALSE(fs::exists(Path("layers.part.nii.gz")));
}

TEST(ExportLabels, TissuesBecomeSmallNumbersWithoutTheSelection) {
    // The selected tissues export as their plain tissue, while Unknown and GrayCandidate become 0.
    EXPECT_EQ(ExportLabels({Unknown, White, Gray, Csf, SelectedWhite, SelectedGray, GrayCandidate}),
              (std::vector<uint8_t>{0, 1, 2, 3, 1, 2, 0}));
}

TEST_F(ScanFiles, ColourTablesNameEveryLabel) {
    // Two tables are written beside the image, named from its stem with ".label.txt" and ".lut".
    const auto paths = WriteLabelColourTables(Path("labels.nii.gz"));
    ASSERT_EQ(paths.size(), 2u);
    std::ifstream snap(Path("labels.label.txt")), lut(Path("labels.lut"));
    const std::string a((std::istreambuf_iterator<char>(snap)), {}), b((std::istreambuf_iterator<char>(lut)), {});
    for (const char* name : {"White matter", "Gray matter", "CSF"}) EXPECT_NE(a.find(name), std::string::npos);
    EXPECT_NE(b.find("3   CSF"), std::string::npos);
}

}  // namespace
}  // namespace sulcan
