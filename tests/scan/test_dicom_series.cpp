// DICOM folders through dcm2niix: synthetic series written with pydicom
// (tests/scan/make_dicom_series.py) and converted by the real program, and a stand-in program
// for what the real one cannot be made to do (fail, print, write hostile sidecars).
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scan/dicom_series.h"
#include "tests/support/fake_converter.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteWholeFile;

constexpr const char* kMissingProgram = "sulcan-no-such-dcm2niix";

// Runs the command through the shell with all of its output discarded; true only when std::system
// reports a zero status, so a missing program, a failed import or a shell error all count as
// failure.
bool Succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A python3 that has pydicom: the one on PATH first, then the system's (the one on PATH may be
// a private installation without the distribution's modules).
std::optional<std::string> PythonWithPydicom() {
    // Tries the candidates in order and returns the first that can import pydicom; nullopt makes
    // the DICOM tests skip rather than fail.
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (Succeeds(std::string(python) + " -c 'import pydicom'")) return python;
    return std::nullopt;
}

// `command -v` succeeds only when the shell can resolve dcm2niix on PATH, so an absolute path
// elsewhere is not found.
bool Dcm2niixInstalled() {
    return Succeeds("command -v dcm2niix");
}

// Wraps s in single quotes for the shell, turning each embedded quote into '\'' (close, escaped
// quote, reopen); for example a'b becomes 'a'\''b', so blanks, "&" and "$" reach the script
// literally.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Writes series into `folder` ("NUMBER:DESCRIPTION:ORIENTATION:COLUMNS:ROWS:SLICES" each).
bool MakeDicomSeries(const std::string& python, const std::string& folder,
                     const std::vector<std::string>& series) {
    // SULCAN_SOURCE_DIR is joined to the adjacent literal by the compiler, so the script path is
    // fixed at build time; the folder and each series spec are quoted to arrive as single
    // arguments.
    std::string command =
        python + " " SULCAN_SOURCE_DIR "/tests/scan/make_dicom_series.py " + Quoted(folder);
    for (const std::string& s : series) command += " --series " + Quoted(s);
    return Succeeds(command);
}

// The voxel value of the script: column + 32 * row + 1024 * slice, summed over a series.
uint64_t PatternSum(int64_t columns, int64_t rows, int64_t slices) {
    // Accumulates in 64 bits so large series cannot overflow; for example 2 columns, 2 rows and 1
    // slice give 0 + 1 + 32 + 33 = 66.
    uint64_t sum = 0;
    for (int64_t k = 0; k < slices; ++k)
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c) sum += uint64_t(c + 32 * r + 1024 * k);
    return sum;
}

// dims holds dim[1..3] and dimCount holds dim[0] of the header; sum is filled only when every
// voxel could be read.
struct NiftiSummary {
    std::array<int64_t, 3> dims{};
    int dimCount = 0;
    int datatype = 0;
    uint64_t sum = 0;
};

