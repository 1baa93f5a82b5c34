/*
 * Holds the fixed texts of the mesh build as string constants, grouped by the stage that shows
 * them. Log lines for the worker dialog end in a newline; message-box texts do not. Several are
 * printf-style formats, and the caller must pass arguments matching each placeholder in order and
 * type.
 */
#pragma once
// Texts the mesh build shows, in one place so tests compare against the same strings. The
// build shares "Error extracting VOI!" (kErrorExtractingVoi) and the gray file's read failure
// (kUnableToReadGray) with the segmentation engine.
#include "segment/messages.h"

namespace sulcan::msg {

// ---- the build job: worker dialog and log
inline constexpr const char* kBuildTitle = "Building 3D visualisation";
inline constexpr const char* kExtractingVoiLog = "Extracting volume of interest (VOI)...\n";
// Four arguments in order: a string, an int, a string placed right after the word layer, and the
// file path; nothing separates the first string from the number.
inline constexpr const char* kAddingGrayLayers = "Adding %s%d gray layer%s from file %s...\n";
inline constexpr const char* kReadingGrayGraph = "Reading gray matter graph....\n";
inline constexpr const char* kAddingGrayMatter = "Adding gray matter to extracted VOI...\n";
inline constexpr const char* kNotAddingGrayLayers = "Not adding any gray matter layers....\n";
inline constexpr const char* kAllGrayVoxelsAdded = "All %d gray voxels added\n";
// Two ints, the added count first and then the total: 40 and 50 print as 40 out of 50 gray voxels
// added.
inline constexpr const char* kSomeGrayVoxelsAdded = "%d out of %d gray voxels added\n";
inline constexpr const char* kSmoothingMesh = "Smoothing mesh...\n";
inline constexpr const char* kDecimatingMesh = "Decimating mesh...\n";
inline constexpr const char* kReducedMesh = "Reduced mesh to %d triangles\n";
inline constexpr const char* kGeneratingVertexArrays = "Generating vertex arrays...\n";
inline constexpr const char* kSavingOutput = "Saving 3D output...\n";
// Unlike the other error texts this one is a log line, so it ends in a newline.
inline constexpr const char* kUnsupportedFormat =
    "Error - unsupported output file format selected\n";
// An int byte count, then the output path.
inline constexpr const char* kBytesWritten = "%d bytes written to %s\n";
// Three ints, the last two zero-padded to two digits: 1, 2 and 5 print as Elapsed time 1:02:05.
inline constexpr const char* kElapsedTime = "Elapsed time %d:%02d:%02d\n";
inline constexpr const char* kBuildFinished = "Finished...\n";
inline constexpr const char* kBuildCancelled = "Cancelled...\n";

// ---- the build job: message boxes
inline constexpr const char* kVoiIsEmpty = "VOI is empty!";
inline constexpr const char* kMeshOutOfMemory = "Out of memory!";
inline constexpr const char* kInvalidIsosurfacer = "Error - invalid isosurfacer selected!";
inline constexpr const char* kErrorGeneratingVertexArrays = "Error generating vertex arrays!";
inline constexpr const char* kUnableToSaveQxm = "Error - unable to save 3D mesh as qxMesh file!";
inline constexpr const char* kUnableToSaveVrml = "Error - unable to save 3D mesh as VRML file!";

// ---- isosurface
inline constexpr const char* kCubeFacesLog = "Generating isosurface from cube faces...\n";
inline constexpr const char* kMarchingCubesLog =
    "Extracting isosurface with the Visualisation Toolkit's Marching Cubes\n";
// Takes the triangle count as an int.
inline constexpr const char* kIsosurfaceDone = "Done - %d triangles\n";
inline constexpr const char* kErrorGeneratingIsosurface = "Error generating isosurface!";
inline constexpr const char* kCannotGenerateStructuredPoints =
    "Error - cannot generate structured points";

// ---- overlay colouring
inline constexpr const char* kLoadingOverlaysForMesh = "Loading overlays and applying to mesh...\n";
// Used by the overlay colouring stage in the order listed here, from reading the ROI lists to
// assigning colours; only the growth line takes an argument, the voxel count.
inline constexpr const char* kReadingRoiOverlays = "Reading ROI overlay files\n";
inline constexpr const char* kReadingFunctionalOverlays = "Reading Functional overlay files\n";
inline constexpr const char* kReadingCutOverlays = "Reading Cut overlay files\n";
inline constexpr const char* kClippingFunctional = "Clipping functional overlay to ROIs\n";
inline constexpr const char* kInsertingOverlays = "Inserting overlays into color volume\n";
inline constexpr const char* kMigratingOverlays =
    "Migrating overlays from layer 1 to other gray matter layers\n";
inline constexpr const char* kGrowingOverlays = "Growing overlays by %d voxels\n";
inline constexpr const char* kAssigningOverlayColours = "Assigning overlay colors to mesh\n";
// A message-box text, so it has no newline though it sits among log lines; the colouring stage
// does not show it when the failure came from a cancel.
inline constexpr const char* kErrorAssigningColours = "Error while assigning colors to mesh!";

// ---- vertex arrays
inline constexpr const char* kCalculatingNormals = "Calculating normals...\n";
inline constexpr const char* kStrippingMesh = "Stripping mesh...\n";
inline constexpr const char* kBuildingVertexArrays = "Building vertex arrays...\n";

}  // namespace sulcan::msg
