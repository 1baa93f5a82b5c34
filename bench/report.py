#!/usr/bin/env python3
"""Prints the benchmark table: each operation's time per voxel next to its peers."""
import json
import sys

VOXELS = 256 ** 3

# operation benchmark -> (the peers it is compared with, the items it processes)
PAIRS = {
    "BM_ReplaceLabels": (["BM_PlainPass", "numpy_replace_labels"], VOXELS),
    "BM_ReadAnatomy": (["BM_RawRead"], VOXELS),
    "BM_WriteAnatomy": (["BM_RawWrite"], VOXELS),
    "BM_ReadClassification": (["BM_RawRead"], VOXELS),
    "BM_WriteClassification": (["BM_RawWrite"], VOXELS),
    "BM_SelectConnectedWhite": (["scipy_label_white"], VOXELS),
    "BM_WriteGray": (["BM_RawWriteGrayBytes"], VOXELS),
    "BM_ReadGray": (["BM_RawReadGrayBytes"], VOXELS),
}
# mesh files: 10^6 vertex records written and read as .QxM, against raw I/O of as many bytes
PAIRS["BM_WriteQxm"] = (["BM_RawWriteQxmBytes"], 10 ** 6)
PAIRS["BM_ReadQxm"] = (["BM_RawReadQxmBytes"], 10 ** 6)
# the isosurface of the 256^3 phantom's white matter, per classification voxel: cube faces with
# the merging of their points against VTK's marching cubes on the same solid
PAIRS["BM_CubeFacesClean/real_time"] = (["BM_MarchingCubes/real_time"], VOXELS)
# white matter topology of a 256^3 phantom with three handles: the padded work volume's voxels
TOPOLOGY_VOXELS = 5372928
PAIRS["BM_CountVolumes"] = (["scipy_label_topology"], TOPOLOGY_VOXELS)
PAIRS["BM_CountCavities"] = (["scipy_cavities"], TOPOLOGY_VOXELS)
PAIRS["BM_EulerNumber8"] = (["BM_TopologyPlainPass", "skimage_euler_number"], TOPOLOGY_VOXELS)
for method in ("Removing", "Adding"):
    PAIRS[f"BM_LocateBy{method}/256/iterations:1"] = (
        [f"BM_LocateBy{method}/128/iterations:1"], TOPOLOGY_VOXELS)
# slice pictures: orientation 0..2 at 256 and 1023 pixels square, against a copy of as many bytes
for size in (256, 1023):
    for orientation in (0, 1, 2):
        PAIRS[f"BM_SlicePicture/orientation:{orientation}/size:{size}"] = (
            [f"BM_SliceCopy/size:{size}"], size * size)
# the same at 1023 pixels with the tissue colours at 60 % over the grey, CSF everywhere (voi:0)
# or kept inside a VOI of the middle half (voi:1); a repaint's target is under 16 ms
for orientation in (0, 1, 2):
    for voi in (0, 1):
        PAIRS[f"BM_SlicePictureBlended/orientation:{orientation}/opacity:60/voi:{voi}"] = (
            ["BM_SliceCopy/size:1023"], 1023 * 1023)
# classification of the whole VOI, 1 thread and all cores (0), both conductances, against one
# read and write of six float volumes per voxel
for threads in (1, 0):
    for slow in (0, 1):
        PAIRS[f"BM_ClassifyApply/threads:{threads}/slow:{slow}/iterations:1/real_time"] = (
            ["BM_ClassifyTrafficFloor"], VOXELS)
# scans of other tools: import (read, window, permutation) and label export of gzipped int16
# T1s at 1 mm and 0.5 mm, against nibabel and numpy doing the same
for resolution, voxels in (("1mm", 181 * 217 * 181), ("05mm", 362 * 434 * 362)):
    for step in ("import", "export"):
        PAIRS[f"sulcan_{step}_{resolution}"] = ([f"nibabel_{step}_{resolution}"], voxels)
# surfaces of about 10^6 triangles in every format of other tools, against raw I/O of the same
# point and triangle bytes and (GIFTI) nibabel
for step in ("write", "read"):
    for fmt in ("gifti", "freesurfer", "stl", "obj", "ply"):
        peers = [f"raw_{step}_surface"] + ([f"nibabel_{step}_gifti"] if fmt == "gifti" else [])
        PAIRS[f"sulcan_{step}_{fmt}"] = (peers, 10 ** 6)
# extension modules, timed from the interpreter: items are sample points (None: the count the
# measurement reports as "samples")
PAIRS["mex_volWarpSample_first"] = (["scipy_map_coordinates"], 10 ** 6)
PAIRS["mex_volWarpSample_reuse"] = (["mex_volWarpSample_first", "scipy_map_coordinates"], 10 ** 6)
for skip in (1, 4):
    for name in ("jointTally", "jointTallyGrid"):
        PAIRS[f"mex_{name}_skip{skip}"] = ([f"numpy_histogram2d_skip{skip}"], None)
