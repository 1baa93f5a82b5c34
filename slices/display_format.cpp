/*
 * Converts colours between 0xRRGGBB and the pixel values of the screen's format, and whole
 * pictures back to R, G, B bytes. DisplayFormatOf picks the format, and BytesPerPixel then sets
 * how StorePixel and LoadPixel move a value and how wide a row is. In Palette8 a pixel is an index
 * into the 203-entry palette that BuildPalette lays out as 64 greys, a 4 by 8 by 4 colour cube
 * from 64 and the eleven drawing colours from 192. PaletteIndexOf and BuildDisplayColours pick
 * indices in that same layout, so the three must change together.
 */
#include "slices/display_format.h"

#include <algorithm>
#include <new>

namespace sulcan {

namespace {

bool MasksAre(const uint32_t (&masks)[3], uint32_t r, uint32_t g, uint32_t b) {
    return masks[0] == r && masks[1] == g && masks[2] == b;
}

// Repeats the top bits of an n-bit component into the low bits of the 8-bit one.
uint8_t Expand(uint32_t component, int bits) {
    // Example: the 5-bit 31 shifts to 248 and ORs in 248 >> 5 = 7, giving 255, while 0 stays 0, so
    // both ends of the range land on the ends of 0..255.
    const uint32_t c = component << (8 - bits);
    return uint8_t(c | c >> bits);
}

// Cube levels, indexed by the top two bits of red and blue and the top three bits of green; each
// runs evenly from 0 to 255.
constexpr uint8_t kRedBlueLevels[4] = {0, 85, 170, 255};
constexpr uint8_t kGreenLevels[8] = {0, 37, 73, 110, 146, 183, 219, 255};

}  // namespace

// Masks are compared only at 16 bits; any other 16-bit layout, and any depth other than 16, 24 or
// 32, falls back to Palette8.
DisplayFormat DisplayFormatOf(int bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                              uint32_t blueMask) {
    if (bitsPerPixel == 16 && MasksAre(kRgb565Masks, redMask, greenMask, blueMask))
        return DisplayFormat::Rgb565;
    if (bitsPerPixel == 16 && MasksAre(kRgb555Masks, redMask, greenMask, blueMask))
        return DisplayFormat::Rgb555;
    if (bitsPerPixel == 24) return DisplayFormat::Rgb24;
    if (bitsPerPixel == 32) return DisplayFormat::Rgb32;
    return DisplayFormat::Palette8;
}

int BytesPerPixel(DisplayFormat format) {
    switch (format) {
        case DisplayFormat::Rgb565:
        case DisplayFormat::Rgb555:
            return 2;
        case DisplayFormat::Rgb24:
            return 3;
        case DisplayFormat::Rgb32:
            return 4;
        default:
            return 1;
    }
}

size_t PictureRowBytes(int width, DisplayFormat format) {
    return (size_t(width) * size_t(BytesPerPixel(format)) + 3) & ~size_t(3);
}

// Blue, green and red in turn (shifts 0, 8, 16), so bits above 24 are dropped; the +50 rounds to
// nearest. Example: under 0, over 255 at 50 gives (12750 + 50) / 100 = 128.
uint32_t BlendRgb(uint32_t under, uint32_t over, int percent) {
    const uint32_t a = uint32_t(std::clamp(percent, 0, 100));
    uint32_t blended = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t u = under >> shift & 0xFF, o = over >> shift & 0xFF;
        blended |= (u * (100 - a) + o * a + 50) / 100 << shift;
    }
    return blended;
}

// Components drop to six bits. If all three agree in their top four bits the colour counts as grey
// and maps to (r + 2g + b) / 4 among the 64 greys; otherwise it takes the cube cell of its top 2,
// 3 and 2 bits. Example: 0xFF0000 gives 64 + 32 * 3 = 160, the cube's entry {255, 0, 0}.
uint8_t PaletteIndexOf(uint32_t rgb) {
    const Rgb c = UnpackRgb(rgb);
    const int r = c.r >> 2, g = c.g >> 2, b = c.b >> 2;
    if (r >> 2 == g >> 2 && g >> 2 == b >> 2) return uint8_t((b + 2 * g + r) >> 2);
    return uint8_t(kPaletteCubeBase + 32 * (c.r >> 6) + 4 * (c.g >> 5) + (c.b >> 6));
}

