// sulcan-tool build-mesh on a phantom: from the volumes with options, from a project with its
// parameters, and the usage errors.
#include <gtest/gtest.h>

#include <sstream>

#include "app/tool/tool_commands.h"
#include "mesh/mesh_files.h"
#include "mesh/messages.h"
#include "project/project_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace sulcan {
namespace {

using testing::Tool;
using testing::ToolRun;

// Each test starts in a fresh temporary folder with a 32-voxel phantom anatomy and its labels,
// built by the tool itself.
class MeshTool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Tool({"phantom", "--size", "32", anat, "--labels", cls}).code, 0);
    }
    testing::TempDir dir;
    const std::string anat = dir / "p.dat", cls = dir / "p.class";
};

TEST_F(MeshTool, BuildsFromTheVolumesWithOptions) {
    // one node of layer 1 (the file's integers are big-endian)
    const std::string gray = dir / "p.gray", out = dir / "m.QxM";
    // The gray file is eleven 32-bit integers, each written from its most significant byte down:
    // shifts of 24, 16, 8 and 0, so 32 becomes the bytes 0, 0, 0, 32.
    std::string bytes;
    for (int32_t v : {32, 32, 32, 1, 0, 16, 16, 16, 0, 0, 1})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(uint32_t(v) >> shift));
    testing::WriteWholeFile(gray, bytes);
    // Besides the options named, no decimation option is given, so decimation runs by default; the
    // expected "Reduced mesh to" line shows that.
    ToolRun r = Tool({"build-mesh", anat, cls, out, "--cube-faces", "--no-smoothing2",
                      "--gray", gray, "--voxel-size", "1,1,1.5", "--no-curvature"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The progress messages go to stderr, and stdout keeps only the summary.
    for (const char* line : {"Adding 1 gray layer from file", msg::kCubeFacesLog,
                             msg::kDecimatingMesh, "Reduced mesh to", "bytes written to"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line;
    auto mesh = ReadQxmFile(out);
    ASSERT_TRUE(mesh);
    // The triangle count printed must equal the count read back from the written file.
    EXPECT_NE(r.out.find("triangles: " + std::to_string(mesh->TotalTriangles()) + "\n"),
              std::string::npos)
        << r.out;
    // ASSERT stops at the first vertex that is not white, so one bad vertex does not flood the
    // output.
    for (const MeshVertex& v : mesh->vertices)
        ASSERT_TRUE(v.red == 255 && v.green == 255 && v.blue == 255);  // no curvature shading
}

TEST_F(MeshTool, BuildsWithTheProjectsParameters) {
    ProjectSettings s;
    s.SetProjectPath(dir / "p.qxp");
    s.SetFileName(ProjectFile::Anatomy, anat);
    s.SetFileName(ProjectFile::Classification, cls);
    s.SetFileName(ProjectFile::Output, dir / "project.QxM");
    s.SetGrayLayers(0);
    ASSERT_EQ(SaveProjectFile(s, dir / "p.qxp"), 1);
    // The .wrl name gives VRML output, checked by its first 15 characters, and --json prints the
    // summary as JSON.
    ToolRun r = Tool({"build-mesh", dir / "p.qxp", "--out", dir / "m.wrl", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testing::ReadWholeFile(dir / "m.wrl").substr(0, 15), "#VRML V2.0 utf8");
    EXPECT_NE(r.err.find(msg::kMarchingCubesLog), std::string::npos);
    EXPECT_NE(r.out.find("\"triangles\": "), std::string::npos);
    // without --out the project's output file
    r = Tool({"build-mesh", dir / "p.qxp"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadQxmFile(dir / "project.QxM"));
    // the project asks for gray layers from a file it does not have
    s.SetGrayLayers(1);
    ASSERT_EQ(SaveProjectFile(s, dir / "p.qxp"), 1);
    r = Tool({"build-mesh", dir / "p.qxp"});
    // A project that names missing data is a failed run, exit 1, not a usage error.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Error: Unable to read gray matter from file"), std::string::npos);
}

TEST_F(MeshTool, ColoursTheMeshWithOverlayFiles) {
    // a graph of one node far from the white matter, and an ROI of every voxel with x 8..15
    const std::string gray = dir / "p.gray", roi = dir / "roi.txt", out = dir / "m.QxM";
    std::string bytes;
    // The same encoding as above, with different values.
    for (int32_t v : {32, 32, 32, 1, 0, 1, 1, 1, 0, 0, 1})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(uint32_t(v) >> shift));
    testing::WriteWholeFile(gray, bytes);
    // The ROI file is a comment line starting with %, a line "1", the colour 200 40 90, and then
    // one "x y z 1" line for each voxel with x from 8 to 15: 32 * 32 * 8 = 8192 lines.
    std::string points = "% the slab\n1\n200 40 90\n";
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y)
            for (int x = 8; x <= 15; ++x)
                points += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
                          " 1\n";
    testing::WriteWholeFile(roi, points);
    ToolRun r = Tool({"build-mesh", anat, cls, out, "--cube-faces", "--gray", gray, "--layers",
                      "0", "--roi", roi, "--migration", "2", "--grow", "1", "--depth", "0.25",
                      "--voxel-size", "1,1,1", "--no-curvature", "--no-smoothing1",
                      "--no-smoothing2"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line : {msg::kLoadingOverlaysForMesh, msg::kReadingRoiOverlays,
                             msg::kInsertingOverlays, "Growing overlays by 1 voxels\n",
                             msg::kAssigningOverlayColours})
        EXPECT_NE(r.err.find(line), std::string::npos) << line;
    auto mesh = ReadQxmFile(out);
    ASSERT_TRUE(mesh);
    size_t coloured = 0;
    for (const MeshVertex& v : mesh->vertices) {
        // White is the uncoloured default; every other vertex must carry the ROI's colour.
        if (v.red == 255 && v.green == 255 && v.blue == 255) continue;
        ASSERT_TRUE(v.red == 200 && v.green == 40 && v.blue == 90);
        // the slab grown by one voxel, and the faces around it
        EXPECT_GE(v.x, 6.5f);
        EXPECT_LE(v.x, 16.5f);
        ++coloured;
    }
    // More than 100 coloured vertices are required, so the test cannot pass with no colouring at
    // all.
    EXPECT_GT(coloured, 100u);
}

TEST_F(MeshTool, TheDecimationFollowsItsOptions) {
    // Builds a mesh with the given options, checks that the decimation message appears exactly
    // when expected, and returns the triangle count, or -1 if the file cannot be read.
    auto triangles = [&](std::vector<std::string> options, bool decimates) {
        std::vector<std::string> args = {"build-mesh", anat, cls, dir / "m.QxM"};
        args.insert(args.end(), options.begin(), options.end());
        ToolRun r = Tool(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find(msg::kDecimatingMesh) != std::string::npos, decimates);
        auto mesh = ReadQxmFile(dir / "m.QxM");
        return mesh ? mesh->TotalTriangles() : -1;
    };
    const int64_t all = triangles({"--no-decimation"}, false);
    const int64_t reduced = triangles({"--target-triangles", "300"}, true);
    EXPECT_GT(reduced, 0);
    // Asking for 300 triangles must leave fewer than half the triangles of the undecimated mesh.
    EXPECT_LT(reduced, all / 2);
}

TEST_F(MeshTool, UsageErrors) {
    // Each list is a usage error and must exit with 2: a missing argument, a clash of forms, or a
    // value out of range. The last argument names the case on failure.
    const std::vector<std::string> bad[] = {
        {"build-mesh"},
        {"build-mesh", "a.dat", "a.class"},
        {"build-mesh", "p.qxp", "--cube-faces"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--out", "n.QxM"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--layers", "2"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--gray", "g.gray", "--layers", "51"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--voxel-size", "0.05,1,1"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--voxel-size", "1,1"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--target-triangles", "-1"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--roi", "r.txt"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--gray", "g.gray", "--migration", "4"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--gray", "g.gray", "--grow", "51"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--gray", "g.gray", "--depth", "1.5"},
        {"build-mesh", "p.qxp", "--clip"},
    };
    for (const auto& args : bad) EXPECT_EQ(Tool(args).code, 2) << args.back();
    // A project file that does not exist is a failed run, exit 1, not a usage error.
    EXPECT_EQ(Tool({"build-mesh", dir / "none.qxp"}).code, 1);
}

}  // namespace
}  // namespace sulcan
