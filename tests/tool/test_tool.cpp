/*
 * Runs the command-line tool end to end through Tool, which returns its exit code and captured
 * standard output and error, then reads back what it wrote with the library readers or with
 * ReadLabels. Most tests chain commands inside one TempDir: phantom first writes an anatomy and a
 * classification, and later commands take those files as input. The checks hold the tool to three
 * exit codes: 0 on success, 1 when a file cannot be read, written or used, and 2 for a usage error
 * or a question left unanswered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "mesh/mesh_files.h"
#include "platform/byte_io.h"
#include "project/project_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "tests/support/topology_count.h"
#include "slices/tiff_writer.h"
#include "volume/anatomy_file.h"
#include "volume/text_line.h"

namespace sulcan {
namespace {

using testing::TempDir;

using testing::Tool;
using testing::ToolRun;

// Labels of a classification file written by the tool: 17 header lines, then the bytes.
std::vector<uint8_t> ReadLabels(const std::string& path, VolumeDims& dims) {
    File f(path, "rb");
    std::vector<std::string> lines;
    // A missing or unreadable line becomes an empty string, so the sscanf calls below leave that
    // dimension as the caller passed it; each line is read with a limit of 200 characters.
    for (int i = 0; i < 17; ++i) lines.push_back(ReadTextLine(f.get(), 200).value_or(""));
    // The sizes sit on the ninth, tenth and eleventh header lines, at zero-based indices 8 to 10.
    std::sscanf(lines[8].c_str(), "xsize=%d", &dims.x);
    std::sscanf(lines[9].c_str(), "ysize=%d", &dims.y);
    std::sscanf(lines[10].c_str(), "zsize=%d", &dims.z);
    std::vector<uint8_t> labels(dims.voxels());
    // The label bytes must follow the header directly and fill the whole volume; a short file
    // fails this check, but the vector is still returned with its unread tail left at zero.
    EXPECT_EQ(std::fread(labels.data(), 1, labels.size(), f.get()), labels.size());
    return labels;
}

TEST(SulcanTool, PhantomWritesTheRequestedTopology) {
    TempDir dir;
    // The single positional argument x.dat receives the anatomy, and --labels names a separate
    // classification file.
    ToolRun r = Tool({"phantom", "--size", "128", "--handles", "2", "--cavity", "--satellite",
                  dir / "x.dat", "--labels", dir / "x.class"});
    ASSERT_EQ(r.code, 0) << r.err;
    AnatomyVolume anatomy;
    ASSERT_EQ(ReadAnatomyFile(dir / "x.dat", anatomy), AnatomyReadStatus::Ok);
    EXPECT_EQ(anatomy.dims, (VolumeDims{128, 128, 128}));
    VolumeDims dims;
    std::vector<uint8_t> labels = ReadLabels(dir / "x.class", dims);
    ASSERT_EQ(dims, anatomy.dims);
    // Only voxels labelled White count toward the topology, so other labels cannot join or split
    // components.
    auto t = testing::CountTopology(labels, dims, [](uint8_t v) { return v == White; });
    EXPECT_EQ(t.components, 2);  // body and satellite
    EXPECT_EQ(t.cavities, 1);
    EXPECT_EQ(t.handles(), 2);
}

// The NIfTI phantom's grid follows --size too (it was once laid out for the default size).
TEST(SulcanTool, NiftiPhantomHasTheRequestedSize) {
    TempDir dir;
    ToolRun r = Tool({"phantom", "--size", "32", "--nifti", "LPI", dir / "p.nii.gz"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Importing the NIfTI file back as an anatomy is what lets the grid size be checked through
    // the ordinary anatomy reader.
    r = Tool({"import", dir / "p.nii.gz", dir / "p.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    AnatomyVolume anatomy;
    ASSERT_EQ(ReadAnatomyFile(dir / "p.dat", anatomy), AnatomyReadStatus::Ok);
    EXPECT_EQ(anatomy.dims, (VolumeDims{32, 32, 32}));
}

TEST(SulcanTool, InfoPrintsAnatomyAndProjectSettings) {
    TempDir dir;
    ASSERT_EQ(Tool({"phantom", "--size", "32", dir / "a.dat"}).code, 0);
    ToolRun a = Tool({"info", dir / "a.dat"});
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_NE(a.out.find("cols: 32\nrows: 32\nplanes: 32\n"), std::string::npos) << a.out;

    ProjectSettings s;
    s.SetProjectPath(dir / "p.qxp");
    s.SetFileName(ProjectFile::Anatomy, dir / "a.dat");
    s.SetGrayLayers(4);
    // SaveProjectFile reports success as 1.
    ASSERT_EQ(SaveProjectFile(s, dir / "p.qxp"), 1);
    ToolRun p = Tool({"info", "--json", dir / "p.qxp"});
    ASSERT_EQ(p.code, 0) << p.err;
    // The full path given to SetFileName comes back as the bare name a.dat, because the anatomy
    // sits in the same folder as p.qxp.
    EXPECT_NE(p.out.find("\"anatomyFile\": \"a.dat\""), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("\"grayLayers\": 4"), std::string::npos);
    // With --json the whole output is one JSON object, so it must begin with a brace.
    EXPECT_EQ(p.out.front(), '{');

    ToolRun c = Tool({"info", dir / "a.class"});
    // An input that does not exist yet is a runtime failure (1), not a usage error (2).
    EXPECT_EQ(c.code, 1);  // not written yet
    // The labels file may be named apart from the anatomy: b.dat gets the anatomy and a.class the
    // classification.
    ASSERT_EQ(Tool({"phantom", "--size", "32", dir / "b.dat", "--labels", dir / "a.class"}).code, 0);
    c = Tool({"info", dir / "a.class"});
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_NE(c.out.find("type: classification\n"), std::string::npos) << c.out;
    // The classification the phantom writes records a confidence of 0.7.
    EXPECT_NE(c.out.find("confidence: 0.7\n"), std::string::npos) << c.out;

    // After the three header lines come two point lines, and their first fields, 10 and 4, give
    // the xRange of 4..10.
    testing::WriteWholeFile(dir / "roi.txt", "% ROI\n1\n255 0 0\n10 20 30 1\n4 2 7 1\n");
    ToolRun o = Tool({"info", dir / "roi.txt"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("type: overlay\npath: "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("pointLines: 2\nxRange: 4..10\n"), std::string::npos) << o.out;

    // The explicit length of 21 keeps the embedded NUL, so the file starts with the project word
    // and then holds junk, which info must reject.
    testing::WriteWholeFile(dir / "bad.qxp", std::string("sulcanproject\0garbage", 21));
    ToolRun bad = Tool({"info", dir / "bad.qxp"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Invalid project file"), std::string::npos);
}

TEST(SulcanTool, InfoOnAMeshFileGivesItsCountsBoundsAndAttributes) {
    TempDir dir;
    SurfaceMesh mesh;
    // One strip of 5 vertices makes 3 triangles; with the 2 separate triangles that gives the 5 in
    // the expected triangles line.
    mesh.strips = {{0, 5}};
    mesh.triangleCount = 2;
    mesh.vertices.resize(11);
    mesh.bounds = {-1, 1, -2, 2, 0.5f, 3};
    ASSERT_TRUE(WriteQxmFile(mesh, nullptr, dir / "m.QxM"));
    ToolRun info = Tool({"info", dir / "m.QxM"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("type: mesh\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("magic: qx3DMesh_v2\nattributes: 3\nnormals: 1\ncolours: 1\n"
                            "strips: 1\nstripVertices: 5\nseparateTriangles: 2\ntriangles: 5\n"
                            "vertices: 11\nbounds.xmin: -1\nbounds.xmax: 1\nbounds.ymin: -2\n"
                            "bounds.ymax: 2\nbounds.zmin: 0.5\nbounds.zmax: 3\n"),
              std::string::npos)
        << info.out;

    // Cutting the mesh file to its first 100 bytes must make info fail with the reader's error
    // instead of printing partial counts.
    std::string cut = testing::ReadWholeFile(dir / "m.QxM").substr(0, 100);
    testing::WriteWholeFile(dir / "cut.QxM", cut);
    ToolRun bad = Tool({"info", dir / "cut.QxM"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Error reading file!"), std::string::npos) << bad.err;
}

TEST(SulcanTool, ImportSlicesMakesAnAnatomy) {
    TempDir dir;
    // One IMGF slice of 2 x 1 samples: header, then the samples at offset 16.
    std::string slice("IMGF\0\0\0\x10\0\0\0\x02\0\0\0\x01\x01\x23\x00\x45", 20);
    std::filesystem::create_directory(dir / "scans");
    testing::WriteWholeFile(dir / "scans/I.001", slice);
    // The input is a folder, not a file; the tool finds I.001 inside it.
    ToolRun ok = Tool({"import-slices", dir / "scans", dir / "o.dat"});
    ASSERT_EQ(ok.code, 0) << ok.err;
    AnatomyVolume v;
    ASSERT_EQ(ReadAnatomyFile(dir / "o.dat", v), AnatomyReadStatus::Ok);
    // The 2 x 1 slice yields exactly two anatomy bytes.
    EXPECT_EQ(v.data, (std::vector<uint8_t>{0x23, 0x45}));
    std::filesystem::create_directory(dir / "empty");
    // A folder with no matching files is a runtime failure with a message, while leaving out the
    // output path is a usage error (2).
    ToolRun none = Tool({"import-slices", dir / "empty", dir / "p.dat"});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("No files found matching"), std::string::npos) << none.err;
    EXPECT_EQ(Tool({"import-slices", dir / "scans"}).code, 2);
}

TEST(SulcanTool, SelectWhiteAndRelabel) {
    TempDir dir;
    ASSERT_EQ(Tool({"phantom", "--size", "32", "--satellite", dir / "a.dat", "--labels",
                    dir / "a.class"}).code, 0);
    // The seed 16,16,16 is the centre of the 32-voxel phantom.
    ToolRun sel = Tool({"select-white", dir / "a.dat", dir / "a.class", "16", "16", "16",
                        dir / "s.class"});
    ASSERT_EQ(sel.code, 0) << sel.err;
    EXPECT_NE(sel.out.find("selected"), std::string::npos) << sel.out;
    ToolRun rel = Tool({"relabel", dir / "a.dat", dir / "a.class", "delete-all-csf", dir / "r.class"});
    ASSERT_EQ(rel.code, 0) << rel.err;
    ToolRun info = Tool({"info", dir / "r.class"});
    EXPECT_NE(info.out.find("csfVoxels: 0\n"), std::string::npos) << info.out;
    // An operation name the tool does not know is a usage error.
    EXPECT_EQ(Tool({"relabel", dir / "a.dat", dir / "a.class", "paint-it-blue", dir / "x.class"}).code, 2);
}

TEST(SulcanTool, SliceTiffWritesTheSlicePicture) {
    TempDir dir;
    ASSERT_EQ(Tool({"phantom", "--size", "32", dir / "a.dat", "--labels", dir / "a.class"}).code, 0);
    ToolRun r = Tool({"slice-tiff", dir / "a.dat", "--class", dir / "a.class", "--overlays",
                      "white,csf", "--orientation", "2", dir / "s.tif"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string tiff = testing::ReadWholeFile(dir / "s.tif");
    // The file must be exactly as large as a 32 by 32 RGB TIFF from the same writer, one pixel per
    // voxel of the 32-voxel slice.
    EXPECT_EQ(tiff.size(), TiffFileSize(*MakeRgbImage(32, 32)));
    // Slice 40 lies beyond the 32 planes, so this is a runtime failure (1), not a usage error.
    EXPECT_EQ(Tool({"slice-tiff", dir / "a.dat", "--slice", "40", dir / "t.tif"}).code, 1);
    // A classification of another size asks first; --answer gives the reply.
    ASSERT_EQ(Tool({"phantom", "--size", "40", dir / "b.dat", "--labels", dir / "b.class"}).code, 0);
    ToolRun asked = Tool({"slice-tiff", dir / "a.dat", "--class", dir / "b.class", dir / "u.tif"});
    // The size mismatch needs a reply, and without --answer the tool stops with 2 and names the
    // accepted replies.
    EXPECT_EQ(asked.code, 2);
    EXPECT_NE(asked.err.find("--answer OK|Cancel"), std::string::npos) << asked.err;
    // The reply is accepted in lower case even though the prompt spells it OK.
    EXPECT_EQ(Tool({"slice-tiff", dir / "a.dat", "--class", dir / "b.class", "--answer", "ok",
                    dir / "u.tif"}).code, 0);
    EXPECT_EQ(Tool({"slice-tiff", dir / "a.dat", "--overlays", "blue", dir / "t.tif"}).code, 2);
}

TEST(SulcanTool, GrowGrayWritesTheSelectedSheetAndInfoReadsIt) {
    TempDir dir;
    ASSERT_EQ(Tool({"phantom", "--size", "32", dir / "a.dat", "--labels", dir / "a.class"}).code, 0);
    // the first unknown voxel beyond the white matter on the +x ray from the centre
    VolumeDims dims;
    const std::vector<uint8_t> labels = ReadLabels(dir / "a.class", dims);
    // Starting at the centre, x stops at the last White voxel whose +x neighbour is Unknown; for
    // example, if white runs from 16 to 23, x ends at 23 and 24,16,16 is selected.
    int32_t x = 16;
    while (x + 1 < dims.x && !(labels[dims.index(x, 16, 16)] == White &&
                               labels[dims.index(x + 1, 16, 16)] == Unknown))
        ++x;
    // Reaching the edge would mean no white-to-unknown boundary lies on the ray, and then there is
    // nothing to select.
    ASSERT_LT(x + 1, dims.x);
    const std::string select = std::to_string(x + 1) + ",16,16";
    ToolRun grow = Tool({"grow-gray", dir / "a.dat", dir / "a.class", "--layers", "2", "--select",
                         select, "--json", dir / "s.gray"});
    ASSERT_EQ(grow.code, 0) << grow.err;
    EXPECT_NE(grow.out.find("\"layers\": 2,"), std::string::npos) << grow.out;
    EXPECT_NE(grow.out.find("\"layer[2].nodes\": "), std::string::npos) << grow.out;
    const std::string key = "\"selected[0].nodes\": ";
    const size_t at = grow.out.find(key);
    ASSERT_NE(at, std::string::npos) << grow.out;
    // stoll reads the leading digits after the key and ignores the comma and the rest of the
    // output.
    const long long selected = std::stoll(grow.out.substr(at + key.size()));
    EXPECT_GT(selected, 0);

    ToolRun info = Tool({"info", dir / "s.gray"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("type: gray\n"), std::string::npos) << info.out;
    // The saved file holds only the selected sheet, so info must report the selected node count
    // rather than the count of a whole layer.
    EXPECT_NE(info.out.find("xsize: 32\nysize: 32\nzsize: 32\nnodes: " + std::to_string(selected) +
                            "\n"),
              std::string::npos)
        << info.out;
    // A --layers value of 2 shows up as layers numbered 1 through 2.
    EXPECT_NE(info.out.find("layerRange: 1..2\n"), std::string::npos) << info.out;

    // nothing selected: the save says so and leaves no file
    ToolRun none = Tool({"grow-gray", dir / "a.dat", dir / "a.class", dir / "n.gray"});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("No gray matter nodes selected!"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "n.gray"));
    // A five-byte file is too short to be gray matter.
    testing::WriteWholeFile(dir / "bad.gray", "short");
    ToolRun bad = Tool({"info", dir / "bad.gray"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Unable to read gray matter from file"), std::string::npos) << bad.err;
}

TEST(SulcanTool, ClassifyAndThresholdWriteClassifications) {
    TempDir dir;
    ASSERT_EQ(Tool({"phantom", "--size", "32", dir / "a.dat", "--labels", dir / "a.class"}).code,
              0);
    ToolRun c = Tool({"classify", dir / "a.dat", dir / "c.class", "--confidence", "0.5",
                      "--smoothness", "2", "--threads", "2", "--slow"});
    ASSERT_EQ(c.code, 0) << c.err;
    // Even with --threads 2, the 32-voxel volume is classified as a single block on one thread.
    EXPECT_NE(c.out.find("classified 1 block(s) on 1 thread(s)"), std::string::npos) << c.out;
    // Progress messages go to standard error, apart from the summary on standard output.
    EXPECT_NE(c.err.find("Applying classification"), std::string::npos) << c.err;
    ToolRun info = Tool({"info", dir / "c.class"});
    EXPECT_NE(info.out.find("confidence: 0.5\nsmoothness: 2\n"), std::string::npos) << info.out;
    // Not finding whiteVoxels: 0 means the classification found some white matter.
    EXPECT_EQ(info.out.find("whiteVoxels: 0\n"), std::string::npos) << info.out;

    // a one-voxel VOI of the labelled phantom: everything outside keeps its labels
    ToolRun v = Tool({"classify", dir / "a.dat", dir / "v.class", "--class", dir / "a.class",
                      "--voi", "0,0,0,0,0,0"});
    ASSERT_EQ(v.code, 0) << v.err;
    VolumeDims dims;
    std::vector<uint8_t> before = ReadLabels(dir / "a.class", dims);
    std::vector<uint8_t> after = ReadLabels(dir / "v.class", dims);
    // Copying voxel 0 from before removes the only voxel allowed to change, so the comparison
    // checks that all the others kept their labels.
    after[0] = before[0];
    EXPECT_EQ(after, before);

    ToolRun t = Tool({"threshold", dir / "a.dat", dir / "c.class", dir / "t.class", "--level",
                      "255", "--blur", "2"});
    ASSERT_EQ(t.code, 0) << t.err;
    EXPECT_NE(Tool({"info", dir / "t.class"}).out.find("whiteVoxels: 0\ncsfVoxels: 0\n"),
              std::string::npos);
}

// Every command that reads an anatomy fails on a malformed one with its reason, never silently.
TEST(SulcanTool, AMalformedAnatomyFailsWithAReason) {
    TempDir dir;
    ASSERT_EQ(Tool({"phantom", "--size", "32", dir / "a.dat", "--labels", dir / "a.class"}).code,
              0);
    const std::string whole = testing::ReadWholeFile(dir / "a.dat");
    // The inner find locates the first newline and the outer one the second, so header is the
    // first two lines, including the second newline.
    const std::string header = whole.substr(0, whole.find('\n', whole.find('\n') + 1) + 1);
    // The four cases are empty, cut in half, header only, and another image format's header, so
    // each kind of malformed input is tried with every command.
    const std::pair<const char*, std::string> files[] = {
        {"empty.dat", ""},
        {"short.dat", whole.substr(0, whole.size() / 2)},
        {"header only.dat", header},
        {"not an anatomy.dat", "P5\n32 32\n255\n"},
    };
    for (const auto& [name, bytes] : files) {
        // Names with spaces also check that the commands handle such paths.
        const std::string bad = dir / name;
        testing::WriteWholeFile(bad, bytes);
        const std::vector<std::vector<std::string>> commands = {
            {"classify", bad, dir / "c.class"},
            {"classify", bad, dir / "c.class", "--class", dir / "a.class"},
            {"threshold", bad, dir / "a.class", dir / "t.class", "--level", "100"},
            {"slice-tiff", bad, dir / "s.tif"},
            {"new-project", bad, dir / "p.qxp"},
            {"build-mesh", bad, dir / "a.class", dir / "m.QxM"},
        };
        for (const auto& args : commands) {
            // The trace tags each failure with the command and the file that caused it.
            SCOPED_TRACE(args[0] + " on " + name);
            const ToolRun r = Tool(args);
            EXPECT_EQ(r.code, 1);
            // The reason must name the anatomy, so a failure cannot be blamed on the wrong input.
            EXPECT_NE(r.err.find("anatomy"), std::string::npos) << r.err;
        }
    }
}

TEST(SulcanTool, UsageErrorsAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* text;
    };
    // --help succeeds (0), bad arguments fail with 2, and a missing input file fails with 1; these
    // limits pair with accepted values elsewhere, such as confidence 0.5 against 70, smoothness 2
    // against 11, level 255 against 256 and blur 2 against 21.
    const Case cases[] = {
        {{}, 2, "usage: sulcan-tool COMMAND"},
        {{"--help"}, 0, "commands:"},
        {{"phantom", "--help"}, 0, "--handles K"},
        {{"info", "--help"}, 0, "--json"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"phantom"}, 2, "exactly one output file"},
        {{"phantom", "x.dat", "--size", "16"}, 2, "--size must be"},
        {{"phantom", "x.dat", "--handles", "two"}, 2, "--handles must be"},
        {{"phantom", "x.dat", "--bogus"}, 2, "unknown option --bogus"},
        {{"phantom", "x.dat", "--size"}, 2, "needs a value"},
        {{"info", "/no/such/file"}, 1, "cannot be opened"},
        {{"grow-gray", "--help"}, 0, "--no-white-contention"},
        {{"grow-gray", "a.dat", "a.class"}, 2, "give ANAT CLASS OUT.gray"},
        {{"grow-gray", "a.dat", "a.class", "o.gray", "--layers", "0"}, 2, "--layers must be"},
        {{"grow-gray", "a.dat", "a.class", "o.gray", "--select", "1,2"}, 2, "bad --select"},
        {{"grow-gray", "a.dat", "a.class", "o.gray", "--voi", "1,2,3"}, 2, "bad --voi"},
        {{"classify", "--help"}, 0, "--smoothness N"},
        {{"classify", "a.dat"}, 2, "give ANAT OUT.class"},
        {{"classify", "a.dat", "o.class", "--confidence", "70"}, 2, "--confidence must be"},
        {{"classify", "a.dat", "o.class", "--smoothness", "11"}, 2, "--smoothness must be"},
        {{"threshold", "--help"}, 0, "--blur R"},
        {{"threshold", "a.dat", "a.class", "o.class"}, 2, "--level is required"},
        {{"threshold", "a.dat", "a.class", "o.class", "--level", "256"}, 2, "--level must be"},
        {{"threshold", "a.dat", "a.class", "o.class", "--level", "9", "--blur", "21"}, 2,
         "--blur must be"},
    };
    for (const Case& c : cases) {
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << (c.args.empty() ? "" : c.args[0]);
        // The text is searched in both streams together, since help output and error messages may
        // go to different streams.
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
}  // namespace sulcan
