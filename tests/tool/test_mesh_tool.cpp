// sulcan-tool build-mesh on a phantom: from the volumes with options, from a project with its
// parameters, and the usage errors.
#include <gtest/gtest.h>

#include <sstream>

#include "app/tool/tool_commands.h"
#include "mesh/mesh_files.h"
#include "mesh/messages.h"
#include "project/project_file.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

struct ToolRun {
    int code;
    std::string out, err;
};

ToolRun Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = tool::RunTool(args, {out, err});
    return {code, out.str(), err.str()};
}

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
    std::string bytes;
    for (int32_t v : {32, 32, 32, 1, 0, 16, 16, 16, 0, 0, 1})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(uint32_t(v) >> shift));
    testing::WriteWholeFile(gray, bytes);
    ToolRun r = Tool({"build-mesh", anat, cls, out, "--cube-faces", "--no-smoothing2",
                      "--gray", gray, "--voxel-size", "1,1,1.5", "--no-curvature"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line : {"Adding 1 gray layer from file", msg::kCubeFacesLog,
                             msg::kDecimatingMesh, "Reduced mesh to", "bytes written to"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line;
    EXPECT_EQ(r.err.find(msg::kNoViewerAvailable), std::string::npos);
    auto mesh = ReadQxmFile(out);
    ASSERT_TRUE(mesh);
    EXPECT_NE(r.out.find("triangles: " + std::to_string(mesh->TotalTriangles()) + "\n"),
              std::string::npos)
        << r.out;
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
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Error: Unable to read gray matter from file"), std::string::npos);
}

TEST_F(MeshTool, UsageErrors) {
    const std::vector<std::string> bad[] = {
        {"build-mesh"},
        {"build-mesh", "a.dat", "a.class"},
        {"build-mesh", "p.qxp", "--cube-faces"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--out", "n.QxM"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--layers", "2"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--gray", "g.gray", "--layers", "51"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--voxel-size", "0.05,1,1"},
        {"build-mesh", "a.dat", "a.class", "m.QxM", "--voxel-size", "1,1"},
    };
    for (const auto& args : bad) EXPECT_EQ(Tool(args).code, 2) << args.back();
    EXPECT_EQ(Tool({"build-mesh", dir / "none.qxp"}).code, 1);
}

}  // namespace
}  // namespace sulcan