uint32_t ToDisplayPixel(uint32_t rgb, DisplayFormat format) {
    const Rgb c = UnpackRgb(rgb);
    switch (format) {
        case DisplayFormat::Rgb565:
            return uint32_t(c.r >> 3) << 11 | uint32_t(c.g >> 2) << 5 | c.b >> 3;
        case DisplayFormat::Rgb555:
            return uint32_t(c.r >> 3) << 10 | uint32_t(c.g >> 3) << 5 | c.b >> 3;
        case DisplayFormat::Palette8:
            return PaletteIndexOf(rgb);
        default:
            return rgb & 0xFFFFFF;
    }
}

void StorePixel(uint8_t* at, uint32_t value, DisplayFormat format) {
    const int n = BytesPerPixel(format);
    for (int i = 0; i < n; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t LoadPixel(const uint8_t* at, DisplayFormat format) {
    const int n = BytesPerPixel(format);
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value |= uint32_t(at[i]) << (8 * i);
    return value;
}

ColourTableRgb DefaultDisplayColoursRgb() {
    return {0x000000, 0xFFFFFF, 0xD2B4F0, 0xFF0000, 0x00FF00, 0x0000FF,
            0xFFFF00, 0xFF0000, 0x00FF00, 0x0000FF, 0xD3D3D3};
}

// In Palette8 each drawing colour gets its own slot rather than the nearest grey or cube index, so
// what shows is whatever BuildPalette stored at 192 + k.
DisplayColours BuildDisplayColours(const ColourTableRgb& rgb, DisplayFormat format) {
    DisplayColours colours;
    colours.rgb = rgb;
    for (int k = 0; k < kDisplayColourCount; ++k)
        colours.pixel[k] = format == DisplayFormat::Palette8 ? uint32_t(kPaletteColourBase + k)
                                                             : ToDisplayPixel(rgb[k], format);
    return colours;
}

Palette BuildPalette(const ColourTableRgb& colours) {
    Palette palette{};
    for (int i = 0; i < kPaletteGreys; ++i) {
        // 4 * i reaches only 252; the i / 20 term adds 0 to 3 so the last grey is 255 (i = 63: 252
        // + 3).
        const uint8_t level = uint8_t(4 * i + i / 20);
        palette[i] = {level, level, level};
    }
    for (int ri = 0; ri < 4; ++ri)
        for (int gi = 0; gi < 8; ++gi)
            for (int bi = 0; bi < 4; ++bi)
                palette[kPaletteCubeBase + 32 * ri + 4 * gi + bi] = {
                    kRedBlueLevels[ri], kGreenLevels[gi], kRedBlueLevels[bi]};
    for (int k = 0; k < kDisplayColourCount; ++k)
        palette[kPaletteColourBase + k] = UnpackRgb(colours[k]);
    return palette;
}

namespace {

Rgb RgbOfPixel(uint32_t v, DisplayFormat format) {
    switch (format) {
        case DisplayFormat::Rgb565:
            return {Expand(v >> 11 & 0x1F, 5), Expand(v >> 5 & 0x3F, 6), Expand(v & 0x1F, 5)};
        case DisplayFormat::Rgb555:
            return {Expand(v >> 10 & 0x1F, 5), Expand(v >> 5 & 0x1F, 5), Expand(v & 0x1F, 5)};
        default:
            return UnpackRgb(v);
    }
}

// A Palette8 byte of 203 or more has no palette entry; false makes PictureToRgb drop the whole
// picture.
bool RowToRgb(const uint8_t* row, int width, DisplayFormat format, const Palette* palette,
              uint8_t* out) {
    const int bpp = BytesPerPixel(format);
    for (int c = 0; c < width; ++c, out += 3) {
        const uint32_t v = LoadPixel(row + size_t(c) * bpp, format);
        if (format == DisplayFormat::Palette8 && v >= uint32_t(kPaletteSize)) return false;
        const Rgb rgb = format == DisplayFormat::Palette8 ? (*palette)[v] : RgbOfPixel(v, format);
        out[0] = rgb.r;
        out[1] = rgb.g;
        out[2] = rgb.b;
    }
    return true;
}

}  // namespace

// Rows are read rowBytes apart but written packed, with no padding between them.
std::vector<uint8_t> PictureToRgb(const uint8_t* picture, int width, int height, size_t rowBytes,
                                  DisplayFormat format, const Palette* palette) {
    if (width <= 0 || height <= 0 || !picture) return {};
    if (format == DisplayFormat::Palette8 && !palette) return {};
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(size_t(width) * size_t(height) * 3);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (int r = 0; r < height; ++r)
        if (!RowToRgb(picture + size_t(r) * rowBytes, width, format, palette,
                      rgb.data() + size_t(r) * size_t(width) * 3))
            return {};
    return rgb;
}

}  // namespace sulcan