// Just enough of a NIfTI-1 reader (through zlib, which reads plain files too) to check what
// dcm2niix wrote: dimensions, type and the sum of unsigned 16-bit voxels.
std::optional<NiftiSummary> SummariseNifti(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    unsigned char header[348];
    std::optional<NiftiSummary> out;
    // Reads a little-endian 16-bit field; a big-endian file fails the 348 check below, because its
    // sizeof_hdr reads byte-swapped.
    auto i16 = [&](int at) { return int16_t(header[at] | header[at + 1] << 8); };
    // A short header or a sizeof_hdr other than 348 leaves out empty; the file is still closed at
    // the end.
    if (gzread(file, header, sizeof header) == int(sizeof header) && i16(0) == 348) {
        NiftiSummary s;
        // Offsets 40, 42 to 46 and 70 are dim[0], dim[1..3] and datatype in the NIfTI-1 header
        // layout.
        s.dimCount = i16(40);
        for (int a = 0; a < 3; ++a) s.dims[a] = i16(42 + 2 * a);
        s.datatype = i16(70);
        float voxOffset;
        // vox_offset is a float at offset 108; memcpy copies its bytes without an aliasing cast.
        std::memcpy(&voxOffset, header + 108, 4);
        // Keeps the offset between the end of the header and 4096 so the skip buffer stays small;
        // written as a negation, the test also rejects NaN.
        if (!(voxOffset >= 348 && voxOffset < 4096)) {
            gzclose(file);
            return std::nullopt;
        }
        // Bytes between the header and the voxels, such as extensions; a vox_offset of 352 skips
        // 4.
        std::vector<unsigned char> skip(size_t(voxOffset) - sizeof header);
        // Three dimensions are assumed and each voxel is read as two bytes, so the buffer holds
        // count * 2 bytes.
        const size_t count = size_t(s.dims[0] * s.dims[1] * s.dims[2]);
        std::vector<unsigned char> data(count * 2);
        if (gzread(file, skip.data(), unsigned(skip.size())) == int(skip.size()) &&
            gzread(file, data.data(), unsigned(data.size())) == int(data.size())) {
            // Adds each voxel as an unsigned little-endian 16-bit value.
            for (size_t i = 0; i < count; ++i) s.sum += data[2 * i] | data[2 * i + 1] << 8;
            // Set only when both the skip and the voxel reads return their full length; any short
            // read yields nullopt.
            out = s;
        }
    }
    gzclose(file);
    return out;
}

// Labels built without dimensions, so none of them carries the "(XxYxZ)" suffix.
std::vector<std::string> Labels(const std::vector<DicomSeries>& list) {
    std::vector<std::string> labels;
    for (const DicomSeries& s : list) labels.push_back(DicomSeriesLabel(s));
    return labels;
}

// Declares `python` in the test's own scope and skips through GTEST_SKIP, which returns from the
// enclosing function, so the macro must sit directly in a test body; the caller supplies the final
// semicolon.
#define SKIP_WITHOUT_PYDICOM_OR_DCM2NIIX(python)                                 \
    const std::optional<std::string> python = PythonWithPydicom();               \
    if (!python) GTEST_SKIP() << "needs python3 with pydicom (python3-pydicom)"; \
    if (!Dcm2niixInstalled()) GTEST_SKIP() << "needs dcm2niix"

TEST(DicomConversion, ListsEverySeriesByNumberWithItsDescriptionAndVoxels) {
    SKIP_WITHOUT_PYDICOM_OR_DCM2NIIX(python);
    TempDir dir;
    // An unbalanced quote, blanks, "&" and "$": the folder reaches dcm2niix as one argument.
    const std::string folder = dir / "scans of 'T1 & $HOME";
    // Series 12 first on disk and in the files' names: the order must be numeric.
    ASSERT_TRUE(MakeDicomSeries(*python, folder,
                                {"12:T1_SAG:sagittal:18:22:12", "3:T1_AXIAL:axial:24:20:16"}));
    // Kept outside the block so that, after `work` is destroyed, the test can check that its
    // folder is gone.
    std::string workPath;
    {
        TemporaryFolder work;
        ASSERT_TRUE(work) << std::strerror(work.error());
        workPath = work.path();
        // The folder name holds a quote, "&" and "$", so a conversion that went through an
        // unquoted shell would fail here.
        const DicomConvertResult result = ConvertDicomFolder(folder, work.path());
        ASSERT_EQ(result.status, DicomConvertStatus::Ok)
            << DicomConvertMessage(result, folder) << "\n"
            << result.output;
        ASSERT_EQ(result.series.size(), 2u);

        struct Expected {
            int number;
            const char* description;
            std::array<int64_t, 3> dims;
            const char* label;
        };
        // Listed in ascending series number, although series 12 was written first.
        const Expected expected[] = {{3, "T1_AXIAL", {24, 20, 16}, "3: T1_AXIAL (24x20x16)"},
                                     {12, "T1_SAG", {18, 22, 12}, "12: T1_SAG (18x22x12)"}};
        for (size_t i = 0; i < 2; ++i) {
            const DicomSeries& s = result.series[i];
            const Expected& e = expected[i];
            SCOPED_TRACE(e.description);
            EXPECT_EQ(s.seriesNumber, e.number);
            EXPECT_EQ(s.description, e.description);
            EXPECT_FALSE(s.sharesLabel);
            // Each NIfTI file sits directly in the working folder, not in a subfolder.
            EXPECT_EQ(fs::path(s.niftiPath).parent_path(), fs::path(work.path()));
            const std::optional<NiftiSummary> nifti = SummariseNifti(s.niftiPath);
            ASSERT_TRUE(nifti.has_value()) << s.niftiPath;
            EXPECT_EQ(nifti->dimCount, 3);
            EXPECT_EQ(nifti->dims, e.dims);
            EXPECT_EQ(nifti->datatype, 512);  // unsigned 16-bit, as in the DICOM files
            // Matching the script's pattern sum shows that the voxels came through unscaled and in
            // full.
            EXPECT_EQ(nifti->sum, PatternSum(e.dims[0], e.dims[1], e.dims[2]));
            EXPECT_EQ(DicomSeriesLabel(s, nifti->dims), e.label);
        }
        // The message counts the series and names the folder exactly as it was given.
        EXPECT_EQ(DicomConvertMessage(result, folder), "Found 2 series in " + folder + ".");
    }
    EXPECT_FALSE(fs::exists(workPath)) << "the working folder outlived the conversion";
}

