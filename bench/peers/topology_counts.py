#!/usr/bin/env python3
"""Peer of the white matter topology counts, from independent libraries.

Reads a raw byte volume (x fastest; non-zero is object) of size NX NY NZ and prints one JSON
line: the 26-connected object components (scipy.ndimage.label), the 6-connected background
components that do not reach the volume's faces (cavities), and the Euler characteristic of
the object (skimage.measure.euler_number with connectivity 3, on the volume padded with
background). With --time N each count is also timed, best of N runs.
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


def main():
    path, nx, ny, nz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    data = np.fromfile(path, dtype=np.uint8, count=nx * ny * nz).reshape((nz, ny, nx))
    object_ = data != 0
    result = {"volumes": int(components(object_)), "cavities": int(cavities(object_)),
              "euler": euler(object_)}
    if len(sys.argv) > 6 and sys.argv[5] == "--time":
        repeats = int(sys.argv[6])
        result["seconds"] = {name: best_time(function, object_, repeats) for name, function in
                             (("label", components), ("cavities", cavities), ("euler", euler))}
    print(json.dumps(result))


if __name__ == "__main__":
    main()
