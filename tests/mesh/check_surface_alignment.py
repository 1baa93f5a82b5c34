#!/usr/bin/python3
"""A surface built on an imported scan overlays that scan, as nibabel sees both.

usage: check_surface_alignment.py SULCAN_TOOL WORKDIR

A phantom is written as an LPS NIfTI scan with its true labels beside it, imported, and its
white matter meshed with build-mesh into GIFTI and FreeSurfer files. nibabel loads the
surfaces and the labels: every point, taken through the inverse of the labels' affine (the
FreeSurfer points after adding back the footer's c_ras), lies on the boundary between white
and other voxels. Exits 77 (skipped) without nibabel.
"""
import os
import subprocess
import sys

try:
    import nibabel as nib
    import numpy as np
    from nibabel.freesurfer.io import read_geometry
except ImportError:
    print("nibabel or numpy missing: skipped")
    sys.exit(77)

TOOL, WORK = sys.argv[1], sys.argv[2]
WHITE = 1


def run(*args):
    r = subprocess.run([TOOL, *args], capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError(f"sulcan-tool {' '.join(args)} failed:\n{r.stdout}{r.stderr}")


def off_boundary(points, labels_img):
    """How many points have no white and no other voxel within a voxel and a half."""
    white = np.asarray(labels_img.dataobj) == WHITE
    padded = np.pad(white, 2, constant_values=False)
    voxels = nib.affines.apply_affine(np.linalg.inv(labels_img.affine), points)
    off = 0
    for v in np.floor(voxels).astype(int) + 2:
        block = padded[v[0] - 1:v[0] + 3, v[1] - 1:v[1] + 3, v[2] - 1:v[2] + 3]
        off += not (block.any() and not block.all())
    return off


def main():
    os.makedirs(WORK, exist_ok=True)
    scan = os.path.join(WORK, "phantom.nii.gz")
    truth = os.path.join(WORK, "phantom-labels.nii.gz")
    run("phantom", scan, "--size", "48", "--nifti", "LPS", "--voxel-size", "1,1.25,1.5",
        "--labels", truth)
    run("phantom", os.path.join(WORK, "truth.dat"), "--size", "48",
        "--labels", os.path.join(WORK, "truth.class"))
    anatomy = os.path.join(WORK, "phantom.dat")
    run("import", scan, anatomy, "--window", "0,255")
    labels = nib.load(truth)
    for name in ("white.surf.gii", "lh.white"):
        out = os.path.join(WORK, name)
        run("build-mesh", anatomy, os.path.join(WORK, "truth.class"), out)
        if name.endswith(".gii"):
            gii = nib.load(out)
            points = gii.agg_data("pointset")
            space = gii.darrays[0].coordsys.dataspace
            assert space == 1, f"{name}: dataspace {space}, not NIFTI_XFORM_SCANNER_ANAT"
        else:
            points, _, meta = read_geometry(out, read_metadata=True)
            points = points + meta["cras"]
        off = off_boundary(points, labels)
        assert off == 0, f"{name}: {off} of {len(points)} points off the white matter boundary"
        print(f"{name}: {len(points)} points on the scan's white matter boundary")


if __name__ == "__main__":
    main()