TEST(DicomConversion, SeriesThatShareNumberAndDescriptionAreToldApart) {
    SKIP_WITHOUT_PYDICOM_OR_DCM2NIIX(python);
    TempDir dir;
    // Two sessions in one folder, each with its series 7.
    ASSERT_TRUE(MakeDicomSeries(*python, dir / "dicom",
                                {"7:T2:axial:8:8:4", "7:T2:coronal:8:6:4", "2:T1:axial:6:6:3"}));
    TemporaryFolder work;
    const DicomConvertResult result = ConvertDicomFolder(dir / "dicom", work.path());
    ASSERT_EQ(result.status, DicomConvertStatus::Ok) << result.output;
    ASSERT_EQ(result.series.size(), 3u);
    // Numeric order puts series 2 first; it is unique, so it keeps the plain label.
    EXPECT_FALSE(result.series[0].sharesLabel);
    EXPECT_EQ(DicomSeriesLabel(result.series[0]), "2: T1");
    for (size_t i : {1, 2}) {
        EXPECT_EQ(result.series[i].seriesNumber, 7);
        EXPECT_TRUE(result.series[i].sharesLabel);
    }
    // Both series 7 get their own output file and a label that differs, because the file name is
    // added to each.
    EXPECT_NE(result.series[1].niftiPath, result.series[2].niftiPath);
    EXPECT_NE(DicomSeriesLabel(result.series[1]), DicomSeriesLabel(result.series[2]));
}

TEST(DicomConversion, FolderWithoutDicomHasNoSeries) {
    if (!Dcm2niixInstalled()) GTEST_SKIP() << "needs dcm2niix";
    TempDir dir;
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "text/sub");
    WriteWholeFile(dir / "text/readme.txt", "not an image\n");
    // A file with an image-like name, holding 200 bytes of 0x01 in a subfolder, must not be taken
    // for DICOM.
    WriteWholeFile(dir / "text/sub/IM0001", std::string(200, '\x01'));
    // Both an empty folder and a folder holding only non-images give NoSeries with the same
    // message.
    for (const std::string& folder : {dir / "empty", dir / "text"}) {
        SCOPED_TRACE(folder);
        TemporaryFolder work;
        const DicomConvertResult result = ConvertDicomFolder(folder, work.path());
        EXPECT_EQ(result.status, DicomConvertStatus::NoSeries) << result.output;
        EXPECT_TRUE(result.series.empty());
        EXPECT_EQ(DicomConvertMessage(result, folder),
                  "No DICOM images were found in " + folder + ".");
    }
}

