#pragma once
// The mesh files: the program's binary qxMesh format (.QxM) with the visualisation settings of
// the project that built it, and VRML (written as 2.0, read as the older 1.0 dialect).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mesh/SurfaceMesh.h"

namespace sulcan {

class ProjectSettings;
struct WorkerTask;

namespace msg::mesh_files {
inline constexpr const char* kReadError = "Error reading file!";
inline constexpr const char* kVrmlLoadError =
    "Error loading VRML file\n(Note Sulcan can only read VRML files it wrote itself)";
}  // namespace msg::mesh_files

// Layout of the binary file: magic, nine header words, three offset words, then the strip
// table, the vertex records and the settings trailer.
namespace qxm {
inline constexpr char kMagic[] = "qx3DMesh_v2";
inline constexpr char kOldMagic[] = "qx3DVisMesh";  // files of an earlier version
inline constexpr int kMagicBytes = 11;
inline constexpr int kHeaderBytes = 59;  // where the strip table starts
inline constexpr int kStripBytes = 8;
inline constexpr int kRecordBytes = 28;
inline constexpr int kPathBytes = 60;  // zero-padded, or cut to 60 bytes without terminator
}  // namespace qxm

// Writes the mesh as a .QxM file with the settings trailer of `settings`. Without settings
// (no project open) the trailer holds the values of a new project: empty paths and lists and
// the default parameters. The number of bytes written, or nothing on failure (no partial file
// is left; a mesh whose strip table does not match its vertex block is refused unwritten).
std::optional<int64_t> WriteQxmFile(const SurfaceMesh& mesh, const ProjectSettings* settings,
                                    const std::string& path);

// Reads a .QxM file (either magic); the settings trailer is not read. Nothing when the file
// cannot be opened, is not a mesh file, or is short or inconsistent.
std::unique_ptr<SurfaceMesh> ReadQxmFile(const std::string& path);

// Writes the mesh as VRML 2.0 text with progress in sevenths of the task's stage range (task
// may be null). The number of characters written, or nothing on failure or cancel (the file
// is deleted).
std::optional<int64_t> WriteVrmlFile(const SurfaceMesh& mesh, const std::string& path,
                                     WorkerTask* task);

// Reads the VRML 1.0 dialect of earlier versions: rebuilds the strips from the face list and
// maps the positions onto the bounds of the header. Progress in fifths of the task's stage
// range (task may be null). Nothing when the file is not in the dialect, is inconsistent, or
// a cancel was requested.
std::unique_ptr<SurfaceMesh> ReadVrmlFile(const std::string& path, WorkerTask* task);

// Whether the strip table lies one strip after another from vertex 0, each strip with at
// least three vertices, and the vertex block holds the strip vertices and three per triangle.
bool MeshLayoutValid(const SurfaceMesh& mesh);

}  // namespace sulcan