# strideFilterVol on a 256^3 volume with a 5^3 filter against convn (items: input voxels)
for step in (1, 2):
    PAIRS[f"mex_strideFilterVol_step{step}"] = ([f"octave_convn_step{step}"], VOXELS)

# closestMatch, building and searching, per query: against nanoflann and cKDTree on the same
# random points and marching-cubes sphere vertices (10^n searched points, 10^m queries)
for kind in ("random", "grid"):
    for n in (5, 6):
        for m in (4, 6):
            name = f"closest_{kind}_n{n}_m{m}"
            PAIRS[f"mex_{name}"] = ([f"nanoflann_{name}", f"ckdtree_{name}"], 10 ** m)

# undo of "delete all CSF" on the phantom at 256^3 and 512^3 by a label delta (applying it, and
# building it when the step is recorded), against restoring a whole copy of the volume; the
# brush dab's delta (256^3) against the same copy. Items: voxels of the volume.
for size in (256, 512):
    for op in ("BM_UndoDeleteAllCsf", "BM_DiffDeleteAllCsf"):
        PAIRS[f"{op}/size:{size}"] = ([f"BM_CopyVolume/size:{size}"], size ** 3)
PAIRS["BM_BrushStepBytes"] = (["BM_CopyVolume/size:256"], VOXELS)
# the same through the document: its undo and redo of "delete all CSF", one brush stroke's step
# at 256^3, and 1000 strokes, each a step, at 1023^3 (a copy per step would be 1 GiB each; the
# peer there is one 512^3 copy). Items: voxels of the volume.
for size in (256, 512):
    PAIRS[f"BM_DocUndoDeleteAllCsf/size:{size}"] = ([f"BM_CopyVolume/size:{size}"], size ** 3)
PAIRS["BM_BrushStrokeStepBytes"] = (["BM_CopyVolume/size:256"], VOXELS)
PAIRS["BM_ThousandBrushSteps/size:1023/iterations:1"] = (["BM_CopyVolume/size:512"], 1023 ** 3)


def main():
    with open(sys.argv[1]) as f:
        runs = json.load(f)["benchmarks"]
    seconds = {}
    samples = {}
    rates = {}
    cpu = {}
    for r in runs:
        if r.get("aggregate_name") not in (None, "median"):
            continue
        name = r.get("run_name", r["name"])
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[r["time_unit"]]
        seconds[name] = r["real_time"] * scale
    with open(sys.argv[2]) as f:
        for line in f:
            if line.strip():
                peer = json.loads(line)
                seconds[peer["name"]] = peer["seconds"]
                if "samples" in peer:
                    samples[peer["name"]] = peer["samples"]
                if "passes_per_second" in peer:
                    rates[peer["name"]] = peer["passes_per_second"]
                if "cpu_seconds" in peer:
                    cpu[peer["name"]] = peer["cpu_seconds"]

    print(f"{'operation':<42}{'time':>12}{'ns/item':>10}   {'peer':<24}{'time':>12}{'ratio':>8}")
    for op, (peers, items) in PAIRS.items():
        if op not in seconds:
            continue
        t = seconds[op]
        items = items or samples.get(op, 1)
        for peer in peers:
            if peer not in seconds:
                continue
            p = seconds[peer]
            print(f"{op:<42}{t * 1e3:>10.3f}ms{t / items * 1e9:>10.3f}   "
                  f"{peer:<24}{p * 1e3:>10.3f}ms{t / p:>8.2f}")

    # the pairs again in processor time, where both sides measured it (a loaded machine stretches
    # wall times unevenly)
    for op, (peers, _items) in PAIRS.items():
        for peer in peers:
            if op in cpu and peer in cpu:
                print(f"{op + ' (cpu)':<42}{cpu[op] * 1e3:>10.3f}ms{'':>10}   "
                      f"{peer:<24}{cpu[peer] * 1e3:>10.3f}ms{cpu[op] / cpu[peer]:>8.2f}")

    # measurements without a peer: smoothing passes per second
    for name, rate in rates.items():
        print(f"{name:<42}{seconds[name] * 1e3:>10.3f}ms{rate:>10.2f} passes/s")


def print_mesh_build(runs):
    """The stages of the whole mesh build (counters s_<stage>, seconds) and its peak memory."""
    for r in runs:
        if not r["name"].startswith("BM_MeshBuild") or r.get("aggregate_name") not in (None, "median"):
            continue
        stages = {k[2:]: v for k, v in r.items() if k.startswith("s_")}
        print(f"\nmesh build, 256^3 phantom white matter ({r['triangles']:.0f} triangles): "
              f"{r['real_time']:.0f} {r['time_unit']} in all, peak {r['peakMiB']:.1f} MiB "
              f"({r['peakOverBaseMiB']:.1f} MiB over the process before the build)")
        for name, t in sorted(stages.items(), key=lambda kv: -kv[1]):
            print(f"  {name:<12}{t * 1e3:>10.1f} ms")
        break


if __name__ == "__main__":
    main()
    with open(sys.argv[1]) as f:
        print_mesh_build(json.load(f)["benchmarks"])
