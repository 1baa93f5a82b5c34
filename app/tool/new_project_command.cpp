/*
 * Implements the new-project command: it turns the command line into absolute file names, builds a
 * document the way the GUI's new-project path does, and saves a project file. RunNewProject checks
 * the arguments and the output folder, imports a NIfTI or DICOM anatomy first when IsScanToImport
 * says so, and then calls LoadInputs, which loads the anatomy and checks the classification's size
 * against it. WriteNewProject then sets up the defaults, loads the classification, saves it with a
 * VOI if one was given, and writes the project. File locations come from an in-memory profile, and
 * each failure prints a message and returns an exit code.
 */
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/project_messages.h"
#include "app/scan_file_commands.h"
#include "app/tool/project_io.h"
#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "platform/MemoryProfile.h"
#include "platform/console/ConsoleUi.h"
#include "platform/paths.h"
#include "project/project_file.h"
#include "volume/CSulcanDoc.h"
#include "volume/anatomy_commands.h"
#include "volume/class_commands.h"
#include "volume/new_project.h"

namespace sulcan::tool {

const char* const kNewProjectHelp =
    "usage: sulcan-tool new-project ANAT OUT.qxp [options]\n"
    "\n"
    "Writes a project file on the anatomy ANAT as File > \"New project\" makes it: the whole\n"
    "volume as VOI, no classification yet, the default parameters, and the gray, mesh,\n"
    "picture and movie files named after the project in the default folders of \"File\n"
    "Locations\" (3DMeshes, TIFFs and Movies beside OUT.qxp, made when missing). Names in\n"
    "the project's folder are stored relative to it, so the folder can be moved as a whole.\n"
    "An existing OUT.qxp is replaced.\n"
    "ANAT may be a NIfTI scan or a DICOM folder: it is imported first, as \"New project\"\n"
    "does, into NAME.dat beside OUT.qxp with its sidecar (see \"sulcan-tool import\"; an\n"
    "existing NAME.dat is replaced only with --answer Yes).\n"
    "\n"
    "options:\n"
    "  --class FILE      the project's classification, with its VOI and parameters, as\n"
    "                    \"Load classification\" takes it; its size must be the anatomy's\n"
    "  --voi x0,y0,z0,x1,y1,z1  the VOI; the classification (FILE's labels, or none) is\n"
    "                    saved with it as NAME.Class beside OUT.qxp, where \"Save\n"
    "                    classification\" puts it (an existing one is kept as\n"
    "                    NAME.Class.backup), and the project names that file\n";

namespace {

// The files as the GUI's dialogs give them: absolute, taken against the working folder.
struct NewProjectFiles {
    // Both are made absolute in RunNewProject; anatomy is replaced by the imported NAME.dat when
    // the input is a scan to import.
    std::string anatomy, project;
    // Empty when --class is not given; then no classification is size-checked or loaded.
    std::optional<std::string> classification;
};

// Prints the error followed by the whole help text, and returns kExitUsage so that bad arguments
// can be told apart from failed work.
int UsageError(const std::string& error, Streams io) {
    io.err << "sulcan-tool new-project: " << error << "\n" << kNewProjectHelp;
    return kExitUsage;
}

// The classification file's size against the anatomy's, read where no size question comes up
// (a document without anatomy takes any size).
bool ClassSizeMatches(const std::string& path, const VolumeDims& dims, Ui& ui, Streams io) {
    // Only the header of this throwaway document's read is used: a 256x256x128 file passes against
    // a 256x256x128 anatomy, while 256x256x129 fails and both sizes are printed.
    CSulcanDoc probe;
    const std::optional<ClassFileContents> contents = ReadClassFile(probe, ui, path);
    if (!contents) {
        io.err << "sulcan-tool: cannot read classification " << path << "\n";
        return false;
    }
    const VolumeDims& d = contents->header.dims;
    if (d == dims) return true;
    io.err << "sulcan-tool: classification " << path << " is " << d.x << "x" << d.y << "x"
           << d.z << ", the anatomy " << dims.x << "x" << dims.y << "x" << dims.z << "\n";
    return false;
}

// The anatomy into the document, and the classification's size checked against it.
bool LoadInputs(CSulcanDoc& doc, Ui& ui, const NewProjectFiles& files, Streams io) {
    // The anatomy has to load first, because doc.dims() only gives the anatomy's size once it is
    // in the document.
    if (!LoadAnatomyOrSay(doc, ui, files.anatomy, io)) return false;
    return !files.classification ||
           ClassSizeMatches(*files.classification, doc.dims(), ui, io);
}

// Writes the classification under the default class file name with the given VOI. Only after the
// write succeeds does the document take that VOI and name the file, so a failed write leaves the
// settings untouched.
bool SaveClassificationWithVoi(CSulcanDoc& doc, Ui& ui, const FileLocations& locations,
                               const VoiBox& voi, Streams io) {
    const std::string path = DefaultClassName(doc.settings(), locations);
    if (!WriteClassFile(doc, ui, voi, path)) {
        io.err << "sulcan-tool: writing " << path << " failed\n";
        return false;
    }
    doc.SetVoi(voi);
    doc.settings().SetFileName(ProjectFile::Classification, path);
    io.out << "wrote " << path << "\n";
    return true;
}

// Everything after the inputs passed their checks; an ExitCode.
int WriteNewProject(CSulcanDoc& doc, Ui& ui, const FileLocations& locations,
                    const NewProjectFiles& files, const std::optional<VoiBox>& voi, Streams io) {
    // The anatomy's name goes into the settings before the new project's defaults are set up;
    // RunNewProject has already set the project path.
    doc.settings().SetFileName(ProjectFile::Anatomy, files.anatomy);
    SetUpNewProject(doc, locations);
    // The classification is loaded after SetUpNewProject, so its VOI and parameters replace the
    // defaults.
    if (files.classification && !LoadClassification(doc, ui, *files.classification)) {
        io.err << "sulcan-tool: cannot load classification " << *files.classification << "\n";
        return kExitFailure;
    }
    // With --voi, whatever classification the document holds (loaded labels, or none) is saved
    // with that VOI. Without it, the project keeps the VOI given by the defaults or by the loaded
    // classification.
    if (voi && !SaveClassificationWithVoi(doc, ui, locations, *voi, io)) return kExitFailure;
    if (!SaveProjectFile(doc.settings(), "")) {
        io.err << "sulcan-tool: " << files.project << ": " << msg::kUnableToSaveProject << "\n";
        return kExitFailure;
    }
    io.out << "wrote " << files.project << "\n";
    return kExitOk;
}

}  // namespace

int RunNewProject(const std::vector<std::string>& argv, Streams io) {
    Args args;
    // The parse error is only kept here, so --help still prints the help even when other arguments
    // are wrong.
    const std::string error = args.Parse(argv, {{"class", "voi"}, {"help"}, {}});
    if (args.Has("help")) {
        io.out << kNewProjectHelp;
        return kExitOk;
    }
    if (!error.empty()) return UsageError(error, io);
    if (args.positional().size() != 2) return UsageError("give ANAT OUT.qxp", io);
    // The empty base takes both paths against the working folder, as the GUI's dialogs give them.
    NewProjectFiles files{MakeAbsolutePath(args.positional()[0], {}),
                          MakeAbsolutePath(args.positional()[1], {}), std::nullopt};
    if (auto cls = args.Value("class")) files.classification = MakeAbsolutePath(*cls, {});
    // The GUI's file dialog offers only folders that exist; a mistyped one is not made here.
    if (!std::filesystem::is_directory(FolderOf(files.project))) {
        io.err << "sulcan-tool: no folder " << FolderOf(files.project) << "\n";
        return kExitFailure;
    }

    CSulcanDoc doc;
    ConsoleUi ui(io.answers, io.err);
    // The default locations, not the GUI user's: a batch gives the same projects anywhere.
    MemoryProfile profile;
    FileLocations locations(profile);
    // The project path is set before FileLocations learns the folder and before any import, since
    // the imported NAME.dat and the default folders are placed beside OUT.qxp.
    doc.settings().SetProjectPath(files.project);
    locations.SetProjectFolder(doc.settings().ProjectFolder());
    if (IsScanToImport(files.anatomy)) {
        const std::optional<std::string> imported = ImportScanForNewProject(ui, locations, files.anatomy);
        if (!imported) return kExitFailure;
        files.anatomy = *imported;
    }
    if (!LoadInputs(doc, ui, files, io)) return kExitFailure;
    std::optional<VoiBox> voi;
    if (args.Has("voi")) {
        // The VOI starts as the whole loaded volume and ParseVoiOption narrows it, so it needs the
        // anatomy's dims. A bad value is still reported as a usage error, even though the anatomy
        // has already been loaded.
        voi = VoiBox::Whole(doc.dims());
        if (std::string bad = ParseVoiOption(args, doc.dims(), *voi); !bad.empty())
            return UsageError(bad, io);
    }
    return WriteNewProject(doc, ui, locations, files, voi, io);
}

}  // namespace sulcan::tool
