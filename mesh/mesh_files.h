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

// Writes the mesh as a .QxM file with the settings trailer of `settings` (defaults when
// null). The number of bytes written, or nothing on failure (no partial file is left).
std::optional<int64_t> WriteQxmFile(const SurfaceMesh& mesh, const ProjectSettings* settings,
                                    const std::string& path);

// Writes the mesh as VRML 2.0 text with progress into the task's stage range (task may be
// null). The number of bytes written, or nothing on failure or cancel (the file is deleted).
std::optional<int64_t> WriteVrmlFile(const SurfaceMesh& mesh, const std::string& path,
                                     WorkerTask* task);

}  // namespace sulcan
