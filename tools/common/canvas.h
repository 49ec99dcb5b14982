/*
 * Keeps a picture as one flat array of 8-bit RGBA bytes, rows from the top, fully transparent at
 * the start. Put is the one place that stores a pixel, and Fill and Frame go through it. Write
 * encodes the array as it stands and hands the bytes to the asset writer.
 */
#pragma once
// An RGBA picture the image generators paint into and write as PNG.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/asset_file.h"
#include "tools/common/png_writer.h"

struct Rgba {
    int r, g, b, a;
};

class Canvas {
public:
    Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4, 0) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Replaces the pixel, alpha included, with no blending. Points outside are dropped, and
    // components are clamped, so 300 is stored as 255.
    void Put(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
        uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
        p[0] = uint8_t(std::clamp(c.r, 0, 255));
        p[1] = uint8_t(std::clamp(c.g, 0, 255));
        p[2] = uint8_t(std::clamp(c.b, 0, 255));
        p[3] = uint8_t(std::clamp(c.a, 0, 255));
    }
    // x0 <= x < x1, y0 <= y < y1.
    void Fill(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(m_width, x1); ++x) Put(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, Rgba c) {
        Fill(x0, y0, x1, y0 + 1, c);
        Fill(x0, y1 - 1, x1, y1, c);
        Fill(x0, y0, x0 + 1, y1, c);
        Fill(x1 - 1, y0, x1, y1, c);
    }
    bool Write(const std::filesystem::path& path) const {
        const std::string png = png_writer::Encode(m_width, m_height, 4, m_pixels);
        // An empty encoding, as a zero-sized canvas gives, returns false before the target is
        // touched.
        return !png.empty() && asset_file::WriteIfChanged(path, png);
    }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

// Distance of a texel's centre from a point.
inline double Distance(int x, int y, double cx, double cy) { return std::hypot(x + 0.5 - cx, y + 0.5 - cy); }

// Truncates: 0.5 gives 127.
inline int Alpha(double coverage) { return int(255 * std::clamp(coverage, 0.0, 1.0)); }
