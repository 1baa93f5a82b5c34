#pragma once
// Surface files of other tools: GIFTI (.surf.gii), FreeSurfer's binary triangle surface
// (lh.white, ...), STL (binary), OBJ and PLY (binary, per-point colours). Every reader treats
// its file as hostile (counts checked against the file's size before anything is allocated,
// indices against the point count) and every writer writes beside the destination and moves
// the file into place.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "mesh/indexed_surface.h"
#include "volume/anatomical_axes.h"

namespace sulcan {

class ProjectSettings;
struct ScanGeometry;

enum class SurfaceFormat { Qxm, Vrml, Gifti, FreeSurfer, Stl, Obj, Ply };

// The format a file's name asks for: .surf.gii/.gii GIFTI, .white/.pial/.inflated/.sphere/
// .orig/.smoothwm FreeSurfer, .stl, .obj, .ply, .wrl VRML, anything else .QxM.
SurfaceFormat SurfaceFormatOfName(const std::string& path);
// "qxm", "vrml", "gifti", "freesurfer", "stl", "obj", "ply" (for --format); nothing otherwise.
std::optional<SurfaceFormat> SurfaceFormatNamed(const std::string& name);
const char* SurfaceFormatName(SurfaceFormat format);

// What a writer may say about where the points lie. With the source scan (the points are in
// its world coordinates, RAS mm) GIFTI marks them NIFTI_XFORM_SCANNER_ANAT and FreeSurfer
// writes its volume geometry footer; without it the points are the mesh build's millimetres.
struct SurfaceSpace {
    const ScanGeometry* scan = nullptr;
};

// A failed read or write: what to tell the user (empty on success).
struct SurfaceFileResult {
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

// Where a written surface's points lie: the voxel grid of the anatomy, the mesh build's
// millimetres (voxel index times voxel edge, as the viewer shows them), or the world
// coordinates of the scan the anatomy was imported from (RAS mm; without a scan: millimetres).
enum class SurfaceFrame { Voxel, Millimetre, World };
// "voxel", "mm", "world" (for --coordinates); nothing otherwise.
std::optional<SurfaceFrame> SurfaceFrameNamed(const std::string& name);
// The matrix taking the mesh build's millimetres into the frame.
Affine MillimetresTo(SurfaceFrame frame, const std::array<double, 3>& voxelSize,
                     const ScanGeometry* scan);
// Points through the matrix, normals through its inverse transpose; a matrix that mirrors
// (negative determinant) turns every triangle round, so that they still wind outward.
void TransformSurface(IndexedSurface& surface, const Affine& matrix);

// How a mesh of the build is written: its format, the frame of the points (formats of other
// tools only: .QxM and VRML keep the build's millimetres, as the viewer reads them), and what
// the frame and the .QxM settings trailer need.
struct SurfaceExport {
    SurfaceFormat format = SurfaceFormat::Qxm;
    SurfaceFrame frame = SurfaceFrame::World;
    std::array<double, 3> voxelSize = {1, 1, 1};  // the build's, for the voxel and world frames
    const ScanGeometry* scan = nullptr;
    const ProjectSettings* settings = nullptr;    // the .QxM trailer
};
SurfaceFileResult WriteSurfaceFile(const std::string& path, const SurfaceMesh& mesh,
                                   const SurfaceExport& how);
// A file of one of the formats of other tools (GIFTI, FreeSurfer, STL, OBJ, PLY) as it holds it.
SurfaceFileResult ReadIndexedSurface(const std::string& path, SurfaceFormat format,
                                     IndexedSurface& out);
// Any of the formats into the renderer's mesh (normals computed, shaded grey by the curvature
// where the file has no colours); nothing with the reason in `error`.
std::unique_ptr<SurfaceMesh> ReadSurfaceFile(const std::string& path, SurfaceFormat format,
                                             std::string& error);

// Per format. A write refuses a surface that CheckIndexedSurface refuses.
SurfaceFileResult WriteGiftiSurface(const std::string& path, const IndexedSurface& surface,
                                    const SurfaceSpace& space);
SurfaceFileResult ReadGiftiSurface(const std::string& path, IndexedSurface& out);
SurfaceFileResult WriteFreeSurferSurface(const std::string& path, const IndexedSurface& surface,
                                         const SurfaceSpace& space);
SurfaceFileResult ReadFreeSurferSurface(const std::string& path, IndexedSurface& out);
SurfaceFileResult WriteStlSurface(const std::string& path, const IndexedSurface& surface);
SurfaceFileResult ReadStlSurface(const std::string& path, IndexedSurface& out);
SurfaceFileResult WriteObjSurface(const std::string& path, const IndexedSurface& surface);
SurfaceFileResult ReadObjSurface(const std::string& path, IndexedSurface& out);
SurfaceFileResult WritePlySurface(const std::string& path, const IndexedSurface& surface);
SurfaceFileResult ReadPlySurface(const std::string& path, IndexedSurface& out);

}  // namespace sulcan
