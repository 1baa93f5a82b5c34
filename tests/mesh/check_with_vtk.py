#!/usr/bin/python3
"""Checks the STL, OBJ and PLY files against VTK's own readers and writers, run from Python.

usage: check_with_vtk.py VTK_SURFACE_FILES_TOOL [WORKDIR]

- The octahedron the tool writes reads back in VTK with the same points (to float precision),
  triangles, OBJ normals and PLY colours as the tool's dump of it says.
- Files VTK writes in the forms the tool does not (ASCII STL, ASCII and big-endian PLY, OBJ)
  read in the tool with VTK's points and triangles.
Exits 77 (skipped) without VTK's Python module.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    import vtk
except ImportError:
    print("VTK's Python module missing: skipped")
    sys.exit(77)

TOOL = sys.argv[1]
failures = []


def check(what, condition):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def as_float(values):
    """Values rounded through 32-bit floats, as the files hold them."""
    return [struct.unpack("f", struct.pack("f", v))[0] for v in values]


def parse_dump(text):
    """The tool's dump: sections 'name N' followed by N lines of numbers (32-bit floats)."""
    lines = text.splitlines()
    out, i = {}, 0
    while i < len(lines):
        name, count = lines[i].split()
        count = int(count)
        rows = [as_float(float(v) for v in line.split()) for line in lines[i + 1:i + 1 + count]]
        out[name] = rows
        i += 1 + count
    return out


def cells(poly):
    ids, out = vtk.vtkIdList(), []
    poly.GetPolys().InitTraversal()
    while poly.GetPolys().GetNextCell(ids):
        out.append([ids.GetId(k) for k in range(ids.GetNumberOfIds())])
    return out


def points(poly):
    return [list(poly.GetPoint(i)) for i in range(poly.GetNumberOfPoints())]


def same_rows(a, b, tolerance=0.0):
    return len(a) == len(b) and all(
        len(x) == len(y) and all(abs(p - q) <= tolerance for p, q in zip(x, y))
        for x, y in zip(a, b))


def read(reader_class, path):
    reader = reader_class()
    reader.SetFileName(path)
    reader.Update()
    return reader.GetOutput()


def corners(pts, tris):
    return [[as_float(pts[int(k)]) for k in t] for t in tris]


def check_written(work):
    subprocess.run([TOOL, "write", work], check=True)
    with open(os.path.join(work, "octahedron.txt")) as f:
        fixture = parse_dump(f.read())
    base = os.path.join(work, "octahedron")
    pts, tris = fixture["points"], fixture["triangles"]
    check("no partial files left", sorted(os.listdir(work)) == [
        "octahedron.obj", "octahedron.ply", "octahedron.stl", "octahedron.txt"])

    # STL: VTK merges the repeated corners; each triangle has the written corners in order.
    stl = read(vtk.vtkSTLReader, base + ".stl")
    check("STL triangle count", stl.GetNumberOfPolys() == len(tris))
    check("STL merged point count", stl.GetNumberOfPoints() == len(pts))
    check("STL corners", corners(points(stl), cells(stl)) == corners(pts, tris))

    obj = read(vtk.vtkOBJReader, base + ".obj")
    check("OBJ points", same_rows([as_float(p) for p in points(obj)], pts))
    check("OBJ triangles", cells(obj) == [[int(k) for k in t] for t in tris])
    normals = obj.GetPointData().GetNormals()
    check("OBJ normals", normals is not None and same_rows(
        [as_float(normals.GetTuple3(i)) for i in range(normals.GetNumberOfTuples())],
        fixture["normals"]))

    ply = read(vtk.vtkPLYReader, base + ".ply")
    check("PLY points", same_rows([as_float(p) for p in points(ply)], pts))
    check("PLY triangles", cells(ply) == [[int(k) for k in t] for t in tris])
    colours = ply.GetPointData().GetScalars()
    check("PLY colours", colours is not None and same_rows(
        [list(colours.GetTuple3(i)) for i in range(colours.GetNumberOfTuples())],
        fixture["colours"]))
    return fixture


def check_read(work, fixture):
    """VTK writes the octahedron; the tool reads what VTK wrote."""
    pts = vtk.vtkPoints()
    pts.SetDataTypeToFloat()
    for p in fixture["points"]:
        pts.InsertNextPoint(p)
    polys = vtk.vtkCellArray()
    for t in fixture["triangles"]:
        polys.InsertNextCell(3, [int(k) for k in t])
    poly = vtk.vtkPolyData()
    poly.SetPoints(pts)
    poly.SetPolys(polys)
    colours = vtk.vtkUnsignedCharArray()
    colours.SetNumberOfComponents(3)
    colours.SetName("Colours")
    for c in fixture["colours"]:
        colours.InsertNextTuple3(*c)
    poly.GetPointData().AddArray(colours)

    def written(name, writer_class, setup):
        writer = writer_class()
        writer.SetInputData(poly)
        writer.SetFileName(os.path.join(work, name))
        setup(writer)
        writer.Write()
        r = subprocess.run([TOOL, "read", os.path.join(work, name)], capture_output=True,
                           text=True)
        check(name + " read by the tool: " + r.stderr.strip(), r.returncode == 0)
        return parse_dump(r.stdout) if r.returncode == 0 else None

    def ply_setup(order, ascii):
        def setup(w):
            w.SetArrayName("Colours")
            if ascii:
                w.SetFileTypeToASCII()
            else:
                w.SetFileTypeToBinary()
                w.SetDataByteOrder(order)
        return setup

    expected_corners = corners(fixture["points"], fixture["triangles"])
    stl = written("vtk-ascii.stl", vtk.vtkSTLWriter, lambda w: w.SetFileTypeToASCII())
    if stl:
        # ASCII STL holds decimal text: the corners within float rounding, merged to six.
        check("ASCII STL points merged", len(stl["points"]) == len(fixture["points"]))
        got = corners(stl["points"], stl["triangles"])
        check("ASCII STL corners", len(got) == len(expected_corners) and all(
            same_rows(a, b, 1e-4) for a, b in zip(got, expected_corners)))
    for name, setup in (("vtk-ascii.ply", ply_setup(0, True)),
                        ("vtk-big-endian.ply", ply_setup(vtk.VTK_BIG_ENDIAN, False))):
        ply = written(name, vtk.vtkPLYWriter, setup)
        if ply:
            check(name + " points", same_rows(ply["points"], fixture["points"], 1e-4))
            check(name + " triangles", ply["triangles"] == fixture["triangles"])
            check(name + " colours", ply["colours"] == fixture["colours"])
    obj = written("vtk.obj", vtk.vtkOBJWriter, lambda w: None)
    if obj:
        check("VTK's OBJ points", same_rows(obj["points"], fixture["points"]))
        check("VTK's OBJ triangles", obj["triangles"] == fixture["triangles"])


def main():
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="sulcan-vtk-check-")
    shutil.rmtree(work, ignore_errors=True)
    written_dir = os.path.join(work, "written")
    read_dir = os.path.join(work, "read")
    os.makedirs(written_dir)
    os.makedirs(read_dir)
    fixture = check_written(written_dir)
    check_read(read_dir, fixture)
    if failures:
        print(len(failures), "checks failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
