#pragma once
// The RGB image handed from a capture to the writer, and the uncompressed RGB TIFF writer:
// header, bits-per-sample triple, the pixels as they are, then a single eleven-entry directory
// (one strip, interleaved samples), all little-endian.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_io.h"

namespace sulcan {

struct RgbImage {
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> pixels;  // R, G, B per pixel, rows from the top, packed without gaps

    // Both sizes positive and exactly width * height * 3 pixel bytes.
    bool valid() const;
    uint8_t* Pixel(int column, int row) { return &pixels[(size_t(row) * width + column) * 3]; }
    const uint8_t* Pixel(int column, int row) const {
        return &pixels[(size_t(row) * width + column) * 3];
    }
};

// A black image of w x h; none when a size is outside 1..32767 or memory runs out.
std::optional<RgbImage> MakeRgbImage(int width, int height);

inline constexpr uint32_t kTiffBitsOffset = 8;
inline constexpr uint32_t kTiffPixelOffset = 14;
inline constexpr uint16_t kTiffEntryCount = 11;
inline constexpr uint32_t kTiffEntrySize = 12;

uint32_t TiffPixelBytes(const RgbImage& image);
uint32_t TiffDirectoryOffset(const RgbImage& image);
uint32_t TiffFileSize(const RgbImage& image);

// Writes the whole file into a stream opened for writing at offset 0; false on any failed
// write or seek, or for an invalid image.
bool WriteTiffStream(std::FILE* f, const RgbImage& image);
// 1 when the file is complete and in place. 0 otherwise, with whatever was at the path as it
// was: the file is written beside it and moved into place. An invalid image is refused first.
int WriteTiffFile(const RgbImage& image, const std::string& path);
// Writes the whole file beside `path` through `file` and closes it, leaving the commit to the
// caller (a movie moves all its frames into place together); false on any failure.
bool WriteTiffPart(const RgbImage& image, ReplacingFile& file, const std::string& path);

}  // namespace sulcan
