#!/usr/bin/env python3
"""Peer of volWarpSample: trilinear sampling with scipy.ndimage.map_coordinates (order=1).

Reads the 256^3 uint8 volume and the 3 x N points that bench/mex/bench_volwarp.m wrote into the
data folder (raw, column-major, 1-based coordinates), and prints one JSON line with the best
time of map_coordinates on them. Also reports how many samples agree with volWarpSample's
(truncated) values inside the volume, as a check that both did the same work.
"""
import json
import os
import sys
import time

import numpy as np
from scipy import ndimage

SIZE = 256


def main():
    folder = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    volume = np.fromfile(os.path.join(folder, "volwarp_volume.u8"), dtype=np.uint8)
    volume = volume.reshape((SIZE, SIZE, SIZE), order="F")
    points = np.fromfile(os.path.join(folder, "volwarp_points.f64"), dtype=np.float64)
    coordinates = points.reshape((-1, 3)).T - 1.0  # 0-based, one row per axis
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        ndimage.map_coordinates(volume, coordinates, order=1, mode="constant", cval=0.0)
        best = min(best, time.perf_counter() - start)

    # Agreement, away from the edge planes where the two range rules differ.
    exact = ndimage.map_coordinates(volume, coordinates, order=1, output=np.float64)
    mex = np.fromfile(os.path.join(folder, "volwarp_samples.u8"), dtype=np.uint8)
    inside = np.all((coordinates >= 0) & (coordinates <= SIZE - 1), axis=0)
    agree = np.abs(np.floor(exact[inside] + 1e-9) - mex[inside]) <= 0
    print(json.dumps({"name": "scipy_map_coordinates", "seconds": best,
                      "points": int(coordinates.shape[1]),
                      "agree_inside": float(agree.mean())}))


if __name__ == "__main__":
    main()
