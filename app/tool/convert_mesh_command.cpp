// sulcan-tool convert-mesh: a surface from any format the program reads into any it writes.
#include <ostream>

#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "mesh/surface_formats.h"

namespace sulcan::tool {

const char* const kConvertMeshHelp =
    "usage: sulcan-tool convert-mesh IN OUT [options]\n"
    "\n"
    "Reads a surface and writes it in another format, each chosen by the file's name:\n"
    ".QxM (and any other name), .wrl VRML, .surf.gii/.gii GIFTI, .white/.pial/.inflated/\n"
    ".sphere/.orig/.smoothwm FreeSurfer, .stl, .obj, .ply. The points are written as the\n"
    "input holds them (no change of coordinates); colours go where the format keeps them\n"
    "(.QxM, VRML, PLY, the GIFTI companion NAME.rgba.gii), white where the input has none.\n"
    "\n"
    "options:\n"
    "  --from F          read IN as F: qxm, vrml, gifti, freesurfer, stl, obj, ply\n"
    "  --format F        write OUT as F (same names)\n";

namespace {

// The format an option names, else the file's name says; an error text or "".
std::string FormatOf(const Args& args, const char* option, const std::string& path,
                     SurfaceFormat& out) {
    // The name's format is the default, and a --from or --format value replaces it. An unknown
    // value leaves out at the name's format and returns the error text.
    out = SurfaceFormatOfName(path);
    if (auto name = args.Value(option)) {
        const auto named = SurfaceFormatNamed(*name);
        if (!named) return std::string("unknown --") + option + " " + *name;
        out = *named;
    }
    return {};
}

}  // namespace

// Checks the arguments, reads IN, writes OUT and prints one summary line. Returns kExitUsage for
// bad arguments, kExitFailure when reading or writing fails, and kExitOk otherwise.
int RunConvertMesh(const std::vector<std::string>& argv, Streams io) {
    Args args;
    std::string error = args.Parse(argv, {{"from", "format"}, {"help"}, {}});
    // Help is tested before any parse error is reported, so --help wins over a bad argument.
    if (args.Has("help")) {
        io.out << kConvertMeshHelp;
        return kExitOk;
    }
    if (error.empty() && args.positional().size() != 2) error = "give IN and OUT";
    SurfaceFormat from = SurfaceFormat::Qxm, to = SurfaceFormat::Qxm;
    // Each step runs only while error is empty, so the first problem found is the one printed. The
    // positional indexing is reached only when there are exactly two positionals.
    if (error.empty()) error = FormatOf(args, "from", args.positional()[0], from);
    if (error.empty()) error = FormatOf(args, "format", args.positional()[1], to);
    if (!error.empty()) {
        io.err << "sulcan-tool convert-mesh: " << error << "\n" << kConvertMeshHelp;
        return kExitUsage;
    }
    const std::string& in = args.positional()[0];
    const std::string& out = args.positional()[1];
    std::string readError;
    // A null mesh means the read failed, and readError holds the reason.
    const std::unique_ptr<SurfaceMesh> mesh = ReadSurfaceFile(in, from, readError);
    if (!mesh) {
        io.err << "sulcan-tool: " << readError << "\n";
        return kExitFailure;
    }
    SurfaceExport how;
    how.format = to;
    how.frame = SurfaceFrame::Millimetre;  // as the input holds them
    // The result lives only in this if; its bool test is false on failure, with the reason in
    // error.
    if (const SurfaceFileResult written = WriteSurfaceFile(out, *mesh, how); !written) {
        io.err << "sulcan-tool: " << written.error << "\n";
        return kExitFailure;
    }
    // The counts come from the mesh as read, so the triangle total is that of IN.
    io.out << "wrote " << out << " (" << SurfaceFormatName(to) << ", "
           << mesh->TotalTriangles() << " triangles)\n";
    return kExitOk;
}

}  // namespace sulcan::tool
