#include "volume/new_project.h"

#include <filesystem>
#include <vector>

#include "platform/paths.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {

// An absolute location is the user's own folder; the relative ones lie in the project's.
void MakeRelativeLocationFolders(const FileLocations& locations) {
    for (int t = kLocationClassification; t < kLocationCount; ++t) {
        if (IsAbsolutePath(locations.GetLocation(t, false))) continue;
        std::error_code ec;  // a folder that cannot be made shows up when a file is saved there
        std::filesystem::create_directories(locations.GetLocation(t, true), ec);
    }
}

void DeriveDefaultFileNames(ProjectSettings& s, const FileLocations& locations) {
    const std::string& name = s.projectName();
    s.SetFileName(ProjectFile::Classification, "");
    s.SetFileName(ProjectFile::GrayGraph, locations.PathIn(kLocationGray, name + ".Gray"));
    s.SetFileName(ProjectFile::Output, locations.PathIn(kLocation3D, name + ".QxM"));
    s.SetFileName(ProjectFile::Image, locations.PathIn(kLocation2D, name + ".TIF"));
    s.SetFileName(ProjectFile::MovieImage, locations.PathIn(kLocationMovie, name + ".TIF"));
    s.SetFileName(ProjectFile::MovieScript, locations.PathIn(kLocationMovie, name + ".script"));
}

}  // namespace

void SetUpNewProject(CSulcanDoc& doc, const FileLocations& locations) {
    doc.SetVoi(VoiBox::Whole(doc.dims()));
    doc.InstallClassification(std::vector<uint8_t>(doc.dims().voxels(), 0));
    doc.ClearClassification();
    doc.SetClassificationChanged(false);
    MakeRelativeLocationFolders(locations);
    DeriveDefaultFileNames(doc.settings(), locations);
    doc.SetProjectValid(true);
    doc.settings().SetVolumeSize(doc.dims().x, doc.dims().y, doc.dims().z);
    // An imported scan knows its voxel size; the mesh build's default is for our own files.
    if (const auto& scan = doc.scanGeometry()) {
        const auto mm = scan->voxelSize();
        doc.settings().SetVoxelSize(float(mm[0]), float(mm[1]), float(mm[2]));
    }
}

}  // namespace sulcan
