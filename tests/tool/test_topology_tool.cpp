// sulcan-tool topology, fill-cavities and delete-satellites on a phantom: the road from a
// white matter with a satellite and a cavity to one that handle location accepts.
#include <gtest/gtest.h>

#include <sstream>

#include "app/tool/tool_commands.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace sulcan {
namespace {

using testing::Tool;
using testing::ToolRun;

TEST(TopologyTool, RepairsUntilTheHandlesCanBeLocated) {
    testing::TempDir dir;
    const std::string anat = dir / "p.dat", cls = dir / "p.class";
    // Size 48 with one handle, a cavity and a satellite gives every defect the repair steps below
    // have to remove.
    ASSERT_EQ(Tool({"phantom", "--size", "48", "--handles", "1", "--cavity", "--satellite", anat,
                    "--labels", cls})
                  .code,
              0);
    // Locating handles needs a single contiguous volume, so the two volumes make it fail with 1,
    // but the counts are still printed.
    ToolRun r = Tool({"topology", anat, cls, "--locate", "1"});
    EXPECT_EQ(r.code, 1);
    // The Euler characteristic follows volumes minus handles plus cavities: 2 - 1 + 1 = 2 here,
    // and 1 - 1 + 0 = 0 after the repair.
    EXPECT_EQ(r.out, "volumes: 2\ncavities: 1\neulerCharacteristic: 2.000\nhandles: 1\n");
    EXPECT_NE(r.err.find("Error - VOI contains more than one contiguous volume."),
              std::string::npos);

    // Each repair step writes a new classification from the previous one: satellites are deleted
    // first, then cavities are filled.
    r = Tool({"delete-satellites", anat, cls, dir / "a.class"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Tool({"fill-cavities", anat, dir / "a.class", dir / "b.class"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Tool({"topology", anat, dir / "b.class", "--locate", "2", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    // After the repair one handle remains and is located, so located equals handles.
    EXPECT_NE(r.out.find("\"volumes\": 1,\n  \"cavities\": 0,\n  \"eulerCharacteristic\": "
                         "\"0.000\",\n  \"handles\": 1,\n  \"located\": 1,\n  \"handle[0]\": "),
              std::string::npos)
        << r.out;
}

TEST(TopologyTool, UsageErrors) {
    // Each of these has a wrong argument count or a --locate value out of range, so each is a
    // usage error.
    const std::vector<std::string> bad[] = {{"topology", "a.dat"},
                                            {"topology", "a.dat", "a.class", "--locate", "3"},
                                            {"fill-cavities", "a.dat", "a.class"},
                                            {"delete-satellites", "a.dat", "a.class", "o", "x"}};
    for (const auto& args : bad) EXPECT_EQ(Tool(args).code, 2) << args[0];
    // Well-formed arguments naming missing files fail with 1, not 2.
    EXPECT_EQ(Tool({"topology", "missing.dat", "missing.class"}).code, 1);
}

}  // namespace
}  // namespace sulcan
