/*
 * Packs texels or palette indices into PNG data and writes it to a file, returning false when the
 * encoder gives nothing or the write fails.
 */
#include "d3d9/d3d9_images.h"

#include "support/scratch_dir.h"
#include "tools/common/png_writer.h"

bool WritePng(const std::string& hostPath, int width, int height, int channels, const std::vector<uint32_t>& texels) {
    // A size mismatch or another channel count is refused before anything is written.
    if (texels.size() != size_t(width) * height || (channels != 3 && channels != 4)) return false;
    std::vector<uint8_t> samples;
    samples.reserve(texels.size() * channels);
    for (uint32_t t : texels) {
        // Shifts turn 0xAARRGGBB into PNG's byte order: 0x80FF4020 gives FF, 40, 20 and, with four
        // channels, 80.
        samples.push_back(uint8_t(t >> 16));
        samples.push_back(uint8_t(t >> 8));
        samples.push_back(uint8_t(t));
        if (channels == 4) samples.push_back(uint8_t(t >> 24));
    }
    const std::string png = png_writer::Encode(width, height, channels, samples);
    return !png.empty() && WriteWholeFile(hostPath, png);
}

bool WriteIndexedPng(const std::string& hostPath, int width, int height, const std::vector<uint8_t>& indices,
                     const std::vector<uint32_t>& palette) {
    png_writer::RawImage image;
    image.width = width;
    image.height = height;
    image.colourType = png_writer::kPalette;
    image.rows = indices;
    // Only the three colour bytes of an entry are kept; its top byte is dropped.
    for (uint32_t c : palette) {
        image.palette.push_back(uint8_t(c >> 16));
        image.palette.push_back(uint8_t(c >> 8));
        image.palette.push_back(uint8_t(c));
    }
    const std::string png = png_writer::EncodeRaw(image);
    return !png.empty() && WriteWholeFile(hostPath, png);
}
