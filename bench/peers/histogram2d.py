#!/usr/bin/env python3
"""Peer of jointTally/jointTallyGrid: numpy.histogram2d of the same sample pairs.

Reads the two 128^3 uint8 volumes that bench/mex/bench_jointtally.m wrote (raw, column-major),
takes the walk's grid samples (positions 1, 1 + s, ... below 128 - s on each axis, with the
identity as matrix) for skips 1 and 4, and prints one JSON line per skip with the best time of
a 256 x 256 weighted histogram2d of (VF, VG) on them.
"""
import json
import os
import sys
import time

import numpy as np

SIZE = 128


def read(folder, name):
    data = np.fromfile(os.path.join(folder, name), dtype=np.uint8)
    return data.reshape((SIZE, SIZE, SIZE), order="F")


def main():
    folder = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    vg = read(folder, "jointtally_vg.u8")
    vf = read(folder, "jointtally_vf.u8")
    for skip in (1, 4):
        # 0-based positions of the walk: 1-based 1 + k s < SIZE - s
        walk = np.arange(0, SIZE - skip - 1, skip)
        grid = np.ix_(walk, walk, walk)
        f = vf[grid].ravel().astype(np.float64)
        g = vg[grid].ravel().astype(np.float64)
        weights = np.ones_like(f)
        best = float("inf")
        for _ in range(repeats * skip * skip):  # as the modules: short runs repeated more
            start = time.perf_counter()
            np.histogram2d(f, g, bins=256, range=[[0, 256], [0, 256]], weights=weights)
            best = min(best, time.perf_counter() - start)
        print(json.dumps({"name": f"numpy_histogram2d_skip{skip}", "seconds": best,
                          "samples": int(f.size)}))


if __name__ == "__main__":
    main()
