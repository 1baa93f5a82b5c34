/*
 * Declares the subcommands' entry points, their help texts and the two records RunTool uses to
 * dispatch to them: a Command row naming the function and text, and the Streams every command
 * writes to.
 */
#pragma once
// The subcommands of sulcan-tool. Each takes its arguments after the subcommand name and
// returns an ExitCode.
#include <iosfwd>
#include <string>
#include <vector>

namespace sulcan::tool {

// Passed by value, so each copy shares the two output streams but holds its own answers vector;
// RunTool fills answers before calling the command.
struct Streams {
    std::ostream& out;
    std::ostream& err;
    // Answers to the questions a command may ask, in order ("--answer TEXT", any command).
    std::vector<std::string> answers = {};
};

// One row of the dispatch table; name is compared exactly with the first argument.
struct Command {
    const char* name;
    const char* summary;
    const char* help;  // full usage text for "--help"
    // Receives the arguments after the subcommand name with every "--answer TEXT" pair already
    // removed; returns an ExitCode value as int.
    int (*run)(const std::vector<std::string>& args, Streams io);
};

int RunPhantom(const std::vector<std::string>& args, Streams io);
int RunInfo(const std::vector<std::string>& args, Streams io);
int RunNewProject(const std::vector<std::string>& args, Streams io);
int RunImportSlices(const std::vector<std::string>& args, Streams io);
int RunImport(const std::vector<std::string>& args, Streams io);
int RunExport(const std::vector<std::string>& args, Streams io);
int RunSelectWhite(const std::vector<std::string>& args, Streams io);
int RunRelabel(const std::vector<std::string>& args, Streams io);
int RunGrowGray(const std::vector<std::string>& args, Streams io);
int RunClassify(const std::vector<std::string>& args, Streams io);
int RunThreshold(const std::vector<std::string>& args, Streams io);
int RunSliceTiff(const std::vector<std::string>& args, Streams io);
int RunTopology(const std::vector<std::string>& args, Streams io);
int RunFillCavities(const std::vector<std::string>& args, Streams io);
int RunDeleteSatellites(const std::vector<std::string>& args, Streams io);
int RunEdit(const std::vector<std::string>& args, Streams io);
int RunBuildMesh(const std::vector<std::string>& args, Streams io);
int RunConvertMesh(const std::vector<std::string>& args, Streams io);
int RunRender(const std::vector<std::string>& args, Streams io);
int RunMovie(const std::vector<std::string>& args, Streams io);

// Constant-initialised pointers to literals, so they hold their values before the command table in
// another file is built from them.
extern const char* const kPhantomHelp;
extern const char* const kInfoHelp;
extern const char* const kNewProjectHelp;
extern const char* const kImportSlicesHelp;
extern const char* const kImportHelp;
extern const char* const kExportHelp;
extern const char* const kSelectWhiteHelp;
extern const char* const kRelabelHelp;
extern const char* const kGrowGrayHelp;
extern const char* const kClassifyHelp;
extern const char* const kThresholdHelp;
extern const char* const kSliceTiffHelp;
extern const char* const kTopologyHelp;
extern const char* const kFillCavitiesHelp;
extern const char* const kDeleteSatellitesHelp;
extern const char* const kEditHelp;
extern const char* const kBuildMeshHelp;
extern const char* const kConvertMeshHelp;
extern const char* const kRenderHelp;
extern const char* const kMovieHelp;

// The whole tool: argv without the program name.
int RunTool(const std::vector<std::string>& argv, Streams io);

}  // namespace sulcan::tool
