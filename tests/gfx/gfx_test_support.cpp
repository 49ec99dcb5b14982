/*
 * Builds PNG files in memory, well-formed or with a patched header, and takes the null device down
 * after a test.
 */
#include "gfx_test_support.h"

#include <vector>

#include "gfx/text_label.h"
#include "tools/common/png_writer.h"

void NullDeviceTest::TearDown() {
    // As the program's shutdown does: the text shader first, then the device.
    ReleaseTextShader();
    NullRendererTest::TearDown();
}

namespace {

std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

void PutBigEndian(std::string& bytes, size_t at, uint32_t value) {
    // Highest byte first, as PNG stores its integers: i = 0 shifts by 24, i = 3 by 0.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

}  // namespace

std::string MakePng(int width, int height, int bitDepth, int colourType, const std::string& rows,
                    const std::string& palette, const std::string& transparency) {
    png_writer::RawImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = bitDepth;
    image.colourType = colourType;
    image.rows = ToBytes(rows);
    image.palette = ToBytes(palette);
    image.transparency = ToBytes(transparency);
    const std::string png = png_writer::EncodeRaw(image);
    // A non-fatal check, because fatal ones cannot be used in a function that returns a value; the
    // caller gets the empty string.
    EXPECT_FALSE(png.empty()) << "libpng refused a " << width << " x " << height << " image";
    return png;
}

std::string WithHeaderSize(std::string png, uint32_t width, uint32_t height) {
    // Signature (8), then the header chunk: length (4), "IHDR", width,
    // height, five bytes of format, CRC over type and data.
    if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0) return std::string();
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    // Must follow both size writes, since the checksum covers them: 17 bytes from offset 12 are
    // the type (4), width (4), height (4) and format (5), which end just before the CRC at 29.
    PutBigEndian(png, 29, png_writer::Crc32(reinterpret_cast<const uint8_t*>(png.data()) + 12, 17));
    return png;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}
