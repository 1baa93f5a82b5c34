#!/usr/bin/env python3
"""Peer of the white matter topology counts, from independent libraries.

  topology_counts.py RAW NX NY NZ    counts of a raw byte volume (x fastest; non-zero is object)
  topology_counts.py --class FILE N  times of the counts, best of N runs, on the white matter
                                     of a classification file (cropped to its box and padded
                                     with one voxel of background, as the analysis does)

The counts: the 26-connected object components (scipy.ndimage.label), the 6-connected
background components that do not reach the volume's faces (cavities), and the Euler
characteristic of the object (skimage.measure.euler_number with connectivity 3, on the volume
padded with background). Each result is one JSON line.
"""
import json
import sys
import time

import numpy as np
from scipy import ndimage
from skimage import measure


def components(object_):
    return ndimage.label(object_, structure=np.ones((3, 3, 3), dtype=bool))[1]


def cavities(object_):
    labels, count = ndimage.label(~object_)  # face connectivity
    border = np.unique(np.concatenate([
        labels[0].ravel(), labels[-1].ravel(), labels[:, 0].ravel(), labels[:, -1].ravel(),
        labels[:, :, 0].ravel(), labels[:, :, -1].ravel()]))
    return count - int(np.count_nonzero(border))


def euler(object_):
    return int(measure.euler_number(np.pad(object_, 1), connectivity=3))


def best_time(function, argument, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        function(argument)
        best = min(best, time.perf_counter() - start)
    return best


def white_of_class_file(path):
    with open(path, "rb") as f:
        header = dict(f.readline().decode().strip().partition("=")[::2] for _ in range(17))
        data = np.frombuffer(f.read(), dtype=np.uint8)
    shape = (int(header["zsize"]), int(header["ysize"]), int(header["xsize"]))
    labels = data[: shape[0] * shape[1] * shape[2]].reshape(shape)
    white = (labels & 0x70) == 0x10
    box = tuple(slice(i.min(), i.max() + 1) for i in np.nonzero(labels))  # any tissue
    return np.pad(white[box], 1)


def main():
    if sys.argv[1] == "--class":
        object_, repeats = white_of_class_file(sys.argv[2]), int(sys.argv[3])
        for name, function in (("scipy_label_topology", components),
                               ("scipy_cavities", cavities),
                               ("skimage_euler_number", euler)):
            print(json.dumps({"name": name, "seconds": best_time(function, object_, repeats),
                              "voxels": int(object_.size)}))
        return
    path, nx, ny, nz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    data = np.fromfile(path, dtype=np.uint8, count=nx * ny * nz).reshape((nz, ny, nx))
    object_ = data != 0
    print(json.dumps({"volumes": int(components(object_)), "cavities": int(cavities(object_)),
                      "euler": euler(object_)}))


if __name__ == "__main__":
    main()
