#!/usr/bin/python3
"""Checks the GIFTI and FreeSurfer surface files against nibabel, an independent reader and
writer of both.

usage: check_surfaces_with_nibabel.py SURFACE_FILES_DRIVER [WORKDIR]

- What the driver writes (an octahedron in an oblique scan's world) nibabel reads back: the
  GIFTI points, triangles, coordinate system (scanner coordinates) and source scan, and the
  colours of the companion file; the FreeSurfer vertices, which FreeSurfer's convention (the
  footer geometry's vox2ras times the inverse of its tkregister vox2ras, as nibabel's MGH
  header computes them) and a plain "+ c_ras" both take to the scan's world, c_ras being what
  nibabel's MGH header computes as the scan's centre.
- What nibabel writes (GIFTI in each encoding, FreeSurfer without a geometry, with a conformed
  one and with an oblique one) the driver reads to the same numbers, FreeSurfer vertices in
  scanner RAS.
Exits 77 (skipped) without nibabel.
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    import nibabel as nib
    import numpy as np
    from nibabel.gifti import GiftiDataArray, GiftiImage
except ImportError:
    print("nibabel or numpy missing: skipped")
    sys.exit(77)

DRIVER = sys.argv[1]
SCANNER_ANAT = 1  # NIFTI_XFORM_SCANNER_ANAT


def run(*args):
    r = subprocess.run([DRIVER, *args], capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError(f"driver {' '.join(args)} failed:\n{r.stdout}{r.stderr}")
    return json.loads(r.stdout)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def close(a, b, tolerance, what):
    a, b = np.asarray(a, float), np.asarray(b, float)
    check(a.shape == b.shape and np.allclose(a, b, rtol=0, atol=tolerance),
          f"{what}: {a} != {b}")


def ours_read_by_nibabel(work):
    path = os.path.join(work, "ours.surf.gii")
    wrote = run("write", "gifti", path)
    points = np.array(wrote["points"], np.float32)
    img = nib.load(path)
    check(np.array_equal(img.agg_data("pointset"), points), "GIFTI points")
    check(np.array_equal(img.agg_data("triangle"), np.array(wrote["triangles"])), "GIFTI triangles")
    pointset = img.get_arrays_from_intent("NIFTI_INTENT_POINTSET")[0]
    check(pointset.coordsys.dataspace == SCANNER_ANAT, "GIFTI dataspace")
    check(pointset.coordsys.xformspace == SCANNER_ANAT, "GIFTI xformspace")
    close(pointset.coordsys.xform, np.eye(4), 0, "GIFTI xform")
    check(pointset.meta["SourceScan"] == wrote["source"], "GIFTI source scan")
    rgba = nib.load(os.path.join(work, "ours.rgba.gii")).agg_data()
    check(rgba.dtype == np.uint8 and rgba.shape == (len(points), 4), "companion shape")
    check(np.array_equal(rgba[:, :3], np.array(wrote["colours"])), "companion colours")
    check((rgba[:, 3] == 255).all(), "companion alpha")

    path = os.path.join(work, "lh.ours")
    wrote = run("write", "freesurfer", path)
    world = np.array(wrote["points"], float)
    sform = np.array(wrote["sform"], float)
    dims = wrote["dims"]
    coords, faces, meta = nib.freesurfer.read_geometry(path, read_metadata=True)
    check(np.array_equal(faces, np.array(wrote["triangles"])), "FreeSurfer faces")
    check(list(meta["head"]) == [2, 0, 20], f"FreeSurfer tags {meta['head']}")
    check(meta["valid"].startswith("1"), "FreeSurfer geometry valid")
    check(meta["filename"] == wrote["source"], "FreeSurfer source")
    check(list(meta["volume"]) == [256, 256, 256], "FreeSurfer conformed volume")
    close([meta["xras"], meta["yras"], meta["zras"]], [[-1, 0, 0], [0, 0, -1], [0, 1, 0]], 0,
          "FreeSurfer conformed directions")
    close(coords + meta["cras"], world, 1e-4, "FreeSurfer vertices plus c_ras")
    close(apply(surface_to_scanner(meta), coords), world, 1e-4, "FreeSurfer vertices to scanner")
    # The MGH header holds its fields in float32.
    source = nib.MGHImage(np.zeros(dims, np.float32), sform).header
    close(meta["cras"], source["Pxyz_c"], 1e-4, "c_ras")


def surface_to_scanner(info):
    """FreeSurfer's surface RAS to scanner RAS of a footer: vox2ras * inverse(vox2ras-tkr)."""
    header = nib.freesurfer.mghformat.MGHHeader()
    header["dims"][:3] = info["volume"]
    header["delta"] = info["voxelsize"]
    header["Mdc"] = np.array([info["xras"], info["yras"], info["zras"]])
    header["Pxyz_c"] = info["cras"]
    return header.get_affine() @ np.linalg.inv(header.get_vox2ras_tkr())


