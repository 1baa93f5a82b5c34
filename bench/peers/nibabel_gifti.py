#!/usr/bin/env python3
"""Peer of the GIFTI writer and reader: nibabel writing and reading the same arrays.

Reads the sphere's points (float32) and triangles (int32) that sulcan-bench-surfaces left in
FOLDER and prints JSON lines with the best of three GIFTI writes (gzip base64, as ours) and
reads (nibabel.load and both arrays).
"""
import json
import os
import sys
import time

import nibabel as nib
import numpy as np
from nibabel.gifti import GiftiDataArray, GiftiImage


def best(work, repeats=3):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    folder = sys.argv[1]
    points = np.fromfile(os.path.join(folder, "sphere_points.f32"), dtype=np.float32).reshape(-1, 3)
    triangles = np.fromfile(os.path.join(folder, "sphere_triangles.i32"), dtype=np.int32).reshape(-1, 3)
    path = os.path.join(folder, "nibabel.surf.gii")

    def write():
        img = GiftiImage(darrays=[
            GiftiDataArray(points, intent="NIFTI_INTENT_POINTSET", datatype="NIFTI_TYPE_FLOAT32",
                           encoding="GIFTI_ENCODING_B64GZ"),
            GiftiDataArray(triangles, intent="NIFTI_INTENT_TRIANGLE", datatype="NIFTI_TYPE_INT32",
                           encoding="GIFTI_ENCODING_B64GZ")])
        nib.save(img, path)

    def read():
        img = nib.load(path)
        img.agg_data("pointset"), img.agg_data("triangle")

    n = len(triangles)
    print(json.dumps({"name": "nibabel_write_gifti", "seconds": best(write), "triangles": n}))
    print(json.dumps({"name": "nibabel_read_gifti", "seconds": best(read), "triangles": n}))


if __name__ == "__main__":
    main()
