#!/usr/bin/env python3
"""Writes small synthetic MR series as DICOM files, one file per slice, for the conversion tests.

    make_dicom_series.py OUTDIR [--series NUMBER:DESCRIPTION:ORIENTATION:COLUMNS:ROWS:SLICES]...

ORIENTATION is axial, sagittal or coronal. Without --series two series are written into OUTDIR:
3:T1_AXIAL:axial:24:20:16 and 5:T1_SAG:sagittal:18:22:12. Each series has its own study-wide
UIDs, 1 mm pixels and 1.5 mm slices, 16-bit unsigned voxels with the value
column + 32 * row + 1024 * slice (so the sum of a series is known whatever the converter flips),
and is written in explicit VR little endian.
"""
import argparse
import os
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

MR_IMAGE_STORAGE = "1.2.840.10008.5.1.4.1.1.4"
# Row direction, column direction (patient LPS) of each slice orientation.
ORIENTATIONS = {
    "axial": ([1, 0, 0], [0, 1, 0]),
    "sagittal": ([0, 1, 0], [0, 0, -1]),
    "coronal": ([1, 0, 0], [0, 0, -1]),
}
PIXEL_MM = 1.0
SLICE_MM = 1.5


def series_spec(text):
    parts = text.split(":")
    if len(parts) != 6 or parts[2] not in ORIENTATIONS:
        raise argparse.ArgumentTypeError(
            "expected NUMBER:DESCRIPTION:axial|sagittal|coronal:COLUMNS:ROWS:SLICES")
    number, description, orientation, columns, rows, slices = parts
    return int(number), description, orientation, int(columns), int(rows), int(slices)


def voxel(column, row, slice_index):
    return column + 32 * row + 1024 * slice_index


def write_series(outdir, index, study_uid, frame_uid, spec):
    number, description, orientation, columns, rows, slices = spec
    row_dir, col_dir = ORIENTATIONS[orientation]
    normal = [row_dir[1] * col_dir[2] - row_dir[2] * col_dir[1],
              row_dir[2] * col_dir[0] - row_dir[0] * col_dir[2],
              row_dir[0] * col_dir[1] - row_dir[1] * col_dir[0]]
    series_uid = generate_uid()
    for k in range(slices):
        meta = FileMetaDataset()
        meta.MediaStorageSOPClassUID = MR_IMAGE_STORAGE
        meta.MediaStorageSOPInstanceUID = generate_uid()
        meta.TransferSyntaxUID = ExplicitVRLittleEndian

        ds = Dataset()
        ds.file_meta = meta
        ds.is_little_endian = True
        ds.is_implicit_VR = False
        ds.SOPClassUID = MR_IMAGE_STORAGE
        ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
        ds.StudyInstanceUID = study_uid
        ds.SeriesInstanceUID = series_uid
        ds.FrameOfReferenceUID = frame_uid
        ds.PatientName = "Phantom^Synthetic"
        ds.PatientID = "SYNTH001"
        ds.StudyDate = "20240102"
        ds.StudyTime = "101500"
        ds.SeriesTime = "1016%02d" % (number % 60)
        ds.AcquisitionTime = ds.SeriesTime
        ds.StudyID = "1"
        ds.Modality = "MR"
        ds.Manufacturer = "Synthetic"
        ds.MagneticFieldStrength = 3
        ds.ImageType = ["ORIGINAL", "PRIMARY", "M", "ND"]
        ds.SeriesNumber = number
        ds.SeriesDescription = description
        ds.ProtocolName = description
        ds.AcquisitionNumber = 1
        ds.InstanceNumber = k + 1
        ds.EchoTime = 3.0
        ds.RepetitionTime = 2000.0
        ds.ImageOrientationPatient = [float(v) for v in row_dir + col_dir]
        ds.ImagePositionPatient = [-10.0 + SLICE_MM * k * n for n in normal]
        ds.PixelSpacing = [PIXEL_MM, PIXEL_MM]
        ds.SliceThickness = SLICE_MM
        ds.SpacingBetweenSlices = SLICE_MM
        ds.SliceLocation = SLICE_MM * k
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = "MONOCHROME2"
        ds.Rows = rows
        ds.Columns = columns
        ds.BitsAllocated = 16
        ds.BitsStored = 16
        ds.HighBit = 15
        ds.PixelRepresentation = 0
        pixels = bytearray()
        for r in range(rows):
            for c in range(columns):
                pixels += voxel(c, r, k).to_bytes(2, "little")
        ds.PixelData = bytes(pixels)
        # Named by position in the list: two series may share a number.
        name = os.path.join(outdir, "s%02d_%04d.dcm" % (index, k + 1))
        ds.save_as(name, write_like_original=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--series", type=series_spec, action="append")
    args = parser.parse_args()
    specs = args.series or [series_spec("3:T1_AXIAL:axial:24:20:16"),
                            series_spec("5:T1_SAG:sagittal:18:22:12")]
    os.makedirs(args.outdir, exist_ok=True)
    study_uid = generate_uid()
    frame_uid = generate_uid()
    for index, spec in enumerate(specs):
        write_series(args.outdir, index, study_uid, frame_uid, spec)
    return 0


if __name__ == "__main__":
    sys.exit(main())
