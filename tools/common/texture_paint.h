#pragma once
// Painting procedural textures in float: tileable value noise, layered
// noise, soft shapes, normal maps from height fields, and the colour
// bleeding that keeps mipmaps of cut-out images free of dark fringes. Every
// function is deterministic, so the generators write the same bytes on
// every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/asset_file.h"
#include "tools/common/noise.h"
#include "tools/common/png_writer.h"

namespace paint {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Rows from the top, components 0..1.
class Image {
public:
    Image(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgba& At(int x, int y) { return m_pixels[size_t(y) * m_width + x]; }
    const Rgba& At(int x, int y) const { return m_pixels[size_t(y) * m_width + x]; }
    // Wrapped coordinates.
    const Rgba& Wrapped(int x, int y) const {
        x = ((x % m_width) + m_width) % m_width;
        y = ((y % m_height) + m_height) % m_height;
        return At(x, y);
    }

    // 8-bit samples, rounded; channels 3 (RGB) or 4 (RGBA).
    std::vector<uint8_t> Bytes(int channels) const {
        std::vector<uint8_t> out;
        out.reserve(m_pixels.size() * size_t(channels));
        auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (const Rgba& p : m_pixels) {
            out.push_back(byte(p.r));
            out.push_back(byte(p.g));
            out.push_back(byte(p.b));
            if (channels == 4) out.push_back(byte(p.a));
        }
        return out;
    }

    bool WritePng(const std::string& path, int channels) const {
        const std::string png = png_writer::Encode(m_width, m_height, channels, Bytes(channels));
        return !png.empty() && asset_file::WriteIfChanged(path, png);
    }

private:
    int m_width, m_height;
    std::vector<Rgba> m_pixels;
};

// A random value in 0..1 for a whole-number point.
inline float Hash(int x, int y, int seed) { return noise::Lattice(x, y, static_cast<uint32_t>(seed)); }

inline float Smooth(float t) { return noise::Fade(t); }

// Value noise in 0..1 on a lattice that repeats every period cells in x
// and y (a period of 0 does not repeat); the periods may differ, for
// textures stretched along one axis.
inline float Noise(float x, float y, int periodX, int periodY, int seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = Smooth(x - float(x0)), fy = Smooth(y - float(y0));
    auto lattice = [&](int ix, int iy) { return Hash(noise::Wrap(ix, periodX), noise::Wrap(iy, periodY), seed); };
    const float a = lattice(x0, y0), b = lattice(x0 + 1, y0), c = lattice(x0, y0 + 1), d = lattice(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of noise, each twice as fine and half as strong; u, v in 0..1
// over the tile, base cells across it. Result in 0..1.
inline float Layered(float u, float v, int baseX, int baseY, int octaves, int seed) {
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
    int cellsX = baseX, cellsY = baseY;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * Noise(u * float(cellsX), v * float(cellsY), cellsX, cellsY, seed + 31 * o);
        weight += amplitude;
        amplitude *= 0.5f;
        cellsX *= 2;
        cellsY *= 2;
    }
    return sum / weight;
}

// 1 inside radius inner, 0 beyond outer, smooth between.
inline float SoftStep(float d, float inner, float outer) {
    if (d <= inner) return 1.0f;
    if (d >= outer) return 0.0f;
    return 1.0f - Smooth((d - inner) / (outer - inner));
}

// Tangent-space normals (x right, y up the image, z out) of a height field
// in 0..1 (wrapped at the edges), written into RGB; strength scales the
// slopes.
inline Image NormalMap(const std::vector<float>& height, int width, int height_, float strength) {
    Image out(width, height_);
    auto h = [&](int x, int y) {
        x = ((x % width) + width) % width;
        y = ((y % height_) + height_) % height_;
        return height[size_t(y) * width + x];
    };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = (h(x + 1, y) - h(x - 1, y)) * strength;
            const float dy = (h(x, y - 1) - h(x, y + 1)) * strength;
            float nx = -dx, ny = -dy, nz = 1.0f;
            const float k = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
            nx *= k;
            ny *= k;
            nz *= k;
            out.At(x, y) = Rgba{nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, nz * 0.5f + 0.5f, 1.0f};
        }
    return out;
}

// Gives transparent texels the colour of the nearest covered ones (in
// passes of one texel), so filtering and mipmaps blend cut-out edges with
// their own colour instead of black.
inline void BleedColour(Image& image, int passes) {
    const int w = image.Width(), h = image.Height();
    std::vector<uint8_t> known(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) known[size_t(y) * w + x] = image.At(x, y).a > 0.02f;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<uint8_t> next = known;
        bool changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (known[size_t(y) * w + x]) continue;
                float r = 0, g = 0, b = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[size_t(ny) * w + nx]) continue;
                        const Rgba& c = image.At(nx, ny);
                        r += c.r;
                        g += c.g;
                        b += c.b;
                        ++n;
                    }
                if (n == 0) continue;
                Rgba& p = image.At(x, y);
                p.r = r / float(n);
                p.g = g / float(n);
                p.b = b / float(n);
                next[size_t(y) * w + x] = 1;
                changed = true;
            }
        known.swap(next);
        if (!changed) break;
    }
}

}  // namespace paint
