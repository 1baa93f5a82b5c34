#pragma once
// "Load &mesh" and "Save 3&D mesh": the file dialogs, the choice of format, the worker tasks of
// the VRML reader and writer, and their messages. The mesh lives in a ViewerMesh, the slot of
// the 3D viewer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mesh/SurfaceMesh.h"
#include "mesh/surface_formats.h"
#include "platform/text.h"
#include "worker/WorkerDialogModel.h"

namespace sulcan {

class FileLocations;
class ProjectSettings;
class Ui;
struct ScanGeometry;
struct WorkerTask;

namespace msg::mesh_files {
inline constexpr const char* kLoadCommand = "Load &mesh";
inline constexpr const char* kSaveCommand = "Save 3&D mesh";
// The first three entries are the program's own; the surfaces of other tools follow them.
inline constexpr const char* kFilter =
    "Sulcan format mesh files (*.QxM)|*.QxM|VRML files (*.wrl)|*.wrl|All files (*.*)|*.*|"
    "GIFTI surfaces (*.surf.gii, *.gii)|*.surf.gii;*.gii|"
    "FreeSurfer surfaces (*.white, *.pial, *.inflated, *.sphere, *.orig, *.smoothwm)|"
    "*.white;*.pial;*.inflated;*.sphere;*.orig;*.smoothwm|"
    "STL files (*.stl)|*.stl|OBJ files (*.obj)|*.obj|PLY files (*.ply)|*.ply||";
inline constexpr const char* kLoadInitialName = "*.QxM";
inline constexpr const char* kSaveInitialName = "Unititled";
inline constexpr const char* kLoadVrmlTitle = "Loading VRML mesh";
inline constexpr const char* kSaveVrmlTitle = "Saving 3D mesh to VRML";
inline constexpr const char* kSaveError = "Error - unable to save file!";
// Shown as "%d bytes written to file:\n%s"; the count may pass 2^31 for a VRML export.
inline constexpr const char* kBytesWritten = "%lld bytes written to file:\n%s";
inline constexpr const char* kBinaryExtension = ".QxM";
inline constexpr const char* kVrmlExtension = ".wrl";
}  // namespace msg::mesh_files

// Indexes of kFilter.
inline constexpr int kMeshFilterBinary = 0;
inline constexpr int kMeshFilterVrml = 1;
inline constexpr int kMeshFilterAll = 2;
inline constexpr int kMeshFilterGifti = 3;
inline constexpr int kMeshFilterFreeSurfer = 4;
inline constexpr int kMeshFilterStl = 5;
inline constexpr int kMeshFilterObj = 6;
inline constexpr int kMeshFilterPly = 7;

// The format of a filter of kFilter; nothing for "All files" (and an index out of range).
std::optional<SurfaceFormat> MeshFilterFormat(int filterIndex);
// The filter of a format.
int MeshFilterOf(SurfaceFormat format);
// .QxM and VRML hold the mesh build's millimetres, as the viewer and the slice views take
// them; the files of other tools hold whatever coordinates their writer chose.
bool HoldsBuildMillimetres(SurfaceFormat format);
// The format a name chosen in a save dialog is written in: a name ending as one of the formats
// does decides, otherwise the chosen filter ("All files": the binary format).
SurfaceFormat SavedMeshFormat(const std::string& path, int filterIndex);
// The name, with the format's usual ending (".QxM", ".wrl", ".surf.gii", ".white", ".stl",
// ".obj", ".ply") added unless the name already asks for that format.
std::string WithMeshEnding(const std::string& path, SurfaceFormat format);

inline constexpr size_t kMeshFileNameCapacity = 256;  // with its terminator

// The mesh the 3D viewer shows and the file it came from or went to (empty for a built mesh
// not saved yet), cut to the 255 bytes the viewer state keeps (whole UTF-8 characters).
struct ViewerMesh {
    std::unique_ptr<SurfaceMesh> mesh;
    std::string file;
    // The mesh is in the build's millimetres (built, or read from .QxM or VRML), so a save for
    // other tools maps it to the scan's world; a surface read from another tool's file is
    // written in its own coordinates, not mapped a second time.
    bool buildMillimetres = true;
    void Remember(const std::string& name) { file = TruncateUtf8(name, kMeshFileNameCapacity - 1); }
};

// Fills a task record ("Loading VRML mesh") that reads `path` into `result`: the task ends as
// finished when the read succeeded or was cancelled, as cancelled when it failed.
void MakeLoadVrmlTask(WorkerTask& task, const std::string& path,
                      std::unique_ptr<SurfaceMesh>& result);
// Fills a task record ("Saving 3D mesh to VRML") that writes the mesh to `path` and leaves the
// number of characters in `written` (-1 when nothing was written): finished when it succeeded
// or a cancel was requested, cancelled when it failed.
void MakeSaveVrmlTask(WorkerTask& task, const SurfaceMesh& mesh, const std::string& path,
                      int64_t& written);

// "Load &mesh". `project` is the open project's settings, or null without a project. The
// binary and VRML filters read their format whatever the name; a filter of another tool reads
// that tool's format; "All files" reads a name of another tool's format as that format and
// anything else as a binary mesh file. On success the mesh replaces the viewer's and its name
// is remembered; 1 loaded, else 0.
int LoadMeshCommand(ViewerMesh& viewer, const ProjectSettings* project, Ui& ui,
                    FileLocations& locations, const WorkerRunner& run);

// "Save 3&D mesh" is enabled while the viewer has a mesh.
bool SaveMeshEnabled(const ViewerMesh& viewer);
// "Save 3&D mesh": the binary file carries the project's settings (defaults without one). The
// formats of other tools get the scan's world coordinates through the project's voxel size
// and `scan`, the geometry of the scan the anatomy was imported from (null: the build's
// millimetres). 1 saved, else 0.
int SaveMeshCommand(ViewerMesh& viewer, const ProjectSettings* project, Ui& ui,
                    FileLocations& locations, const WorkerRunner& run,
                    const ScanGeometry* scan = nullptr);

}  // namespace sulcan
