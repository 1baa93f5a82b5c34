#pragma once
// The main window's ways in from scans of other tools and out to them: "Import NIfTI/DICOM..."
// (File, "Anatomy..."), the NIfTI exports (File, "Export") and the scan a new project may
// start on.
#include <optional>
#include <string>

#include "platform/Ui.h"
#include "project/file_locations.h"
#include "volume/CommandContext.h"

namespace sulcan {

// A file to import rather than read as an anatomy: a NIfTI name, a folder, or a DICOM file
// (".dcm"/".ima", or the "DICM" mark after the 128-byte preamble). Anything else stays an
// anatomy file, whatever its name.
bool IsScanToImport(const std::string& path);

// The name an import of `scan` takes: the file's name without its NIfTI ending, or the name of
// the DICOM folder.
std::string ScanName(const std::string& scan);

// "Import NIfTI/DICOM...": asks for the scan and for the anatomy file to write, imports
// (asking for the series of a DICOM folder that holds several), writes the anatomy with its
// sidecar and, with a project open, loads it as "L&oad anatomy" does. Ends with the import's
// notes in an information box. `project` and `flags` may be null without a project. True when
// the project's anatomy was replaced by the import.
bool ImportScanCommand(Ui& ui, FileLocations& locations, CSulcanDoc* project, SaveFlags* flags);

// A new project's anatomy chosen as a scan: imported into NAME.dat in the anatomy location
// (asking before it replaces a file there) and its notes shown. The anatomy file's path, or
// nothing when the import failed (after its message) or the user declined.
std::optional<std::string> ImportScanForNewProject(Ui& ui, const FileLocations& locations,
                                                   const std::string& scan);

enum class NiftiExport { Classification, GrayLayers, Anatomy };

// The gray layers need a grown gray graph; the others are always there.
bool NiftiExportEnabled(const CSulcanDoc& doc, NiftiExport what);

// The File > "Export" commands: a save chooser (.nii.gz or .nii), the volume written on the
// grid of the scan the anatomy came from (the classification with its two colour tables
// beside it) and a closing information box; without a sidecar on the anatomy's own grid with
// the project's voxel size, and the box says the orientation is unknown.
void ExportNiftiCommand(CSulcanDoc& doc, Ui& ui, FileLocations& locations, NiftiExport what);

}  // namespace sulcan