TEST(DicomConversion, MissingProgramSaysHowToInstallIt) {
    TempDir dir;
    // A bare name that is not on PATH and an absolute path to a file that does not exist are both
    // reported as NotInstalled.
    for (const std::string& program : {std::string(kMissingProgram), dir / "bin/dcm2niix"}) {
        SCOPED_TRACE(program);
        TemporaryFolder work;
        const DicomConvertResult result = ConvertDicomFolder(dir.path(), work.path(), program);
        EXPECT_EQ(result.status, DicomConvertStatus::NotInstalled);
        const std::string message = DicomConvertMessage(result, dir.path());
        // The message is the fixed installation hint, whatever folder was given.
        EXPECT_EQ(message, kDcm2niixInstallHint);
        EXPECT_NE(message.find("sudo apt install dcm2niix"), std::string::npos);
    }
}

TEST(DicomConversion, InputThatIsNotAFolderIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    WriteWholeFile(dir / "IM0001.dcm", "DICM");
    // A regular file, a missing path and the empty string are each refused.
    for (const std::string& input : {dir / "IM0001.dcm", dir / "missing", std::string()}) {
        SCOPED_TRACE(input);
        TemporaryFolder work;
        // A program that is not there would say NotInstalled had it been run.
        const DicomConvertResult result = ConvertDicomFolder(input, work.path(), kMissingProgram);
        EXPECT_EQ(result.status, DicomConvertStatus::NotAFolder);
        EXPECT_EQ(DicomConvertMessage(result, input), input + " is not a folder.");
    }
}

// The scripts given here read the input folder from $in and write into the output folder named by
// $out.
std::string WriteFakeConverter(const TempDir& dir, const std::string& body) {
    return testing::WriteFakeConverter(dir / "fake-dcm2niix", body);
}

TEST(DicomConversion, FailureShowsTheExitCodeAndTheLastLinesPrinted) {
    TempDir dir;
    fs::create_directories(dir / "in");
    // The script prints 14 lines, then a line to stderr, then a line holding byte 0xFF; it leaves
    // an empty partial file and exits with code 4.
    const std::string program =
        WriteFakeConverter(dir,
                           "i=1; while [ $i -le 14 ]; do echo \"line $i\"; i=$((i+1)); done\n"
                           "echo 'Error: to stderr' >&2\n"
                           "printf 'bad byte \\377\\n'\n"
                           ": > \"$out/4_partial.nii.gz\"\n"
                           "exit 4");
    TemporaryFolder work;
    const DicomConvertResult result = ConvertDicomFolder(dir / "in", work.path(), program);
    EXPECT_EQ(result.status, DicomConvertStatus::ConversionFailed);
    EXPECT_EQ(result.exitCode, 4);
    ASSERT_EQ(result.series.size(), 1u);  // what it wrote before failing stays visible
    EXPECT_EQ(result.series[0].name, "4_partial");
    std::string expected = "dcm2niix could not convert " + dir / "in" + " (exit code 4):";
    for (int i = 7; i <= 14; ++i) expected += "\nline " + std::to_string(i);
    // The 0xFF byte appears as "?" in the message.
    expected += "\nError: to stderr\nbad byte ?";
    EXPECT_EQ(DicomConvertMessage(result, dir / "in"), expected);
}

TEST(DicomConversion, ConverterKilledBySignalFails) {
    TempDir dir;
    // `kill -9 $$` kills the script's own shell, so there is no exit code and the message names
    // the signal instead.
    const std::string program = WriteFakeConverter(dir, "echo started; kill -9 $$");
    TemporaryFolder work;
    const DicomConvertResult result = ConvertDicomFolder(dir.path(), work.path(), program);
    EXPECT_EQ(result.status, DicomConvertStatus::ConversionFailed);
    EXPECT_EQ(DicomConvertMessage(result, dir.path()),
              "dcm2niix could not convert " + dir.path() + ": stopped by signal 9:\nstarted");
}

