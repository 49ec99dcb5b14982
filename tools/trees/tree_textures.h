#pragma once
// The bark and leaf textures of the trees, with their height fields for
// the normal maps.
#include <cmath>
#include <vector>

#include "tools/common/texture_paint.h"

namespace tree_gen {

struct Painted {
    paint::Image colour;
    std::vector<float> height;
};

// Grey-brown bark with long vertical ridges and fissures; tiles both ways.
inline Painted Bark(int width, int height) {
    Painted out{paint::Image(width, height), std::vector<float>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            // Ridges: noise stretched along v, sharpened into plates.
            const float ridge = paint::Layered(u, v, 10, 3, 4, 11);
            const float fissure = std::pow(std::fabs(2.0f * ridge - 1.0f), 0.6f);
            const float grain = paint::Layered(u, v, 24, 48, 3, 12);
            const float moss = paint::Layered(u, v, 4, 4, 3, 13);
            const float h = 0.75f * fissure + 0.25f * grain;
            out.height[size_t(y) * width + x] = h;
            const float shade = 0.35f + 0.75f * h;
            float r = 0.42f * shade, g = 0.34f * shade, b = 0.26f * shade;
            // Patches of lichen in the hollows.
            const float lichen = std::max(0.0f, moss - 0.62f) * 2.2f * (1.0f - h);
            r += (0.38f - r) * lichen;
            g += (0.44f - g) * lichen;
            b += (0.30f - b) * lichen;
            out.colour.At(x, y) = paint::Rgba{r, g, b, 1.0f};
        }
    return out;
}

// A clump of leaves on a transparent ground: elongated leaves with a midrib,
// shaded as a dome lit from the upper left, a few twigs in the middle.
inline Painted LeafClump(int size) {
    Painted out{paint::Image(size, size), std::vector<float>(size_t(size) * size, 0.0f)};
    const float c = float(size) * 0.5f;
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    // Twigs first, so leaves cover them.
    for (int k = 0; k < 7; ++k) {
        const float a = 2.0f * 3.14159265f * float(k) / 7.0f + 0.4f;
        for (float t = 0.0f; t < 1.0f; t += 0.5f / float(size)) {
            const float px = c + std::cos(a) * t * c * 0.75f, py = c + std::sin(a) * t * c * 0.75f;
            const float w = lerp(2.2f, 0.6f, t);
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int x = int(px) + dx, y = int(py) + dy;
                    if (x < 0 || y < 0 || x >= size || y >= size) continue;
                    const float d = std::hypot(float(x) + 0.5f - px, float(y) + 0.5f - py);
                    const float cover = paint::SoftStep(d, w - 0.5f, w + 0.5f);
                    paint::Rgba& p = out.colour.At(x, y);
                    if (cover > p.a) p = paint::Rgba{0.30f, 0.22f, 0.14f, cover};
                }
        }
    }
    const int leaves = size * size / 300;
    for (int k = 0; k < leaves; ++k) {
        // Placed more densely towards the middle, within a ragged disc.
        const float radius = c * 0.9f * std::sqrt(paint::Hash(k, 1, 21));
        const float angle = 2.0f * 3.14159265f * paint::Hash(k, 2, 21);
        const float cx = c + radius * std::cos(angle), cy = c + radius * std::sin(angle);
        const float length = float(size) * (0.045f + 0.03f * paint::Hash(k, 3, 21));
        const float width = length * (0.36f + 0.12f * paint::Hash(k, 4, 21));
        const float tilt = 2.0f * 3.14159265f * paint::Hash(k, 5, 21);
        const float ax = std::cos(tilt), ay = std::sin(tilt);
        // Leaves nearer the lit side and the top of the clump are lighter.
        const float lit = 0.55f + 0.45f * (1.0f - (cx + cy) / (2.0f * float(size))) + 0.15f * paint::Hash(k, 6, 21);
        const float hue = paint::Hash(k, 7, 21);
        const float baseR = lerp(0.20f, 0.34f, hue), baseG = lerp(0.42f, 0.52f, hue), baseB = lerp(0.10f, 0.16f, hue);
        const int reach = int(length) + 2;
        for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
            for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
                if (x < 0 || y < 0 || x >= size || y >= size) continue;
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                const float along = (dx * ax + dy * ay) / length;     // -1..1 tip to tip
                const float across = (-dx * ay + dy * ax) / width;    // -1..1 edge to edge
                // A pointed ellipse.
                const float edge = 1.0f - along * along;
                if (edge <= 0.0f) continue;
                const float outline = std::fabs(across) / std::sqrt(edge);
                const float cover = paint::SoftStep(outline, 0.85f, 1.1f);
                if (cover <= 0.0f) continue;
                const float rib = 1.0f - 0.25f * paint::SoftStep(std::fabs(across), 0.0f, 0.12f);
                const float shade = lit * rib * (0.85f + 0.15f * (1.0f - std::fabs(along)));
                paint::Rgba& p = out.colour.At(x, y);
                const float a = std::max(p.a, cover);
                p = paint::Rgba{lerp(p.r, baseR * shade, cover), lerp(p.g, baseG * shade, cover),
                                lerp(p.b, baseB * shade, cover), a};
                float& h = out.height[size_t(y) * size + x];
                h = std::max(h, cover * (0.6f + 0.4f * std::sqrt(std::max(0.0f, 1.0f - across * across))));
            }
    }
    paint::BleedColour(out.colour, 8);
    return out;
}

}  // namespace tree_gen
