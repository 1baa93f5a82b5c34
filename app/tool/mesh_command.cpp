// sulcan-tool build-mesh: "Build Visualisation" on the console, with a project's parameters or
// with the defaults and a few options, saving the mesh as .QxM or VRML.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "app/project_messages.h"
#include "app/tool/project_io.h"
#include "app/tool/report.h"
#include "mesh/build_job.h"
#include "platform/console/ConsoleUi.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "project/project_file.h"
#include "volume/CSulcanDoc.h"

namespace sulcan::tool {

const char* const kBuildMeshHelp =
    "usage: sulcan-tool build-mesh PROJECT.qxp [--out FILE]\n"
    "       sulcan-tool build-mesh ANAT CLASS OUT [options]\n"
    "\n"
    "Builds the surface mesh of the white matter in the VOI, as \"Build Visualisation\" does,\n"
    "prints the job's log and the mesh's counts and bounds, and saves it in the format its name\n"
    "asks for: .surf.gii/.gii GIFTI, .white/.pial/... FreeSurfer, .stl, .obj, .ply, .wrl VRML,\n"
    "any other name the binary .QxM format. GIFTI, FreeSurfer, STL, OBJ and PLY points are in\n"
    "the world coordinates (RAS mm) of the scan the anatomy was imported from (see \"import\"),\n"
    "so the surface overlays that scan; without an import, in the build's millimetres.\n"
    "With a project, its anatomy, classification (and\n"
    "VOI) and visualisation parameters are used, and the mesh goes to the project's output\n"
    "file unless --out names another. With ANAT CLASS the default parameters apply, changed by\n"
    "the options below.\n"
    "Ctrl+C cancels.\n"
    "\n"
    "options:\n"
    "  --out FILE        (with a project) write the mesh to FILE\n"
    "  --gray F.gray     gray matter graph file whose layers thicken the solid\n"
    "  --layers N        render the surface between gray layers N and N+1, 0..50 (default 1\n"
    "                    with --gray; 0, the white/gray boundary, without)\n"
    "  --cube-faces      the exposed voxel faces instead of marching cubes\n"
    "  --voxel-size X,Y,Z  millimetres per voxel, each 0.1..10 (default 0.9375,0.9375,1.2)\n"
    "  --no-smoothing1   skip the smoothing before the decimation\n"
    "  --no-smoothing2   skip the smoothing after the decimation\n"
    "  --target-triangles N  decimate towards N triangles (default 15000)\n"
    "  --no-decimation   skip the decimation\n"
    "  --no-curvature    plain white instead of brightness from the local curvature\n"
    "  --roi F, --functional F, --cut F  colour the mesh with the points of overlay file F\n"
    "                    (repeatable; needs --gray, whose layer 1 the points mostly lie in)\n"
    "  --clip            functional points only where an ROI point lies (reads the ROIs)\n"
    "  --migration M     0 layer-1 points only, 1 and migrate them out through the gray\n"
    "                    layers, 2 points in any voxel, 3 any voxel and migrate (default 3)\n"
    "  --grow N          grow the overlays by N voxels into uncoloured ones, 0..50 (default 0)\n"
    "  --depth D         how far the curvature darkens overlay colours, 0..1 (default 0.5)\n"
    "  --format F        write OUT as F whatever its name: qxm, vrml, gifti, freesurfer,\n"
    "                    stl, obj, ply\n"
    "  --coordinates C   the points of GIFTI, FreeSurfer, STL, OBJ and PLY files: world\n"
    "                    (default), mm (the build's millimetres, as .QxM holds them) or voxel\n"
    "  --json            machine-readable output\n";

namespace {

using Flag = ProjectSettings::Flag;

// Where the mesh goes: VRML as the project's format 2; everything else is format 0, the
// binary format unless the name (or --format) asks for one of other tools.
void SetOutput(ProjectSettings& s, const std::string& path, std::optional<SurfaceFormat> format) {
    // For example, "out.wrl" gives 2 and "out.stl" gives 0, while --format vrml with "out.stl"
    // gives 2. The path is stored absolute, and SaveOutput is set so the build writes the file.
    s.SetFileName(ProjectFile::Output, MakeAbsolutePath(path, ""));
    s.SetOutputFormat(format.value_or(SurfaceFormatOfName(path)) == SurfaceFormat::Vrml ? 2 : 0);
    s.SetFlag(Flag::SaveOutput, 1);
}

// --format and --coordinates; an error text or "".
std::string ParseSurfaceOutput(const Args& args, SurfaceOutput& output) {
    // An unknown name leaves output.format empty and returns the error. An absent option leaves
    // that field of output untouched.
    if (auto name = args.Value("format")) {
        output.format = SurfaceFormatNamed(*name);
        if (!output.format) return "unknown --format " + *name;
    }
    if (auto name = args.Value("coordinates")) {
        const auto frame = SurfaceFrameNamed(*name);
        if (!frame) return "--coordinates must be world, mm or voxel";
        output.frame = *frame;
    }
    return {};
}

// Reads three floats separated by commas; extraction skips spaces before a number or a comma.
// "0.9,0.9,1.2" passes, "1;2;3" fails on the comma test, and "1,2,3x" or "1,2,3 " fail the final
// end check.
bool ParseVoxelSize(const std::string& text, float v[3]) {
    std::istringstream in(text);
    char comma = ',';
    for (int i = 0; i < 3; ++i)
        if (!(in >> v[i]) || (i < 2 && !(in >> comma)) || comma != ',') return false;
    return in.peek() == std::char_traits<char>::eof();
}

// The overlay lists and their switches; an error text or "".
std::string ApplyOverlayOptions(const Args& args, ProjectSettings& s) {
    // Each list option needs --gray. Files are added as absolute paths, and AddListEntry refusing
    // one ends with "too many".
    const std::pair<const char*, OverlayList> lists[] = {
        {"roi", OverlayList::Roi}, {"functional", OverlayList::Functional},
        {"cut", OverlayList::Cut}};
    for (const auto& [option, list] : lists) {
        if (!args.Has(option)) continue;
        // the colours are placed through the gray layers of the graph file
        if (!args.Has("gray")) return std::string("--") + option + " needs --gray";
        for (const std::string& file : args.Values(option))
            if (!s.AddListEntry(list, MakeAbsolutePath(file, "")))
                return std::string("too many --") + option + " files";
    }
    // The display flags follow only whether each option was given.
    s.SetFlag(Flag::OverlayRois, args.Has("roi"));
    s.SetFlag(Flag::OverlayFunctional, args.Has("functional"));
    s.SetFlag(Flag::OverlayCuts, args.Has("cut"));
    s.SetFlag(Flag::ClipFunctionalToRois, args.Has("clip"));
    // Each number starts from the project's current value and is written back only when Int or
    // Real returns no error text. The ranges are 0..3, 0..50 and 0..1.
    long value = s.migrationMode();
    if (std::string e = args.Int("migration", 0, 3, value); !e.empty()) return e;
    s.SetMigrationMode(int32_t(value));
    value = s.growVoxels();
    if (std::string e = args.Int("grow", 0, 50, value); !e.empty()) return e;
    s.SetGrowVoxels(int32_t(value));
    double depth = s.modulationDepth();
    if (std::string e = args.Real("depth", 0, 1, depth); !e.empty()) return e;
    s.SetModulationDepth(float(depth));
    return {};
}

// The parameters of the ANAT CLASS form over the defaults; an error text or "".
std::string ApplyOptions(const Args& args, ProjectSettings& s) {
    // Builds on the settings already in s: gray file and layer, voxel size, isosurfacer, overlays,
    // curvature, both smoothing passes and the decimation. The first error stops it, with the
    // earlier settings already applied.
    long layers = 0;
    if (auto gray = args.Value("gray")) {
        s.SetFileName(ProjectFile::GrayGraph, MakeAbsolutePath(*gray, ""));
        // With --gray the layer defaults to 1 and may be 0..50.
        layers = 1;
        if (std::string e = args.Int("layers", 0, 50, layers); !e.empty()) return e;
    } else if (args.Has("layers")) {
        // Without --gray only 0 is accepted. Any other value gets the --gray message instead of
        // Int's own text.
        if (std::string e = args.Int("layers", 0, 0, layers); !e.empty())
            return "--layers above 0 needs --gray";
    }
    s.SetGrayLayers(int32_t(layers));
    if (auto text = args.Value("voxel-size")) {
        float v[3];
        // SetVoxelSize refusing a value gives the same error as a text that does not parse.
        if (!ParseVoxelSize(*text, v) || !s.SetVoxelSize(v[0], v[1], v[2]))
            return "bad --voxel-size " + *text + " (three sizes 0.1..10)";
    }
    if (args.Has("cube-faces")) s.SetIsosurfacer(0);
    if (std::string e = ApplyOverlayOptions(args, s); !e.empty()) return e;
    if (args.Has("no-curvature")) s.SetFlag(Flag::CurvatureBrightness, 0);
    SmoothingParameters p = s.smoothing1();
    // A no-smoothing switch sets skip to 1. Without it the existing skip is kept, never cleared.
    p.skip = args.Has("no-smoothing1") ? 1 : p.skip;
    s.SetSmoothing1(p);
    p = s.smoothing2();
    p.skip = args.Has("no-smoothing2") ? 1 : p.skip;
    s.SetSmoothing2(p);
    DecimationParameters d = s.decimation();
    long target = d.targetTriangles;
    // The target may be 0..100000000, and --no-decimation sets skip independently of it.
    if (std::string e = args.Int("target-triangles", 0, 100000000, target); !e.empty()) return e;
    d.targetTriangles = int32_t(target);
    d.skip = args.Has("no-decimation") ? 1 : d.skip;
    s.SetDecimation(d);
    return {};
}

// Loads the project file and the volumes it names; prints why not.
bool LoadFromProject(CSulcanDoc& doc, Ui& ui, const std::string& path, Streams io) {
    // Settings are loaded straight into the document, so LoadProject below works on the project's
    // settings.
    if (!LoadProjectFile(doc.settings(), path)) {
        io.err << "sulcan-tool: " << path << ": " << msg::kInvalidProjectFile << "\n";
        return false;
    }
    const ProjectSettings& s = doc.settings();
    const std::string anat = s.FileName(ProjectFile::Anatomy, true);
    const std::string cls = s.FileName(ProjectFile::Classification, true);
    // When both names are empty, the message names the anatomy.
    if (anat.empty() || cls.empty()) {
        io.err << "sulcan-tool: " << path << ": the project names no "
               << (anat.empty() ? "anatomy" : "classification") << " file\n";
        return false;
    }
    return LoadProject(doc, ui, anat, cls, io);
}

// Reports the built mesh's counts and bounds. The file name and byte count are added only when the
// summary says the mesh was saved.
void ReportMesh(const SurfaceMesh& mesh, const BuildSummary& summary, const ProjectSettings& s,
                Report& r) {
    r.Add("triangles", (long long)mesh.TotalTriangles());
    r.Add("strips", mesh.stripCount());
    r.Add("separateTriangles", mesh.triangleCount);
    r.Add("vertices", (long long)mesh.vertices.size());
    const char* names[6] = {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"};
    for (int k = 0; k < 6; ++k) r.Add(std::string("bounds.") + names[k], double(mesh.bounds[size_t(k)]));
    if (summary.saved) {
        r.Add("file", s.FileName(ProjectFile::Output, true));
        r.Add("bytes", (long long)summary.bytesWritten);
    }
}

}  // namespace

// Chooses between the project form (one positional) and the ANAT CLASS OUT form (three), and
// checks the options against the form. It then loads the volumes, sets the output, runs the build
// task and reports. Returns kExitUsage, kExitFailure or kExitCancelled for the matching problem,
// and kExitFailure also when a requested save did not happen.
int RunBuildMesh(const std::vector<std::string>& argv, Streams io) {
    Args args;
    // Three lists: options taking a value, switches, and the list options read through Values.
    std::string error = args.Parse(
        argv, ArgSpec{{"out", "gray", "layers", "voxel-size", "roi", "functional", "cut",
                       "migration", "grow", "depth", "target-triangles", "format", "coordinates"},
                      {"cube-faces", "no-smoothing1", "no-smoothing2", "no-curvature", "clip",
                       "no-decimation", "json", "help"},
                      {"roi", "functional", "cut"}});
    if (args.Has("help")) {
        io.out << kBuildMeshHelp;
        return kExitOk;
    }
    const auto& pos = args.positional();
    const bool fromProject = pos.size() == 1;
    if (error.empty() && pos.size() != 1 && pos.size() != 3)
        error = "give PROJECT.qxp or ANAT CLASS OUT";
    // Build parameters come from the project in that form. Each listed option found overwrites
    // error, so the message names the last one in this list order.
    if (error.empty() && fromProject)
        for (const char* o : {"gray", "layers", "voxel-size", "cube-faces", "no-smoothing1",
                              "no-smoothing2", "no-curvature", "roi", "functional", "cut",
                              "clip", "migration", "grow", "depth", "target-triangles",
                              "no-decimation"})
            if (args.Has(o)) error = std::string("--") + o + " goes with ANAT CLASS, not a project";
    if (error.empty() && !fromProject && args.Has("out"))
        error = "--out goes with a project; give OUT after ANAT CLASS";
    CSulcanDoc doc;
    SurfaceOutput output;
    // Output format and frame are checked for both forms. ApplyOptions writes into the document's
    // settings before any file is loaded.
    if (error.empty()) error = ParseSurfaceOutput(args, output);
    if (error.empty() && !fromProject) error = ApplyOptions(args, doc.settings());
    if (!error.empty()) {
        io.err << "sulcan-tool build-mesh: " << error << "\n" << kBuildMeshHelp;
        return kExitUsage;
    }

    ConsoleUi ui(io.answers, io.err);
    if (fromProject ? !LoadFromProject(doc, ui, pos[0], io)
                    : !LoadProject(doc, ui, pos[0], pos[1], io))
        return kExitFailure;
    ProjectSettings& s = doc.settings();
    // --out is refused in the ANAT CLASS form, so at most one of these two calls runs.
    if (!fromProject) SetOutput(s, pos[2], output.format);
    if (auto out = args.Value("out")) SetOutput(s, *out, output.format);
    s.SetFlag(Flag::StartViewer, 0);  // no viewer on the console

    WorkerTask task;
    std::unique_ptr<SurfaceMesh> mesh;
    BuildSummary summary;
    // After RunTask, mesh and summary hold what the task produced.
    MakeSummarisedBuildTask(task, doc, ui, mesh, summary, output);
    RunTask(task, io);
    // Cancellation is checked before the mesh, so a cancelled build exits kExitCancelled even if a
    // mesh exists.
    if (task.CancelRequested()) return kExitCancelled;
    // A build that ends without a mesh and without a cancel is a failure.
    if (!mesh) {
        io.err << "sulcan-tool: no mesh was built\n";
        return kExitFailure;
    }
    Report report;
    ReportMesh(*mesh, summary, s, report);
    args.Has("json") ? report.PrintJson(io.out) : report.PrintText(io.out);
    // A project without SaveOutput builds and reports the mesh but only warns. A save that was
    // asked for and failed makes the exit code kExitFailure.
    if (!summary.saveAsked) io.err << "sulcan-tool build-mesh: the project saves no output file\n";
    return summary.saveAsked && !summary.saved ? kExitFailure : kExitOk;
}

}  // namespace sulcan::tool