TEST(DicomConversion, NoDicomExitCodeMeansNoSeries) {
    TempDir dir;
    // Exit code 2 is taken as "no DICOM" rather than as a failure, and the printed text is still
    // kept in output.
    const std::string program = WriteFakeConverter(dir, "echo 'Error: no DICOM' >&2; exit 2");
    TemporaryFolder work;
    const DicomConvertResult result = ConvertDicomFolder(dir.path(), work.path(), program);
    EXPECT_EQ(result.status, DicomConvertStatus::NoSeries);
    EXPECT_EQ(result.output, "Error: no DICOM\n");
}

TEST(DicomConversion, HostileSidecarsLeaveNumberOrDescriptionUnknown) {
    TempDir dir;
    // Each NIfTI file with the sidecar beside it (none for "none"); a sidecar without its
    // image and other files are not series.
    const std::string program = WriteFakeConverter(dir, R"(cd "$out" || exit 1
for n in none strings broken array huge number plain latin; do : > "$n.nii.gz"; done
: > uncompressed.nii
printf '{"SeriesNumber": "4", "SeriesDescription": 5}' > strings.json
printf '{"SeriesNumber": 3, "SeriesDescription": "cut' > broken.json
printf '[3, "T1"]' > array.json
printf '{"SeriesNumber": 99999999999, "SeriesDescription": "T1"}' > huge.json
printf '{"SeriesNumber": 2.5}' > number.json
printf '{"SeriesNumber": 8, "SeriesDescription": "  T2 FLAIR  "}' > plain.json
printf '{"SeriesNumber": 2, "SeriesDescription": "T1\\nSch\344del\\t"}' > latin.json
printf '{"SeriesNumber": 1, "SeriesDescription": "T1"}' > orphan.json
: > notes.txt)");
    TemporaryFolder work;
    // A directory named like a NIfTI file is not listed as a series.
    fs::create_directory(work.path() + "/dir.nii.gz");
    const DicomConvertResult result = ConvertDicomFolder(dir.path(), work.path(), program);
    ASSERT_EQ(result.status, DicomConvertStatus::Ok) << result.output;
    // Numbered series come first in ascending order, then the rest sorted by file name; a label
    // falls back to the description and then to the file name. A number given as a string, a
    // fraction, or 99999999999 (beyond int) is left unknown, and so is a description that is not a
    // string. Blanks are trimmed, a newline becomes a blank, the non-UTF-8 byte becomes "?" and
    // the orphan sidecar and notes.txt are ignored.
    EXPECT_EQ(Labels(result.series),
              (std::vector<std::string>{"2: T1 Sch?del", "8: T2 FLAIR", "array", "broken", "T1",
                                        "none", "number", "strings", "uncompressed"}));
    for (const DicomSeries& s : result.series) EXPECT_FALSE(s.sharesLabel) << s.name;
}

TEST(DicomConversion, StandInSeesTheOptionsAsSeparateArguments) {
    TempDir dir;
    // Two blanks, double quotes and "*" in the path would be split or expanded if they passed
    // through a shell unquoted.
    const std::string in = dir / "in  with \"quotes\" and *";
    fs::create_directories(in);
    const std::string program =
        WriteFakeConverter(dir, "printf '%s\\n' \"$in\" > \"$out/seen\"; : > \"$out/1.nii.gz\"");
    TemporaryFolder work;
    const DicomConvertResult result = ConvertDicomFolder(in, work.path(), program);
    ASSERT_EQ(result.status, DicomConvertStatus::Ok) << result.output;
    // The script saw the input path unchanged, as one argument.
    EXPECT_EQ(testing::ReadWholeFile(work.path() + "/seen"), in + "\n");
}

// A known number is shown as "N: ", and 0 counts as known; an empty description falls back to the
// file name; a shared label adds "[name]" before the dimensions.
TEST(DicomSeriesLabel, ShowsWhatIsKnown) {
    struct Case {
        std::optional<int> number;
        const char* description;
        bool shares;
        std::optional<std::array<int64_t, 3>> dims;
        const char* label;
    };
    const Case cases[] = {
        {3, "T1_MPRAGE_SAG", false, std::array<int64_t, 3>{176, 256, 256},
         "3: T1_MPRAGE_SAG (176x256x256)"},
        {3, "T1_MPRAGE_SAG", false, std::nullopt, "3: T1_MPRAGE_SAG"},
        {std::nullopt, "T1_MPRAGE_SAG", false, std::nullopt, "T1_MPRAGE_SAG"},
        {0, "", false, std::nullopt, "0: 0_file"},
        {7, "T2", true, std::array<int64_t, 3>{8, 6, 4}, "7: T2 [0_file] (8x6x4)"},
    };
    for (const Case& c : cases) {
        DicomSeries s;
        s.seriesNumber = c.number;
        s.description = c.description;
        s.name = "0_file";
        s.sharesLabel = c.shares;
        EXPECT_EQ(DicomSeriesLabel(s, c.dims), c.label);
    }
}

