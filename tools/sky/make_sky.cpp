// Writes the sky's models and images into data/:
//   make_sky <data folder>
//
// models/sky/skyBG.mbm     the dome: a whole sphere of radius 400 about the
//                          camera (root "Sky" over "Dome"), normals outward;
//                          the sky shader colours it by the normal's height
// models/sky/sky3.mbm      the cloud layer: a cap of radius 450 from 2 degrees
//                          above the horizon to the zenith (root "Clouds"
//                          over "Layer"); its texture coordinates lay a flat
//                          cloud deck over it, stretched toward the horizon
// models/sky/simple.png    the simple clouds, 256 x 256, white with the cover
//                          in alpha, tiling
// pr_models/sun_base.png   the sun's disc with a soft rim, 128 x 128
// pr_models/sun_aura.png   the sun's glow on black (black is transparent)
// pr_models/moon_base.png  the moon's cratered disc on black
// pr_models/moon_aura.png  the moon's faint glow on black
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/asset_file.h"
#include "tools/common/noise.h"
#include "tools/common/png_writer.h"
#include "tools/models/model_generator.h"

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;

// Rings of a sphere part from elevation `from` to `to` (radians) about the
// origin; normals outward, texture coordinates by `uv`.
template <class Uv>
mbm_gen::Chunk SpherePart(float radius, float from, float to, int rings, int segments, Uv uv) {
    mbm_gen::Chunk c;
    for (int r = 0; r <= rings; ++r) {
        const float e = from + (to - from) * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float n[3] = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
            mbm_gen::Vertex v{};
            for (int k = 0; k < 3; ++k) {
                v.p[k] = radius * n[k];
                v.n[k] = n[k];
            }
            uv(n, v.uv);
            c.vertices.push_back(v);
        }
    }
    const unsigned row = static_cast<unsigned>(segments + 1);
    for (unsigned r = 0; r < static_cast<unsigned>(rings); ++r)
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            const unsigned a = r * row + s, b = a + 1, d = a + row, e = d + 1;
            // Seen from inside, where the camera is.
            c.indices.insert(c.indices.end(), {a, d, b, b, d, e});
        }
    return c;
}

mbm_gen::Model Dome() {
    const mbm_gen::Chunk dome = SpherePart(400.0f, -kPi / 2, kPi / 2, 16, 32, [](const float* n, float* uv) {
        uv[0] = 0.5f + 0.5f * n[0];
        uv[1] = 0.5f + 0.5f * n[1];
    });
    return mbm_gen::RootOverNode("Sky", "Dome", dome, 0.25f);
}

mbm_gen::Model CloudLayer() {
    // Where the direction meets a flat deck one unit up, a tile every 1.5.
    const mbm_gen::Chunk layer =
        SpherePart(450.0f, 2.0f * kPi / 180.0f, kPi / 2, 14, 32, [](const float* n, float* uv) {
            const float lift = n[2] + 0.12f;
            uv[0] = n[0] / lift / 1.5f;
            uv[1] = n[1] / lift / 1.5f;
        });
    return mbm_gen::RootOverNode("Clouds", "Layer", layer, 0.25f);
}

bool WriteRgba(const fs::path& path, int size, const std::vector<float>& rgba) {
    std::vector<uint8_t> bytes(rgba.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(std::clamp(rgba[i] * 255.0f + 0.5f, 0.0f, 255.0f));
    const std::string png = png_writer::Encode(size, size, 4, bytes);
    return !png.empty() && asset_file::WriteIfChanged(path, png);
}

bool SimpleClouds(const fs::path& path) {
    const int size = 256;
    std::vector<float> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float f = noise::Fbm(x * 4.0f / size, y * 4.0f / size, 5, 71, 4);
            const float cover = noise::SmoothStep(0.45f, 0.75f, f);
            float* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            const float shade = 0.82f + 0.18f * noise::SmoothStep(0.5f, 0.85f, f);
            p[0] = p[1] = shade;
            p[2] = std::min(1.0f, shade + 0.03f);
            p[3] = cover * 0.9f;
        }
    return WriteRgba(path, size, rgba);
}

// A round image: colour and alpha by the distance from the middle (0 at
// the middle, 1 at the edge of the image).
template <class Shade>
bool Round(const fs::path& path, int size, Shade shade) {
    std::vector<float> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
            float* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            shade(std::sqrt(dx * dx + dy * dy), dx, dy, p);
        }
    return WriteRgba(path, size, rgba);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sky <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path sky = data / "models" / "sky";
    const fs::path pr = data / "pr_models";
    bool ok = asset_file::WriteIfChanged(sky / "skyBG.mbm", mbm_gen::Write(Dome()));
    ok &= asset_file::WriteIfChanged(sky / "sky3.mbm", mbm_gen::Write(CloudLayer()));
    ok &= SimpleClouds(sky / "simple.png");
    // The sun: a white-hot disc with a yellow rim and a short soft edge.
    ok &= Round(pr / "sun_base.png", 128, [](float d, float, float, float* p) {
        const float disc = 1.0f - noise::SmoothStep(0.16f, 0.2f, d);
        const float halo = std::pow(std::max(0.0f, 1.0f - d / 0.55f), 3.0f) * 0.5f;
        p[0] = 1.0f;
        p[1] = 0.96f - 0.1f * noise::SmoothStep(0.0f, 0.2f, d);
        p[2] = 0.85f - 0.3f * noise::SmoothStep(0.0f, 0.2f, d);
        p[3] = std::min(1.0f, disc + halo);
    });
    // Glows fade to black, which loads as transparent.
    ok &= Round(pr / "sun_aura.png", 128, [](float d, float, float, float* p) {
        const float g = std::pow(std::max(0.0f, 1.0f - d), 2.2f);
        p[0] = g;
        p[1] = 0.78f * g;
        p[2] = 0.5f * g;
        p[3] = g;
    });
    ok &= Round(pr / "moon_base.png", 128, [](float d, float dx, float dy, float* p) {
        const float disc = 1.0f - noise::SmoothStep(0.17f, 0.19f, d);
        // Maria and craters: darker patches of noise.
        const float m = noise::Fbm(dx * 9.0f + 3.0f, dy * 9.0f + 1.0f, 4, 53);
        const float grey = (0.72f + 0.25f * (1.0f - noise::SmoothStep(0.45f, 0.7f, m))) * disc;
        p[0] = grey * 0.95f;
        p[1] = grey * 0.97f;
        p[2] = grey;
        p[3] = disc;
    });
    ok &= Round(pr / "moon_aura.png", 128, [](float d, float, float, float* p) {
        const float g = 0.55f * std::pow(std::max(0.0f, 1.0f - d), 3.0f);
        p[0] = 0.7f * g;
        p[1] = 0.78f * g;
        p[2] = g;
        p[3] = g;
    });
    return ok ? 0 : 1;
}