def apply(matrix, points):
    return (matrix @ np.c_[points, np.ones(len(points))].T).T[:, :3]


def nibabel_read_by_ours(work):
    rng = np.random.RandomState(7)
    points = (rng.uniform(-80, 80, (40, 3))).astype(np.float32)
    triangles = rng.randint(0, len(points), (60, 3)).astype(np.int32)
    for encoding in ("GIFTI_ENCODING_ASCII", "GIFTI_ENCODING_B64BIN", "GIFTI_ENCODING_B64GZ"):
        path = os.path.join(work, f"nib-{encoding}.surf.gii")
        img = GiftiImage(darrays=[
            GiftiDataArray(points, intent="NIFTI_INTENT_POINTSET",
                           datatype="NIFTI_TYPE_FLOAT32", encoding=encoding),
            GiftiDataArray(triangles, intent="NIFTI_INTENT_TRIANGLE",
                           datatype="NIFTI_TYPE_INT32", encoding=encoding)])
        nib.save(img, path)
        read = run("read", "gifti", path)
        # ASCII holds the points in decimal: nibabel writes enough digits for float32.
        close(read["points"], points, 1e-4 if encoding.endswith("ASCII") else 0, encoding)
        check(np.array_equal(read["triangles"], triangles), f"{encoding} triangles")
        check(read["colours"] == [], f"{encoding} colours")

    cras = np.array([12.5, -30.25, 7.0])
    conformed = {
        "head": np.array([2, 0, 20]), "valid": "1  # volume info valid",
        "filename": "/subjects/bert/mri/orig.mgz", "volume": np.array([256, 256, 256]),
        "voxelsize": np.array([1.0, 1.0, 1.0]), "xras": np.array([-1.0, 0, 0]),
        "yras": np.array([0, 0, -1.0]), "zras": np.array([0, 1.0, 0]), "cras": cras}
    c, s = np.cos(0.4), np.sin(0.4)
    oblique = dict(conformed, volume=np.array([176, 240, 256]),
                   voxelsize=np.array([1.0, 0.9, 1.2]), xras=np.array([c, s, 0]),
                   yras=np.array([-s, c, 0]), zras=np.array([0, 0, 1.0]))
    for name, info in (("plain", None), ("conformed", conformed),
                       ("geometry tag alone", dict(conformed, head=np.array([20]))),
                       ("oblique", oblique)):
        path = os.path.join(work, "lh.nib")
        nib.freesurfer.write_geometry(path, points, triangles, volume_info=info)
        read = run("read", "freesurfer", path)
        matrix = np.eye(4) if info is None else surface_to_scanner(info)
        close(read["points"], apply(matrix, points.astype(float)), 1e-4, f"FreeSurfer {name}")
        if info is conformed:
            close(read["points"], points.astype(float) + cras, 1e-4, "conformed: plus c_ras")
        # A mirroring geometry turns the winding round, so that it stays outward.
        faces = triangles[:, [0, 2, 1]] if np.linalg.det(matrix[:3, :3]) < 0 else triangles
        check(np.array_equal(read["triangles"], faces), f"FreeSurfer {name} faces")


def main():
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    ours_read_by_nibabel(work)
    nibabel_read_by_ours(work)
    print("GIFTI and FreeSurfer surfaces agree with nibabel")


if __name__ == "__main__":
    main()
