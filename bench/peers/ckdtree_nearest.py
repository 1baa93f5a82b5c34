#!/usr/bin/env python3
"""Peer of closestMatch: scipy.spatial.cKDTree (default leaves of 16, balanced), one thread.

Reads the point sets and queries that bench/mex/bench_closest.m wrote into the data folder
(raw 3 x N doubles, column-major) and prints one JSON line per set with the best wall and
processor times of building the tree and querying the nearest point of every query, and the sum
of squared distances as a check that it did the same search as closestMatch.
"""
import json
import os
import sys
import time

import numpy as np
from scipy.spatial import cKDTree


def read_points(path):
    return np.fromfile(path, dtype=np.float64).reshape((-1, 3))


def main():
    folder = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    for kind in ("random", "grid"):
        for n in (5, 6):
            points = read_points(os.path.join(folder, f"closest_{kind}_n{n}_points.f64"))
            for m in (4, 6):
                name = f"closest_{kind}_n{n}_m{m}"
                queries = read_points(os.path.join(folder, f"{name}_queries.f64"))
                best = cpu = float("inf")
                for _ in range(repeats):
                    start, cpu_start = time.perf_counter(), time.process_time()
                    distance, _index = cKDTree(points).query(queries, k=1, workers=1)
                    best = min(best, time.perf_counter() - start)
                    cpu = min(cpu, time.process_time() - cpu_start)
                print(json.dumps({"name": f"ckdtree_{name}", "seconds": best, "cpu_seconds": cpu,
                                  "sum_d2": float(np.sum(distance ** 2))}))


if __name__ == "__main__":
    main()
