#pragma once
// Runs sulcan-tool in the test's process and keeps what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "app/tool/tool_commands.h"

namespace sulcan::testing {

struct ToolRun {
    int code;
    std::string out, err;
};

inline ToolRun Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = tool::RunTool(args, {out, err});
    return {code, out.str(), err.str()};
}

}  // namespace sulcan::testing