TEST(TemporaryFolder, IsFreshAndGoesWithEverythingInIt) {
    TempDir outside;
    WriteWholeFile(outside / "keep", "x");
    std::string first, second;
    {
        // Two folders made at once must get different paths.
        TemporaryFolder a, b;
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        first = a.path();
        second = b.path();
        EXPECT_NE(first, second);
        // Created directly in the system temporary folder, and empty.
        EXPECT_EQ(fs::path(first).parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(fs::is_directory(first));
        EXPECT_TRUE(fs::is_empty(first));
        fs::create_directories(first + "/sub/deeper");
        WriteWholeFile(first + "/sub/deeper/file.nii.gz", "x");
        // Removing must not follow a link out of the folder.
        fs::create_directory_symlink(outside.path(), first + "/link");

        // Moving hands over the path and the duty to remove it; the moved-from folder converts to
        // false.
        TemporaryFolder moved(std::move(b));
        EXPECT_EQ(moved.path(), second);
        EXPECT_FALSE(b);  // NOLINT(bugprone-use-after-move): the moved-from folder owns nothing
    }
    // Both folders are removed with their whole subtree, while the file behind the symlink
    // survives.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(outside / "keep"));
}

TEST(TemporaryFolder, SaysWhyWhenTheSystemFolderIsMissing) {
    const char* saved = std::getenv("TMPDIR");
    // The value is copied, because the pointer returned by getenv may not survive the setenv that
    // follows.
    const std::string before = saved ? saved : "";
    setenv("TMPDIR", "/nonexistent-sulcan-tmp", 1);
    TemporaryFolder folder;
    // TMPDIR is restored before the checks, so a failing expectation leaves nothing altered for
    // later tests.
    if (saved)
        setenv("TMPDIR", before.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_FALSE(folder);
    EXPECT_TRUE(folder.path().empty());
    // The failed folder keeps a nonzero errno-style code; strerror turns it into text in the
    // conversion test.
    EXPECT_NE(folder.error(), 0);
}

TEST(DicomFolderOf, GivesTheFolderOfAnythingButImagesAndAnatomies) {
    TempDir dir;
    fs::create_directories(dir / "series");
    // NIfTI and Analyze names are matched without regard to case, as B.NII.GZ shows; .dat stands
    // for an anatomy file.
    for (const char* name :
         {"IM0001", "slice.dcm", "a.nii", "B.NII.GZ", "c.hdr", "c.img", "d.img.gz", "anatomy.dat"})
        WriteWholeFile(dir / "series/" + name, "x");
    const std::string folder = dir / "series";
    const struct {
        std::string path;
        std::optional<std::string> folder;
    } cases[] = {
        {folder, folder},
        {folder + "/IM0001", folder},
        {folder + "/slice.dcm", folder},
        {folder + "/a.nii", std::nullopt},
        {folder + "/B.NII.GZ", std::nullopt},
        {folder + "/c.hdr", std::nullopt},
        {folder + "/c.img", std::nullopt},
        {folder + "/d.img.gz", std::nullopt},
        {folder + "/anatomy.dat", std::nullopt},
        {folder + "/missing.dcm", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DicomFolderOf(c.path), c.folder);
        // IsDicomInput agrees with DicomFolderOf returning a value, for every case.
        EXPECT_EQ(IsDicomInput(c.path), c.folder.has_value());
    }
}

}  // namespace
}  // namespace sulcan
