/*
 * Picks a subcommand by exact name from a fixed table and runs it, after moving every "--answer
 * TEXT" pair from its arguments into io.answers so commands see only their own options. Two
 * exceptions from a command become exit codes: an unanswered question gives 2 and running out of
 * memory gives 1. Anything else thrown leaves RunTool uncaught. PrintHelp lists the same table, to
 * out for a help request or no arguments, and to err after an unknown command.
 */
#include <new>
#include <ostream>

#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "platform/console/ConsoleUi.h"

namespace sulcan::tool {

namespace {

// The order here is the order of the help listing; lookup is linear and the first matching name
// wins.
const Command kCommands[] = {
    {"phantom", "write a synthetic brain-like anatomy volume", kPhantomHelp, RunPhantom},
    {"info", "print the settings of a project or the size of an anatomy file", kInfoHelp,
     RunInfo},
    {"new-project", "write a project file on an anatomy as File > New project makes it",
     kNewProjectHelp, RunNewProject},
    {"import", "make an anatomy file from a NIfTI scan or a DICOM folder, correctly oriented",
     kImportHelp, RunImport},
    {"export", "write a classification, gray layers or anatomy as NIfTI on the source's grid",
     kExportHelp, RunExport},
    {"import-slices", "make an anatomy file from a folder of scanner slice files",
     kImportSlicesHelp, RunImportSlices},
    {"select-white", "select the white matter connected to a voxel", kSelectWhiteHelp,
     RunSelectWhite},
    {"relabel", "apply a whole-volume relabelling command to a classification", kRelabelHelp,
     RunRelabel},
    {"grow-gray", "grow gray matter layers and save the selected sheets as a gray file",
     kGrowGrayHelp, RunGrowGray},
    {"classify", "classify the VOI into white matter, CSF and unknown", kClassifyHelp,
     RunClassify},
    {"threshold", "classify the VOI by an intensity level, optionally growing the white",
     kThresholdHelp, RunThreshold},
    {"slice-tiff", "write one slice picture with its overlays as a TIFF file", kSliceTiffHelp,
     RunSliceTiff},
    {"topology", "count the white matter's volumes, cavities and handles; locate the handles",
     kTopologyHelp, RunTopology},
    {"fill-cavities", "turn background enclosed by white matter into white matter",
     kFillCavitiesHelp, RunFillCavities},
    {"delete-satellites", "keep only the largest white matter volume of the VOI",
     kDeleteSatellitesHelp, RunDeleteSatellites},
    {"edit", "replay an edit journal on a classification", kEditHelp, RunEdit},
    {"build-mesh", "build the surface mesh of the VOI and save it as .QxM or VRML",
     kBuildMeshHelp, RunBuildMesh},
    {"convert-mesh", "write a surface in another format (QxM, VRML, GIFTI, FreeSurfer, STL, OBJ, PLY)",
     kConvertMeshHelp, RunConvertMesh},
    {"render", "draw a mesh as the 3D viewer does and write the picture as TIFF", kRenderHelp,
     RunRender},
    {"movie", "make the frames of a movie script as numbered TIFF files", kMovieHelp, RunMovie},
};

void PrintHelp(std::ostream& out) {
    out << "usage: sulcan-tool COMMAND [options]\n"
           "\n"
           "The headless command line of Sulcan, for anatomical work on brain MR volumes.\n"
           "\n"
           "commands:\n";
    for (const Command& c : kCommands) {
        std::string name = c.name;
        // Pads names to a 15-character column: "info" gets 11 spaces, while "delete-satellites"
        // (17 characters) gets a single one.
        out << "  " << name << std::string(name.size() < 15 ? 15 - name.size() : 1, ' ')
            << c.summary << "\n";
    }
    out << "\n\"sulcan-tool COMMAND --help\" describes a command.\n"
           "A question a command asks is answered by the next \"--answer TEXT\" (a button's\n"
           "name, such as OK, Cancel, Yes or No); without one the command stops with code 2.\n"
           "Exit codes: 0 success, 1 failure, 2 usage or unanswered question, 3 cancelled.\n";
}

}  // namespace

int RunTool(const std::vector<std::string>& argv, Streams io) {
    // Only the first argument is checked, so "COMMAND --help" goes on to the command itself.
    if (argv.empty() || argv[0] == "--help" || argv[0] == "-h" || argv[0] == "help") {
        PrintHelp(io.out);
        // Help is printed in both cases, but no arguments at all counts as a usage error.
        return argv.empty() ? kExitUsage : kExitOk;
    }
    for (const Command& c : kCommands) {
        if (argv[0] != c.name) continue;
        std::vector<std::string> rest;
        for (size_t i = 1; i < argv.size(); ++i) {
            // A trailing "--answer" with no text, or the "--answer=TEXT" form, is passed on to the
            // command's own parser, which will treat it as an option; an "--answer" pair is lifted
            // even where it follows an option that wanted a value.
            if (argv[i] == "--answer" && i + 1 < argv.size())
                io.answers.push_back(argv[++i]);
            else
                rest.push_back(argv[i]);
        }
        try {
            return c.run(rest, io);
        } catch (const UnansweredQuestion& q) {
            io.err << q.what() << "\n";
            // Matches the help text: an unanswered question exits with code 2, the same as a usage
            // error.
            return kExitUsage;
        } catch (const std::bad_alloc&) {
            io.err << "sulcan-tool: out of memory\n";
            return kExitFailure;
        }
    }
    // Reached only when no table name matched the first argument.
    io.err << "sulcan-tool: unknown command \"" << argv[0] << "\"\n\n";
    PrintHelp(io.err);
    return kExitUsage;
}

}  // namespace sulcan::tool
