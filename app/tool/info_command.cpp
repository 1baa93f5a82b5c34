/*
 * Reports the contents of one file, of this program's kinds or of other tools, as named key-value
 * pairs printed as text or JSON. KindOf picks the kind by name first (NIfTI, then other tools'
 * surfaces), then by the first bytes (project, mesh magic, classification header), then by name
 * again (.class, .gray). RunInfo reads the file with the matching reader and passes the result to
 * one Report function, which fills a single Report. Anything unrecognised is tried as an anatomy
 * volume, and as an overlay point file when it has no anatomy header.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "app/tool/report.h"
#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "mesh/mesh_files.h"
#include "mesh/surface_formats.h"
#include "platform/byte_io.h"
#include "platform/format.h"
#include "platform/text.h"
#include "project/overlay_file.h"
#include "project/project_file.h"
#include "segment/gray_file.h"
#include "segment/messages.h"
#include "platform/console/ConsoleUi.h"
#include "platform/paths.h"
#include "scan/scan_import.h"
#include "volume/anatomy_file.h"
#include "volume/class_commands.h"
#include "volume/messages.h"

namespace sulcan::tool {

const char* const kInfoHelp =
    "usage: sulcan-tool info FILE [--json]\n"
    "\n"
    "Prints every setting of a project file (.qxp), the size and intensity range of an\n"
    "anatomy volume file (.dat), the header and label counts of a classification file\n"
    "(.class), the node and edge counts, layers and ranges of a gray graph file (.gray),\n"
    "the attributes, strip, triangle and vertex counts and bounds of a mesh file (.QxM),\n"
    "or the palette and point bounds of an overlay point file. For a NIfTI scan (.nii,\n"
    ".nii.gz, .hdr/.img): dimensions, voxel sizes, data type, orientation code (RAS, LPI,\n"
    "...), where it comes from, obliquity and the intensity window an import would use. For a\n"
    "surface of other tools (.surf.gii, .white/.pial/..., .stl, .obj, .ply): its points,\n"
    "triangles, colours, bounds and signed volume (positive when the triangles face out).\n"
    "\n"
    "options:\n"
    "  --json            machine-readable output\n";

namespace {

// Report keys for the project's file names. ReportProject indexes this with ProjectFile(i), so the
// order must follow that enum's numbering for the first kProjectFileCount entries.
const char* const kFileKeys[] = {"anatomyFile",  "classificationFile", "grayGraphFile",
                                 "outputFile",   "imageFile",          "movieImageFile",
                                 "movieScriptFile", "viewerMeshFile"};
// Indexed by OverlayList(l). "List" is appended, giving keys such as "roiList.count" and
// "roiList[0].enabled".
const char* const kListKeys[] = {"functional", "roi", "cut"};

// Adds one key per smoothing field under the prefix p, e.g. "smoothing1.maxIterations". Float
// fields are passed as double.
void AddSmoothing(Report& r, const std::string& p, const SmoothingParameters& s) {
    r.Add(p + ".convergence", double(s.convergence));
    r.Add(p + ".maxIterations", s.maxIterations);
    r.Add(p + ".relaxation", double(s.relaxation));
    r.Add(p + ".featureAngle", double(s.featureAngle));
    r.Add(p + ".edgeAngle", double(s.edgeAngle));
    r.Add(p + ".featureEdgeSmoothing", s.featureEdgeSmoothing);
    r.Add(p + ".boundarySmoothing", s.boundarySmoothing);
    r.Add(p + ".skip", s.skip);
}

// Same scheme with the fixed prefix "decimation".
void AddDecimation(Report& r, const DecimationParameters& d) {
    const std::string p = "decimation";
    r.Add(p + ".initialFeatureAngle", double(d.initialFeatureAngle));
    r.Add(p + ".featureAngleIncrement", double(d.featureAngleIncrement));
    r.Add(p + ".maxFeatureAngle", double(d.maxFeatureAngle));
    r.Add(p + ".preserveEdges", d.preserveEdges);
    r.Add(p + ".boundaryVertexDeletion", d.boundaryVertexDeletion);
    r.Add(p + ".initialError", double(d.initialError));
    r.Add(p + ".errorIncrement", double(d.errorIncrement));
    r.Add(p + ".maxError", double(d.maxError));
    r.Add(p + ".maxIterations", d.maxIterations);
    r.Add(p + ".maxSubIterations", d.maxSubIterations);
    r.Add(p + ".aspectRatio", double(d.aspectRatio));
    r.Add(p + ".degree", d.degree);
    r.Add(p + ".preserveTopology", d.preserveTopology);
    r.Add(p + ".targetTriangles", d.targetTriangles);
    r.Add(p + ".skip", d.skip);
}

// Keys go under "viewerState.". The per-light switches are reported only as a count: with three of
// kLights lights on, lightsOn is 3.
void AddViewerState(Report& r, const ViewerState& v) {
    const std::string p = "viewerState.";
    r.Add(p + "meshFile", v.MeshFileName());
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) r.Add(p + "rotation." + axes[i], double(v.rotation[i]));
    r.Add(p + "pan.x", double(v.pan[0]));
    r.Add(p + "pan.y", double(v.pan[1]));
    r.Add(p + "zoom", double(v.zoom));
    for (int i = 0; i < 3; ++i) r.Add(p + "spinAxis." + axes[i], double(v.spinAxis[i]));
    r.Add(p + "spinRpm", double(v.spinRpm));
    r.Add(p + "useLighting", v.useLighting);
    r.Add(p + "showLights", v.showLights);
    r.Add(p + "showCurrentPoint", v.showCurrentPoint);
    r.Add(p + "showCurrentSlice", v.showCurrentSlice);
    r.Add(p + "smoothShading", v.smoothShading);
    r.Add(p + "pointsOnly", v.pointsOnly);
    r.Add(p + "gloss", double(v.gloss));
    int on = 0;
    for (int i = 0; i < ViewerState::kLights; ++i) on += v.lightOn[i] ? 1 : 0;
    r.Add(p + "lightsOn", on);
}

// Flattens the project settings into keys: file names, frame and volume sizes, and classification
// means. It adds each overlay list with every entry and its enabled bit, voxel size, the flags,
// the two smoothing passes around the decimation, and the viewer state. Handles and view records
// are reported only as counts.
void ReportProject(const ProjectSettings& s, Report& r) {
    using F = ProjectSettings::Flag;
    r.Add("type", "project");
    r.Add("projectPath", s.projectPath());
    r.Add("projectName", s.projectName());
    for (int i = 0; i < kProjectFileCount; ++i)
        r.Add(kFileKeys[i], s.FileName(ProjectFile(i), false));
    r.Add("outputFormat", s.outputFormat());
    r.Add("movieFrameWidth", int(s.movieFrameWidth()));
    r.Add("movieFrameHeight", int(s.movieFrameHeight()));
    r.Add("xsize", s.xsize());
    r.Add("ysize", s.ysize());
    r.Add("zsize", s.zsize());
    const ClassificationParameters& c = s.classification();
    r.Add("csfMean", double(c.csfMean));
    r.Add("grayMean", double(c.grayMean));
    r.Add("whiteMean", double(c.whiteMean));
    r.Add("noiseStdev", double(c.noiseStdev));
    r.Add("confidence", double(c.confidence));
    r.Add("smoothness", c.smoothness);
    for (int l = 0; l < kOverlayListCount; ++l) {
        const std::string key = std::string(kListKeys[l]) + "List";
        r.Add(key + ".count", s.ListCount(OverlayList(l)));
        // Item keys are numbered from 0, e.g. functionalList[2] and functionalList[2].enabled.
        for (int k = 0; k < s.ListCount(OverlayList(l)); ++k) {
            const std::string item = key + "[" + std::to_string(k) + "]";
            r.Add(item, s.ListEntry(OverlayList(l), k, false));
            r.Add(item + ".enabled", s.ListEnabled(OverlayList(l), k));
        }
    }
    r.Add("migrationMode", s.migrationMode());
    r.Add("growVoxels", s.growVoxels());
    r.Add("handleListCount", int(s.handles().size()));
    r.Add("currentHandle", s.currentHandle());
    r.Add("voxelSize.x", double(s.voxelSize()[0]));
    r.Add("voxelSize.y", double(s.voxelSize()[1]));
    r.Add("voxelSize.z", double(s.voxelSize()[2]));
    r.Add("grayLayers", s.grayLayers());
    r.Add("isosurfacer", s.isosurfacer());
    r.Add("overlayROIs", s.flag(F::OverlayRois));
    r.Add("clipFunctionalToROIs", s.flag(F::ClipFunctionalToRois));
    r.Add("overlayFunctional", s.flag(F::OverlayFunctional));
    r.Add("overlayCuts", s.flag(F::OverlayCuts));
    AddSmoothing(r, "smoothing1", s.smoothing1());
    AddDecimation(r, s.decimation());
    AddSmoothing(r, "smoothing2", s.smoothing2());
    r.Add("curvatureBrightness", s.flag(F::CurvatureBrightness));
    r.Add("modulationDepth", double(s.modulationDepth()));
    r.Add("saveOutput", s.flag(F::SaveOutput));
    r.Add("startViewer", s.flag(F::StartViewer));
    r.Add("viewerOpen", s.flag(F::ViewerOpen));
    AddViewerState(r, s.viewerState());
    r.Add("viewCount", int(s.viewRecords().size()));
}

// Reports the dimensions and a one-pass summary of the 8-bit voxels. Scan geometry is added when
// ScanGeometryOf finds one for this path and size.
void ReportAnatomy(const std::string& path, const AnatomyVolume& a, Report& r) {
    r.Add("type", "anatomy");
    r.Add("path", path);
    r.Add("cols", a.dims.x);
    r.Add("rows", a.dims.y);
    r.Add("planes", a.dims.z);
    // lo and hi start at the opposite ends of the 0..255 byte range, so the first voxel replaces
    // both.
    unsigned lo = 255, hi = 0, nonzero = 0;
    double sum = 0;
    for (uint8_t v : a.data) {
        lo = std::min<unsigned>(lo, v);
        hi = std::max<unsigned>(hi, v);
        nonzero += v != 0;
        sum += v;
    }
    r.Add("minimum", int(lo));
    r.Add("maximum", int(hi));
    // The mean is taken over all voxels, zeros included. An empty volume reports 0 instead of
    // dividing by zero.
    r.Add("mean", a.data.empty() ? 0.0 : sum / double(a.data.size()));
    r.Add("nonzeroVoxels", (long long)nonzero);
    // Only a known geometry adds source, orientation and voxelSize. An unknown orientation is
    // written as "unknown" instead of a code.
    if (const auto scan = ScanGeometryOf(path, a.dims)) {
        r.Add("source", scan->sourcePath);
        r.Add("orientation", scan->orientationKnown() ? OrientationCode(scan->anatomyToWorld)
                                                       : std::string("unknown"));
        const auto mm = scan->voxelSize();
        r.Add("voxelSize", Format("%.4g,%.4g,%.4g", mm[0], mm[1], mm[2]));
    }
}

// Reports the header facts of a NIfTI scan and the two-number window RobustWindow finds over the
// scan's values, printed with %.6g.
void ReportNifti(const std::string& path, const NiftiScan& s, Report& r) {
    r.Add("type", "nifti");
    r.Add("path", path);
    r.Add("format", s.fileType);
    r.Add("dims", Format("%lld,%lld,%lld", (long long)s.dims[0], (long long)s.dims[1],
                         (long long)s.dims[2]));
    r.Add("volumes", (long long)s.volumes);
    r.Add("voxelSize", Format("%.4g,%.4g,%.4g", s.header.pixdim[0], s.header.pixdim[1],
                              s.header.pixdim[2]));
    r.Add("datatype", s.header.datatype);
    // An orientation taken from nowhere ("none") is not turned into a code.
    r.Add("orientation", s.orientationFrom == "none" ? std::string("unknown")
                                                      : OrientationCode(s.voxelToWorld));
    r.Add("orientationFrom", s.orientationFrom);
    r.Add("obliquityDegrees", ObliquityDegrees(s.voxelToWorld));
    const auto window = RobustWindow(s.values);
    r.Add("window", Format("%.6g,%.6g", window[0], window[1]));
}

// Completes the sentence "as an anatomy file it ..." in RunInfo: ShortData, for example, gives "it
// is shorter than its dimensions say". Ok maps to an empty text.
const char* AnatomyFailure(AnatomyReadStatus s) {
    switch (s) {
        case AnatomyReadStatus::OpenFailed: return "cannot be opened";
        case AnatomyReadStatus::BadHeader: return "has no rows/cols/planes header";
        case AnatomyReadStatus::DimensionsOutOfRange: return msg::kAnatomyDimensionsOutOfRange;
        case AnatomyReadStatus::NoDataMarker: return "has no \"*\" line ending its header";
        case AnatomyReadStatus::ShortData: return "is shorter than its dimensions say";
        case AnatomyReadStatus::OutOfMemory: return "is too large for the memory available";
        case AnatomyReadStatus::Ok: break;
    }
    return "";
}

// Reports the header and a label census: white and CSF voxels separately, every other non-zero
// label together. Label 0 is not counted.
void ReportClassification(const std::string& path, const ClassFileContents& c, Report& r) {
    const ClassFileHeader& h = c.header;
    r.Add("type", "classification");
    r.Add("path", path);
    r.Add("version", h.version);
    r.Add("minor", h.minor);
    r.Add("xsize", h.dims.x);
    r.Add("ysize", h.dims.y);
    r.Add("zsize", h.dims.z);
    r.Add("voi", Format("%d..%d, %d..%d, %d..%d", h.voi.xmin, h.voi.xmax, h.voi.ymin, h.voi.ymax,
                        h.voi.zmin, h.voi.zmax));
    r.Add("csfMean", double(h.csfMean));
    r.Add("grayMean", double(h.grayMean));
    r.Add("whiteMean", double(h.whiteMean));
    r.Add("stdev", double(h.stdev));
    r.Add("confidence", double(h.confidence));
    r.Add("smoothness", h.smoothness);
    long long white = 0, csf = 0, other = 0;
    for (uint8_t v : c.labels) {
        white += v == White;
        csf += v == Csf;
        other += v != White && v != Csf && v != 0;
    }
    r.Add("whiteVoxels", white);
    r.Add("csfVoxels", csf);
    r.Add("otherNonZeroVoxels", other);
}

// Ranges are printed with no decimals, and only when the summary found point bounds.
void ReportOverlay(const std::string& path, const OverlayFileSummary& o, Report& r) {
    r.Add("type", "overlay");
    r.Add("path", path);
    r.Add("paletteSize", o.paletteSize);
    r.Add("pointLines", (long long)o.pointLines);
    if (o.hasBounds) {
        const char* axes[] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a)
            r.Add(std::string(axes[a]) + "Range", Format("%.0f..%.0f", o.min[a], o.max[a]));
    }
}

// Reports the graph sizes and, in one pass over all nodes, the min..max of x, y, z and layer.
// "layers" is the largest layer number, not a count of distinct layers.
void ReportGray(const std::string& path, const GrayFileContents& c, Report& r) {
    r.Add("type", "gray");
    r.Add("path", path);
    r.Add("xsize", c.xsize);
    r.Add("ysize", c.ysize);
    r.Add("zsize", c.zsize);
    r.Add("nodes", c.nodeCount);
    r.Add("edges", c.edgeCount);
    int32_t lo[4], hi[4];
    // The INT32_MAX and INT32_MIN seeds let the first node set every range.
    for (int a = 0; a < 4; ++a) lo[a] = INT32_MAX, hi[a] = INT32_MIN;
    for (const GrayFileNode& n : c.nodes) {
        const int32_t v[4] = {n.x, n.y, n.z, n.layer};
        for (int a = 0; a < 4; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
    }
    r.Add("layers", hi[3]);
    const char* names[] = {"xRange", "yRange", "zRange", "layerRange"};
    for (int a = 0; a < 4; ++a) r.Add(names[a], Format("%d..%d", lo[a], hi[a]));
}

// magic holds the raw first bytes of the file as RunInfo read them. Normals and colours are
// reported as 0 or 1 from the attribute bits.
void ReportMesh(const std::string& path, const std::string& magic, const SurfaceMesh& m,
                Report& r) {
    r.Add("type", "mesh");
    r.Add("path", path);
    r.Add("magic", magic);
    r.Add("attributes", m.attributes);
    r.Add("normals", m.attributes & SurfaceMesh::kNormals ? 1 : 0);
    r.Add("colours", m.attributes & SurfaceMesh::kColours ? 1 : 0);
    r.Add("strips", m.stripCount());
    r.Add("stripVertices", (long long)m.triangleVertices());
    r.Add("separateTriangles", m.triangleCount);
    r.Add("triangles", (long long)m.TotalTriangles());
    r.Add("vertices", (long long)m.vertices.size());
    const char* names[] = {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"};
    for (int i = 0; i < 6; ++i) r.Add(std::string("bounds.") + names[i], double(m.bounds[i]));
}

// Bounds are seeded from the first point (i == 0) rather than from sentinels, so a surface with no
// points reports all six as 0. For example, points (1,2,3) and (-1,5,0) give x -1..1, y 2..5 and z
// 0..3.
void ReportSurface(const std::string& path, SurfaceFormat format, const IndexedSurface& s,
                   Report& r) {
    r.Add("type", "surface");
    r.Add("path", path);
    r.Add("format", SurfaceFormatName(format));
    r.Add("points", (long long)s.points.size());
    r.Add("triangles", (long long)s.triangles.size());
    r.Add("normals", s.normals.empty() ? 0 : 1);
    r.Add("colours", s.colours.empty() ? 0 : 1);
    std::array<float, 6> bounds = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < s.points.size(); ++i)
        for (int a = 0; a < 3; ++a) {
            const float v = s.points[i][size_t(a)];
            float& lo = bounds[size_t(2 * a)];
            float& hi = bounds[size_t(2 * a + 1)];
            lo = i == 0 ? v : std::min(lo, v);
            hi = i == 0 ? v : std::max(hi, v);
        }
    const char* names[] = {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"};
    for (int i = 0; i < 6; ++i) r.Add(std::string("bounds.") + names[i], double(bounds[size_t(i)]));
    // Reported as computed; per the help text, it is positive when the triangles face out.
    r.Add("signedVolume", SignedVolume(s));
}

enum class FileKind { Project, Classification, Gray, Mesh, Nifti, Surface, Other };

// A NIfTI name, or any name SurfaceFormatOfName maps to something other than Qxm or Vrml, decides
// without opening the file. Every other file is judged by its content.
FileKind KindOf(const std::string& path) {
    if (IsNiftiName(path)) return FileKind::Nifti;
    if (const SurfaceFormat f = SurfaceFormatOfName(path);
        f != SurfaceFormat::Qxm && f != SurfaceFormat::Vrml)
        return FileKind::Surface;
    File f(path, "rb");
    // head is zeroed, so a short read compares against zeros rather than leftover bytes. n records
    // how much was really read.
    char head[14] = {};
    const size_t n = f ? std::fread(head, 1, sizeof head, f.get()) : 0;
    // The 14 bytes compared are the 13 letters plus the literal's terminating NUL. The file must
    // therefore hold a zero byte right after the word.
    if (n == sizeof head && std::memcmp(head, "sulcanproject", 14) == 0) return FileKind::Project;
    // Either the current or the old magic marks a .QxM mesh, whatever the file's name.
    if (n >= size_t(qxm::kMagicBytes) && (std::memcmp(head, qxm::kMagic, qxm::kMagicBytes) == 0 ||
                                          std::memcmp(head, qxm::kOldMagic, qxm::kMagicBytes) == 0))
        return FileKind::Mesh;
    // A "version=" start or a .class name marks a classification, and .gray is known only by name.
    // Anything else falls to RunInfo's anatomy and overlay attempt.
    if (std::strncmp(head, "version=", 8) == 0 || EndsWithNoCase(path, ".class"))
        return FileKind::Classification;
    if (EndsWithNoCase(path, ".gray")) return FileKind::Gray;
    return FileKind::Other;
}

}  // namespace

// Parses the arguments, classifies the one file, reads it with the reader for its kind and prints
// the filled report. Returns kExitUsage on bad arguments and kExitFailure when the file cannot be
// read as its kind.
int RunInfo(const std::vector<std::string>& argv, Streams io) {
    Args args;
    std::string error = args.Parse(argv, {{}, {"json", "help"}, {}});
    if (args.Has("help")) {
        io.out << kInfoHelp;
        return kExitOk;
    }
    if (error.empty() && args.positional().size() != 1) error = "give exactly one file";
    if (!error.empty()) {
        io.err << "sulcan-tool info: " << error << "\n" << kInfoHelp;
        return kExitUsage;
    }
    const std::string path = args.positional()[0];
    Report report;
    const FileKind kind = KindOf(path);
    if (kind == FileKind::Classification) {
        CSulcanDoc doc;  // no anatomy: the file's size is taken without a question
        ConsoleUi ui(io.answers, io.err);
        // A failed read returns here without a message of its own.
        auto contents = ReadClassFile(doc, ui, path);
        if (!contents) return kExitFailure;
        ReportClassification(path, *contents, report);
    } else if (kind == FileKind::Gray) {
        const auto contents = ReadGrayFile(path);
        if (!contents) {
            io.err << "sulcan-tool: " << Format(msg::kUnableToReadGray, path.c_str()) << "\n";
            return kExitFailure;
        }
        ReportGray(path, *contents, report);
    } else if (kind == FileKind::Mesh) {
        const auto mesh = ReadQxmFile(path);
        if (!mesh) {
            io.err << "sulcan-tool: " << path << ": " << msg::mesh_files::kReadError << "\n";
            return kExitFailure;
        }
        // The file is opened again only to fetch the magic bytes for the report. got may be
        // shorter than kMagicBytes, and the string keeps only what was read.
        File f(path, "rb");
        char magic[qxm::kMagicBytes] = {};
        const size_t got = f ? std::fread(magic, 1, sizeof magic, f.get()) : 0;
        ReportMesh(path, std::string(magic, got), *mesh, report);
    } else if (kind == FileKind::Surface) {
        IndexedSurface surface;
        // The format comes from the name again, by the same test that made KindOf choose this
        // branch.
        const SurfaceFormat format = SurfaceFormatOfName(path);
        if (const SurfaceFileResult read = ReadIndexedSurface(path, format, surface); !read) {
            io.err << "sulcan-tool: " << read.error << "\n";
            return kExitFailure;
        }
        ReportSurface(path, format, surface, report);
    } else if (kind == FileKind::Nifti) {
        NiftiScan scan;
        if (const NiftiReadResult read = ReadNiftiScan(path, 0, scan); !read) {
            io.err << "sulcan-tool: " << NiftiReadMessage(read, path) << "\n";
            return kExitFailure;
        }
        ReportNifti(path, scan, report);
    } else if (kind == FileKind::Project) {
        ProjectSettings settings;
        if (!LoadProjectFile(settings, path)) {
            io.err << "sulcan-tool: " << path << ": Error: Invalid project file or file not found\n";
            return kExitFailure;
        }
        ReportProject(settings, report);
    } else {
        // Anatomy is tried first. The overlay reader runs only when the anatomy header is missing,
        // so other anatomy errors report no overlay attempt.
        AnatomyVolume anatomy;
        const AnatomyReadStatus status = ReadAnatomyFile(path, anatomy);
        const OverlayFileSummary overlay =
            status == AnatomyReadStatus::BadHeader ? SummariseOverlayFile(path) : OverlayFileSummary{};
        if (status == AnatomyReadStatus::Ok) {
            ReportAnatomy(path, anatomy, report);
        } else if (overlay.opened && !overlay.error) {
            ReportOverlay(path, overlay, report);
        } else {
            io.err << "sulcan-tool: " << path << ": not a project, overlay or anatomy file; as an "
                   << "anatomy file it " << AnatomyFailure(status) << "\n";
            // The overlay part and line are added only when the overlay attempt ran and stopped on
            // an error.
            if (overlay.error)
                io.err << "sulcan-tool: as an overlay file: error in its " << overlay.error->part
                       << " at line " << overlay.error->line << "\n";
            return kExitFailure;
        }
    }
    if (args.Has("json"))
        report.PrintJson(io.out);
    else
        report.PrintText(io.out);
    return kExitOk;
}

}  // namespace sulcan::tool
