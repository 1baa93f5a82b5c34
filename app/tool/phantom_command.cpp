/*
 * Implements the phantom command: it reads the size, seed, noise, handle count and shape flags,
 * builds a synthetic volume with MakePhantom, and writes it. The output is either the program's
 * anatomy file with an optional classification file of the true labels, or a NIfTI scan with an
 * optional NIfTI label volume. Option checks stop at the first error, and any error, including a
 * bad --nifti axis code, is printed with the help before anything is generated. Whether --nifti
 * was given decides which writer runs.
 */
#include <cstdio>
#include <ostream>

#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "platform/byte_io.h"
#include "volume/anatomy_file.h"
#include "volume/class_file.h"
#include "volume/file_error.h"
#include "scan/scan_export.h"
#include "volume/phantom.h"

namespace sulcan::tool {

const char* const kPhantomHelp =
    "usage: sulcan-tool phantom OUT.dat|OUT.nii[.gz] [options]\n"
    "\n"
    "Writes a synthetic brain-like anatomy volume: a folded white matter body under a gray\n"
    "ribbon and a CSF layer, with Gaussian noise. The same options and seed always give the\n"
    "same volume. An existing OUT.dat is replaced.\n"
    "\n"
    "options:\n"
    "  --size N          edge of the cubic volume, 32..512 (default 128)\n"
    "  --seed S          seed of the folding and the noise (default 1)\n"
    "  --noise D         noise standard deviation, 0..100 (default 3)\n"
    "  --handles K       tunnels through the white matter, 0..4 (default 0)\n"
    "  --cavity          add an enclosed pocket inside the white matter\n"
    "  --satellite       add a separate white matter island\n"
    "  --labels FILE     also write the true labels: a classification file, or with --nifti\n"
    "                    a NIfTI label volume (FILE.nii[.gz]: 0 unknown, 1 white, 2 gray,\n"
    "                    3 CSF) on the scan's grid\n"
    "  --nifti CODE      write OUT.nii[.gz] as a NIfTI scan whose axes run as CODE says\n"
    "                    (RAS, LPI, PIL, ...: the direction in which each axis increases),\n"
    "                    with a matching sform and qform\n"
    "  --voxel-size X,Y,Z  the NIfTI scan's voxel edges along the phantom's axes (default 1)\n";

namespace {

// Writes the true labels as a classification file whose VOI is the whole volume; returns an exit
// code.
int WriteLabels(const std::string& path, const Phantom& p, Streams io) {
    ReplacingFile file(path, "wb");
    if (!file) {
        io.err << "sulcan-tool: cannot create " << path << ": "
               << FileErrorTextOfErrno(file.openError()) << "\n";
        return kExitFailure;
    }
    ClassFileHeader header;
    header.dims = p.dims;
    header.voi = VoiBox::Whole(p.dims);
    ClassWriteResult result = WriteClassVolume(file.get(), header, p.labels.data());
    // A header and data write that succeeded still fails if Commit fails. That case is reported as
    // DataFailed with the file's own error.
    if (result.status == ClassWriteStatus::Ok && !file.Commit())
        result = {ClassWriteStatus::DataFailed, file.error()};
    if (result.status != ClassWriteStatus::Ok) {
        io.err << "sulcan-tool: writing " << path << " failed: "
               << FileErrorTextOfErrno(result.error) << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

int WriteNiftiPhantom(const std::string& out, const Phantom& p, const ScanGeometry& g,
                      const std::string& labelsPath, Streams io) {
    // The target is first set up for the anatomy, then reused for the label volume with only
    // labels switched on, so both files share one grid and one name.
    ExportTarget target{&g, {1, 1, 1}, "phantom", false};
    NiftiWriteResult written = ExportToNifti(out, p.anatomy, p.dims, target);
    // The label volume is written only after the anatomy was written successfully.
    if (written && !labelsPath.empty()) {
        target.labels = true;
        written = ExportToNifti(labelsPath, ExportLabels(p.labels), p.dims, target);
    }
    if (!written) {
        io.err << "sulcan-tool: " << NiftiWriteMessage(written, labelsPath.empty() ? out : labelsPath)
               << "\n";
        return kExitFailure;
    }
    io.out << "wrote " << out << (labelsPath.empty() ? "" : " and " + labelsPath) << " ("
           << OrientationCode(g.source.sform) << ")\n";
    return kExitOk;
}

}  // namespace

int RunPhantom(const std::vector<std::string>& argv, Streams io) {
    Args args;
    ArgSpec spec{{"size", "seed", "noise", "handles", "labels", "nifti", "voxel-size"},
                 {"cavity", "satellite", "help"},
                 {}};
    // A parse error is kept rather than returned, so --help still works. Each later check runs
    // only while error is still empty.
    std::string error = args.Parse(argv, spec);
    if (args.Has("help")) {
        io.out << kPhantomHelp;
        return kExitOk;
    }
    PhantomOptions o;
    // The integers are read into long, so the range checks happen before they are narrowed to int
    // and uint32_t further down.
    long size = o.size, seed = o.seed, handles = o.handles;
    if (error.empty()) error = args.Int("size", kMinPhantomSize, kMaxPhantomSize, size);
    // The range 0..4294967295 is exactly the uint32_t range, so the later cast keeps the value.
    if (error.empty()) error = args.Int("seed", 0, 4294967295L, seed);
    if (error.empty()) error = args.Int("handles", 0, kMaxPhantomHandles, handles);
    if (error.empty()) error = args.Real("noise", 0, 100, o.noise);
    // A default edge of 1 on every axis; Reals asks for exactly 3 values when the option is given.
    std::vector<double> voxel = {1, 1, 1};
    if (error.empty()) error = args.Reals("voxel-size", 3, voxel);
    if (error.empty() && args.positional().size() != 1)
        error = "give exactly one output file";
    ScanGeometry oriented;
    // The geometry is built before the usage check, so an unknown axis code counts as a usage
    // error. It uses the chosen size on all three axes and the voxel edges.
    if (error.empty() && args.Has("nifti") &&
        !GeometryForOrientation(*args.Value("nifti"), {int(size), int(size), int(size)},
                                {voxel[0], voxel[1], voxel[2]}, oriented))
        error = "--nifti must be an axis code such as RAS or LPI";
    if (!error.empty()) {
        io.err << "sulcan-tool phantom: " << error << "\n" << kPhantomHelp;
        return kExitUsage;
    }
    o.size = int(size);
    o.seed = uint32_t(seed);
    o.handles = int(handles);
    o.cavity = args.Has("cavity");
    o.satellite = args.Has("satellite");

    Phantom p = MakePhantom(o);
    const std::string out = args.positional()[0];
    // With --nifti, --labels names a NIfTI file; an absent option becomes an empty name, which
    // means no labels.
    if (args.Has("nifti"))
        return WriteNiftiPhantom(out, p, oriented, args.Value("labels").value_or(""), io);
    // Without --nifti, the anatomy is written whole, with the full volume as its VOI.
    AnatomyWriteResult written = WriteAnatomyFile(out, p.anatomy.data(), p.dims,
                                                  VoiBox::Whole(p.dims));
    if (written.status != AnatomyWriteStatus::Ok) {
        io.err << "sulcan-tool: writing " << out << " failed: "
               << FileErrorTextOfErrno(written.error) << "\n";
        return kExitFailure;
    }
    if (auto labels = args.Value("labels")) {
        // If the labels fail, the anatomy file has already been written, but the command still
        // exits with the labels' failure code.
        if (int rc = WriteLabels(*labels, p, io); rc != kExitOk) return rc;
    }
    io.out << "wrote " << out << " (" << o.size << "x" << o.size << "x" << o.size << ", seed "
           << o.seed << ", " << o.handles << " handle(s)" << (o.cavity ? ", cavity" : "")
           << (o.satellite ? ", satellite" : "") << ")\n";
    return kExitOk;
}

}  // namespace sulcan::tool
