#pragma once
// The one PNG writer of the generators, the tests and the benchmarks:
// libpng, compressed. Images come in the file's own sample layout, so a test
// can write any bit depth and colour type the format allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace png_writer {

// PNG colour types.
constexpr int kGrey = 0;
constexpr int kRgb = 2;
constexpr int kPalette = 3;
constexpr int kGreyAlpha = 4;
constexpr int kRgba = 6;

struct RawImage {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = kRgba;
    // height rows of packed samples as bit depth and colour type lay them
    // out: no filter bytes, 16-bit samples most significant byte first.
    std::vector<uint8_t> rows;
    std::vector<uint8_t> palette;       // RGB triples (colour type 3)
    std::vector<uint8_t> transparency;  // the tRNS chunk's bytes; empty for none
};

// The file's bytes; empty when the image is not one PNG can hold (a zero
// size, a bit depth the colour type does not allow, rows of the wrong
// length, a missing palette) or libpng fails.
std::string EncodeRaw(const RawImage& image);

// 8-bit samples, rows from the top; channels 1 (grey), 2 (grey and alpha),
// 3 (RGB) or 4 (RGBA).
std::string Encode(int width, int height, int channels, const std::vector<uint8_t>& pixels);

// Encode, written to a host path; false when either step fails.
bool WriteFile(const std::string& hostPath, int width, int height, int channels, const std::vector<uint8_t>& pixels);

// CRC-32 as PNG chunks carry it (over the chunk type and data).
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace png_writer
