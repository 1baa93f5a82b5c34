#!/usr/bin/python3
"""Checks sulcan-tool's import and export against nibabel, an independent NIfTI reader.

usage: check_with_nibabel.py SULCAN_TOOL [WORKDIR]

- A scan written by nibabel in each of the 48 axis orientations imports to the anatomy that
  nibabel's own reorientation to "PIL" gives (x posterior, y inferior, z left), voxel for voxel.
- Exporting the anatomy gives back the source scan: the same voxels, affine, sform and qform.
- A real T1 (Debian's mricron-data) does the same, when installed.
Exits 77 (skipped) without nibabel.
"""
import itertools
import os
import subprocess
import sys
import tempfile

try:
    import nibabel as nib
    import numpy as np
    from nibabel.orientations import axcodes2ornt, io_orientation, ornt_transform
except ImportError:
    print("nibabel or numpy missing: skipped")
    sys.exit(77)

TOOL = sys.argv[1]
REAL_T1 = "/usr/share/mricron/templates/ch2.nii.gz"


def run(*args):
    r = subprocess.run([TOOL, *args], capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError(f"sulcan-tool {' '.join(args)} failed:\n{r.stdout}{r.stderr}")
    return r.stdout


def read_anatomy(path):
    """The anatomy file: rows/cols/planes lines, free text up to a '*' line, x-fastest bytes."""
    with open(path, "rb") as f:
        data = f.read()
    header, _, _ = data.partition(b"\n*")
    dims = {}
    for line in header.decode("latin-1").splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in ("rows", "cols", "planes"):
            dims[parts[0]] = int(float(parts[1]))
    start = data.index(b"\n", len(header) + 1) + 1
    nx, ny, nz = dims["cols"], dims["rows"], dims["planes"]
    voxels = np.frombuffer(data[start:start + nx * ny * nz], dtype=np.uint8)
    return voxels.reshape(nz, ny, nx).transpose(2, 1, 0)  # -> [x, y, z]


def as_pil(img):
    """nibabel's reorientation of a scan onto the anatomy's axes."""
    transform = ornt_transform(io_orientation(img.affine), axcodes2ornt(("P", "I", "L")))
    return np.asarray(img.as_reoriented(transform).dataobj)


def oriented_scans(base):
    """The base scan (RAS) in all 48 orientations, as nibabel reorients it."""
    for perm in itertools.permutations(range(3)):
        for flips in itertools.product((False, True), repeat=3):
            code = "".join(("LPI" if flips[i] else "RAS")[perm[i]] for i in range(3))
            transform = ornt_transform(axcodes2ornt(("R", "A", "S")), axcodes2ornt(tuple(code)))
            img = base.as_reoriented(transform)
            img.set_qform(img.affine, code=1)  # reorienting drops the qform
            yield code, img


def check_round_trip(img, name, work, code):
    src = os.path.join(work, name)
    nib.save(img, src)
    dat = os.path.join(work, "anatomy.dat")
    run("import", src, dat, "--window", "0,255")
    anatomy = read_anatomy(dat)
    expected = as_pil(nib.load(src))
    assert anatomy.shape == expected.shape, (code, anatomy.shape, expected.shape)
    assert np.array_equal(anatomy, expected), f"{code}: the anatomy differs from nibabel's"
    out = os.path.join(work, "back.nii.gz")
    run("export", dat, out)
    back, source = nib.load(out), nib.load(src)
    assert back.shape == source.shape, (code, back.shape)
    assert np.array_equal(np.asarray(back.dataobj), np.asarray(source.dataobj)), code
    assert np.allclose(back.affine, source.affine, atol=1e-4), (code, back.affine)
    for field in ("qform_code", "sform_code"):
        assert back.header[field] == source.header[field], (code, field)
    if source.header["qform_code"] > 0:
        assert np.allclose(back.get_qform(), source.get_qform(), atol=1e-4), code
    assert nib.aff2axcodes(back.affine) == tuple(code), (code, nib.aff2axcodes(back.affine))


def main():
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="sulcan-nibabel-")
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(5)
    data = rng.integers(1, 256, size=(6, 7, 8), dtype=np.uint8)
    affine = np.diag([0.9, 1.1, 2.0, 1.0])
    affine[:3, 3] = (-10, 20, 5)
    base = nib.Nifti1Image(data, affine)
    base.set_qform(affine, code=1)
    base.set_sform(affine, code=1)
    count = 0
    for code, img in oriented_scans(base):
        check_round_trip(img, f"{code}.nii.gz", work, code)
        count += 1
    print(f"{count} orientations: import matches nibabel, export returns the source")

    if os.path.exists(REAL_T1):
        check_round_trip(nib.load(REAL_T1), "t1.nii.gz", work, "RAS")
        print(f"{REAL_T1}: import matches nibabel, export returns the source")
    else:
        print(f"{REAL_T1} not installed: real scan not checked")


if __name__ == "__main__":
    main()
