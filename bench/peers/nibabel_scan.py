#!/usr/bin/env python3
"""Peer of the scan import and export: nibabel and numpy doing the same work on the same files.

Import: load the gzipped scan, scale to floats, take the 0.5..99.5 percentile window of the
non-zero voxels, map onto 0..255 and reorient onto the anatomy's axes ("PIL"). Export: reorient
a label volume back onto the scan's axes and save it gzipped with the scan's header.
Also makes the benchmark's scans from a real 1 mm T1 when asked:
    nibabel_scan.py --make T1.nii.gz FOLDER   (FOLDER/t1_1mm.nii.gz, FOLDER/t1_05mm.nii.gz, int16)
    nibabel_scan.py NAME=SCAN.nii.gz ...      (one JSON line per measurement)
"""
import json
import os
import sys
import time

import nibabel as nib
import numpy as np
from nibabel.orientations import axcodes2ornt, io_orientation, ornt_transform


def make(t1, folder):
    img = nib.load(t1)
    data = np.asarray(img.dataobj).astype(np.int16) * 10
    nib.save(nib.Nifti1Image(data, img.affine), os.path.join(folder, "t1_1mm.nii.gz"))
    fine = data.repeat(2, 0).repeat(2, 1).repeat(2, 2)
    affine = img.affine.copy()
    affine[:3, :3] /= 2
    nib.save(nib.Nifti1Image(fine, affine), os.path.join(folder, "t1_05mm.nii.gz"))


def best(repeats, work):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        result = work()
        times.append(time.perf_counter() - start)
    return min(times), result


def import_scan(path):
    img = nib.load(path)
    values = img.get_fdata(dtype=np.float32)
    nonzero = values[values != 0]
    lo, hi = np.percentile(nonzero, [0.5, 99.5])
    scaled = np.clip(np.rint((values - lo) / (hi - lo) * 255), 0, 255).astype(np.uint8)
    to_pil = ornt_transform(io_orientation(img.affine), axcodes2ornt(("P", "I", "L")))
    return img, nib.orientations.apply_orientation(scaled, to_pil)


def export_labels(img, labels, out):
    back = ornt_transform(axcodes2ornt(("P", "I", "L")), io_orientation(img.affine))
    data = nib.orientations.apply_orientation(labels, back)
    labels_img = nib.Nifti1Image(np.ascontiguousarray(data, dtype=np.uint8), img.affine)
    labels_img.set_qform(img.get_qform(), code=int(img.header["qform_code"]))
    labels_img.set_sform(img.get_sform(), code=int(img.header["sform_code"]))
    nib.save(labels_img, out)


def main():
    if sys.argv[1] == "--make":
        make(sys.argv[2], sys.argv[3])
        return
    for arg in sys.argv[1:]:
        name, path = arg.split("=", 1)
        seconds, (img, anatomy) = best(3, lambda: import_scan(path))
        print(json.dumps({"name": f"nibabel_import_{name}", "seconds": seconds, "voxels": int(anatomy.size)}))
        labels = anatomy // 64
        out = path.replace(".nii.gz", "-nibabel-labels.nii.gz")
        seconds, _ = best(3, lambda: export_labels(img, labels, out))
        print(json.dumps({"name": f"nibabel_export_{name}", "seconds": seconds, "voxels": int(labels.size)}))


if __name__ == "__main__":
    main()
