// sulcan-tool topology, fill-cavities and delete-satellites: the white matter topology of the
// VOI and its two repairs, as the "White matter topology" dialog runs them.
#include <algorithm>
#include <ostream>

#include "app/tool/project_io.h"
#include "app/tool/report.h"
#include "platform/console/ConsoleUi.h"
#include "platform/format.h"
#include "segment/topology_jobs.h"
#include "volume/CSulcanDoc.h"

namespace sulcan::tool {

// Printed to out for "--help" and to err after every usage error of the command.
const char* const kTopologyHelp =
    "usage: sulcan-tool topology ANAT CLASS [options]\n"
    "\n"
    "Analyses the white matter of the VOI: the number of distinct (26-connected) volumes, of\n"
    "cavities (enclosed 6-connected background), the Euler characteristic and from them the\n"
    "number of handles. With --locate it then locates every handle and prints its position\n"
    "in classification coordinates (refused while there are satellites or cavities).\n"
    "Ctrl+C cancels.\n"
    "\n"
    "options:\n"
    "  --voi x0,y0,z0,x1,y1,z1  box to analyse (default: the classification file's VOI)\n"
    "  --locate 1|2      locate the handles by removing (1) or adding (2) matter\n"
    "  --json            machine-readable output\n";

const char* const kFillCavitiesHelp =
    "usage: sulcan-tool fill-cavities ANAT CLASS OUT.class [options]\n"
    "\n"
    "Turns every background voxel of the VOI that white matter encloses (6-connected\n"
    "background not reaching the box of the labelled voxels' faces) into white matter and\n"
    "writes the classification to OUT.class. Enclosed CSF becomes white; when enclosed gray\n"
    "matter is replaced, all gray matter of the volume is deleted.\n"
    "\n"
    "options:\n"
    "  --voi x0,y0,z0,x1,y1,z1  box to work in (default: the classification file's VOI)\n";

const char* const kDeleteSatellitesHelp =
    "usage: sulcan-tool delete-satellites ANAT CLASS OUT.class [options]\n"
    "\n"
    "Keeps only the largest 26-connected white matter volume of the VOI (the first in scan\n"
    "order among equals), turns the other white matter of the VOI into unknown and writes the\n"
    "classification to OUT.class.\n"
    "\n"
    "options:\n"
    "  --voi x0,y0,z0,x1,y1,z1  box to work in (default: the classification file's VOI)\n";

namespace {

using namespace PackedVoxel;

// A document loaded from ANAT and CLASS with the --voi option applied; `code` tells (after
// printing why) when it could not be had.
struct Loaded {
    // Loaded from the first two positional arguments, ANAT and CLASS.
    CSulcanDoc doc;
    // Stays kExitOk on success; otherwise kExitFailure for a failed load or kExitUsage for a bad
    // --voi.
    int code = kExitOk;
};

// Indexes pos[0] and pos[1] unchecked, so callers must first make sure there are at least two
// positional arguments; both callers check the count before calling.
void LoadWithVoi(Loaded& l, ConsoleUi& ui, const Args& args, const char* command,
                 Streams io) {
    const auto& pos = args.positional();
    if (!LoadProject(l.doc, ui, pos[0], pos[1], io)) {
        l.code = kExitFailure;
        return;
    }
    // Starts from the loaded VOI, the default the help texts name for an absent --voi.
    VoiBox voi = l.doc.GetVoi();
    if (std::string e = ParseVoiOption(args, l.doc.dims(), voi); !e.empty()) {
        io.err << "sulcan-tool " << command << ": " << e << "\n";
        l.code = kExitUsage;
        return;
    }
    // Set only after the option passed, so the document keeps its loaded VOI when the parse fails.
    l.doc.SetVoi(voi);
}

// Runs tasks on the console and notes whether the user cancelled one.
WorkerRunner ConsoleRunner(Streams io, bool& cancelled) {
    // io is copied into the lambda but cancelled is held by reference, so the bool must outlive
    // the runner; each caller declares it just before building the runner.
    return [io, &cancelled](WorkerTask& task) {
        const WorkerResult result = RunTask(task, io);
        // Sticky: once any task was cancelled it stays true, even if later tasks run to their end.
        cancelled = cancelled || task.CancelRequested();
        return result;
    };
}

// Lets a Ctrl+C end with code 3 and any other failure with code 1.
int NotDone(bool cancelled) { return cancelled ? kExitCancelled : kExitFailure; }

void ReportSummary(const ProjectSettings& s, Report& r) {
    const TopologySummary& t = s.topology();
    r.Add("volumes", t.volumeCount);
    r.Add("cavities", t.cavityCount);
    // The stored count is divided by 8, so eulerTimes8 = 16 prints "2.000".
    r.Add("eulerCharacteristic", Format("%.3f", t.eulerTimes8 * 0.125));
    r.Add("handles", t.handleCount);
}

void ReportHandles(const ProjectSettings& s, Report& r) {
    r.Add("located", s.topology().handlesLocated);
    for (size_t i = 0; i < s.handles().size(); ++i) {
        // Each handle is a packed voxel position, decoded with X, Y and Z into keys "handle[0]",
        // "handle[1]" and so on.
        const uint32_t p = s.handles()[i];
        r.Add("handle[" + std::to_string(i) + "]",
              Format("%d,%d,%d", X(p), Y(p), Z(p)));
    }
}

// Counts across the whole classification, not just the VOI.
int CountWhite(const CSulcanDoc& doc) {
    return int(std::count_if(doc.classification().begin(), doc.classification().end(),
                             [](uint8_t v) { return TissueOf(v) == White; }));
}

using Repair = int (*)(CSulcanDoc&, Ui&, const WorkerRunner&);

// Shared body of fill-cavities and delete-satellites: parse, load with the VOI, repair, print the
// white count before and after, and save to OUT.class.
int RunRepairCommand(const std::vector<std::string>& argv, Streams io, const char* command,
                     const char* help, Repair repair) {
    Args args;
    // "voi" takes a value and "help" is a flag; nothing is repeatable.
    std::string error = args.Parse(argv, ArgSpec{{"voi"}, {"help"}, {}});
    if (args.Has("help")) {
        io.out << help;
        return kExitOk;
    }
    // The count is checked only after a clean parse, so a parse error's message takes precedence.
    if (error.empty() && args.positional().size() != 3) error = "give ANAT CLASS OUT.class";
    if (!error.empty()) {
        io.err << "sulcan-tool " << command << ": " << error << "\n" << help;
        return kExitUsage;
    }
    ConsoleUi ui(io.answers, io.err);
    Loaded l;
    LoadWithVoi(l, ui, args, command, io);
    if (l.code != kExitOk) return l.code;
    const int before = CountWhite(l.doc);
    bool cancelled = false;
    // Any result other than 1 stops here without saving, so OUT.class is not written.
    if (repair(l.doc, ui, ConsoleRunner(io, cancelled)) != 1) return NotDone(cancelled);
    io.out << "white voxels: " << before << " -> " << CountWhite(l.doc) << "\n";
    // Save's result becomes the exit code.
    return Save(l.doc, ui, args.positional()[2], io);
}

}  // namespace

int RunTopology(const std::vector<std::string>& argv, Streams io) {
    Args args;
    std::string error = args.Parse(argv, ArgSpec{{"voi", "locate"}, {"json", "help"}, {}});
    if (args.Has("help")) {
        io.out << kTopologyHelp;
        return kExitOk;
    }
    long method = 0;
    if (error.empty() && args.positional().size() != 2) error = "give ANAT CLASS";
    // Validated only when given; method stays 0 otherwise, which skips locating below. An empty
    // return means the value is 1 or 2.
    if (error.empty() && args.Has("locate")) error = args.Int("locate", 1, 2, method);
    if (!error.empty()) {
        io.err << "sulcan-tool topology: " << error << "\n" << kTopologyHelp;
        return kExitUsage;
    }
    ConsoleUi ui(io.answers, io.err);
    Loaded l;
    LoadWithVoi(l, ui, args, "topology", io);
    if (l.code != kExitOk) return l.code;
    bool cancelled = false;
    // One runner serves both the analysis and the location, so cancelled covers either.
    const WorkerRunner run = ConsoleRunner(io, cancelled);
    if (!AnalyseTopology(l.doc, ui, run)) return NotDone(cancelled);
    Report report;
    ReportSummary(l.doc.settings(), report);
    int code = kExitOk;
    if (method != 0) {
        // The summary is already in the report, so it is still printed when locating fails; only
        // the exit code changes.
        if (LocateHandles(l.doc, ui, int(method), run))
            ReportHandles(l.doc.settings(), report);
        else
            code = NotDone(cancelled);  // refused, with the reason shown, or cancelled
    }
    args.Has("json") ? report.PrintJson(io.out) : report.PrintText(io.out);
    return code;
}

int RunFillCavities(const std::vector<std::string>& argv, Streams io) {
    return RunRepairCommand(argv, io, "fill-cavities", kFillCavitiesHelp, FillCavities);
}

int RunDeleteSatellites(const std::vector<std::string>& argv, Streams io) {
    return RunRepairCommand(argv, io, "delete-satellites", kDeleteSatellitesHelp,
                            DeleteSatellites);
}

}  // namespace sulcan::tool
