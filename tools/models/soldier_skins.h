#pragma once
// The soldiers' uniforms, painted into the 4 x 4 atlas that the soldier
// model maps its bones to (mbm_gen::SoldierAtlasCellUv): camouflage
// jacket and trousers, webbing with belt and pouches, a helmet with its
// strap, face and hands, boots, and an armband in the side's colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/common/noise.h"
#include "tools/models/model_generator.h"

namespace soldier_skins {

struct Colour {
    int r, g, b;
};

inline Colour Mix(Colour a, Colour b, float t) {
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

inline Colour Shade(Colour c, float f) {
    return {static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f)};
}

// What one uniform is made of.
struct Uniform {
    Colour camo[4];   // base, light, mid, dark blotches
    Colour webbing;   // straps, belt, pouches
    Colour helmet;
    Colour armband;   // the side's colour
    Colour skin;
    Colour boots;
    uint32_t seed;    // the blotches' layout
};

// Side 0 wears woodland greens with blue armbands, side 1 rust and clay
// with red ones; the type's colour tints the jacket so squads tell their
// soldiers apart.
inline Uniform SideUniform(int side, Colour typeTint, uint32_t seed) {
    Uniform u;
    if (side == 0) {
        u.camo[0] = {86, 100, 60};
        u.camo[1] = {124, 134, 82};
        u.camo[2] = {92, 72, 46};
        u.camo[3] = {34, 38, 30};
        u.webbing = {150, 132, 92};
        u.helmet = {72, 84, 52};
        u.armband = {52, 104, 210};
    } else if (side == 1) {
        u.camo[0] = {142, 72, 56};
        u.camo[1] = {176, 118, 94};
        u.camo[2] = {150, 48, 34};
        u.camo[3] = {50, 26, 24};
        u.webbing = {70, 58, 50};
        u.helmet = {96, 62, 54};
        u.armband = {196, 40, 34};
    } else {  // the swordsmen of either side: night black and steel
        u.camo[0] = {58, 60, 66};
        u.camo[1] = {84, 88, 96};
        u.camo[2] = {44, 46, 52};
        u.camo[3] = {24, 24, 28};
        u.webbing = {110, 84, 56};
        u.helmet = {120, 124, 132};
        u.armband = {210, 170, 60};
    }
    for (int i = 0; i < 3; ++i) u.camo[i] = Mix(u.camo[i], typeTint, 0.25f);
    u.skin = {214, 168, 128};
    u.boots = {40, 32, 26};
    u.seed = seed;
    return u;
}

// Blotches of the four camouflage colours; x wraps around the limb, so the
// noise tiles across the cell.
inline Colour Camouflage(const Uniform& uniform, int cell, float u, float v) {
    const float x = u * 4.0f, y = v * 4.0f + static_cast<float>(cell) * 7.0f;
    const float big = noise::Fbm(x, y, 3, uniform.seed, 4);
    const float small = noise::Fbm(x * 2.0f, y * 2.0f, 2, uniform.seed + 17, 8);
    if (small > 0.64f) return uniform.camo[3];
    if (big > 0.6f) return uniform.camo[2];
    if (big < 0.38f) return uniform.camo[1];
    return uniform.camo[0];
}

// Distance from u to the nearest of the positions, around the limb.
inline float AroundDistance(float u, float at) {
    const float d = std::fabs(u - at);
    return std::min(d, 1.0f - d);
}

inline bool Band(float value, float from, float to) { return value >= from && value < to; }

// One texel of one bone's cell; u is 0.5 at the front.
inline Colour Texel(const Uniform& uni, int cell, float u, float v) {
    const Colour cloth = Camouflage(uni, cell, u, v);
    const float front = AroundDistance(u, 0.5f);  // 0 at the front, 0.5 at the back
    switch (cell) {
    case 0:  // hip: trousers under the belt
        if (v > 0.78f) return Band(front, 0.0f, 0.05f) ? Colour{176, 160, 110} : uni.webbing;
        return cloth;
    case 1: {  // chest: jacket, belt, two braces crossing on the back, pouches
        if (v < 0.12f) return Band(front, 0.0f, 0.05f) ? Colour{176, 160, 110} : uni.webbing;
        // Braces down the front; across the back they cross between the
        // shoulder blades.
        const float brace = std::min(AroundDistance(u, 0.4f), AroundDistance(u, 0.6f));
        const float back = u < 0.5f ? u : u - 1.0f;
        const float slope = 0.4f * (v - 0.5f);
        const float cross = std::min(std::fabs(back - slope), std::fabs(back + slope));
        if (front < 0.25f && brace < 0.03f) return uni.webbing;
        if (front >= 0.25f && cross < 0.03f) return uni.webbing;
        if (Band(v, 0.16f, 0.36f) && (Band(front, 0.06f, 0.14f) || Band(front, 0.17f, 0.25f)))
            return v > 0.33f ? Shade(uni.webbing, 0.7f) : Shade(uni.webbing, 0.9f);
        if (Band(v, 0.62f, 0.72f) && Band(u, 0.58f, 0.66f)) return uni.armband;  // a breast patch
        if (v > 0.92f) return Shade(cloth, 0.8f);  // collar
        return cloth;
    }
    case 2: {  // head: face under a helmet with a chin strap
        if (v > 0.58f) {
            if (v < 0.66f) return Shade(uni.helmet, 0.75f);  // the rim
            const float speckle = noise::Value(u * 24.0f, v * 12.0f, uni.seed + 5, 24);
            return Shade(uni.helmet, 0.9f + 0.2f * speckle);
        }
        if (v < 0.1f) return Shade(cloth, 0.8f);  // collar
        if (front < 0.2f) {
            if (Band(v, 0.38f, 0.44f) && std::fabs(front - 0.07f) < 0.025f) return {30, 26, 24};  // eyes
            if (Band(v, 0.46f, 0.5f) && Band(front, 0.04f, 0.11f)) return Shade(uni.skin, 0.6f);  // brows
            if (Band(v, 0.2f, 0.23f) && front < 0.05f) return Shade(uni.skin, 0.7f);  // mouth
            if (Band(v, 0.26f, 0.38f) && front < 0.015f) return Shade(uni.skin, 0.85f);  // nose
            return uni.skin;
        }
        if (std::fabs(front - 0.22f) < 0.015f) return uni.webbing;  // chin strap
        return front > 0.3f && v > 0.3f ? Colour{52, 40, 30} : Shade(uni.skin, 0.9f);  // hair, then neck
    }
    case 3:
    case 5:  // upper arms: sleeve with the side's armband
        if (Band(v, 0.14f, 0.3f)) return uni.armband;
        return cloth;
    case 4:
    case 6:  // forearms: rolled sleeve, then glove
        if (v > 0.72f) return Shade(uni.boots, 1.3f);
        if (Band(v, 0.6f, 0.72f)) return Shade(cloth, 0.75f);
        return cloth;
    case 7:
    case 9:  // thighs: trousers with a pocket on the outer side
        if (Band(v, 0.35f, 0.7f) && AroundDistance(u, cell == 7 ? 0.75f : 0.25f) < 0.09f)
            return v < 0.4f ? Shade(cloth, 0.65f) : Shade(cloth, 0.85f);
        return cloth;
    default:  // shins: trousers bloused into laced boots
        if (v > 0.6f) {
            const bool lace = front < 0.04f && static_cast<int>(v * 40.0f) % 2 == 0;
            return lace ? Colour{90, 80, 64} : Shade(uni.boots, v > 0.95f ? 0.6f : 1.0f);
        }
        if (v > 0.54f) return Shade(cloth, 0.7f);
        return cloth;
    }
}

constexpr int kAtlasSize = 256;

// RGB texels of the whole atlas; cells no bone uses stay in the base
// colour.
inline std::vector<uint8_t> AtlasPixels(const Uniform& uniform) {
    const int cellSize = kAtlasSize / mbm_gen::kSoldierAtlasColumns;
    const float inner = 1.0f - 2.0f * mbm_gen::kSoldierAtlasMargin;
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(kAtlasSize * kAtlasSize * 3));
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x) {
            const int cell = (y / cellSize) * mbm_gen::kSoldierAtlasColumns + x / cellSize;
            // Cell coordinates, stretched over the margins the model leaves.
            const float cu = (static_cast<float>(x % cellSize) + 0.5f) / cellSize;
            const float cv = (static_cast<float>(y % cellSize) + 0.5f) / cellSize;
            const float u = std::clamp((cu - mbm_gen::kSoldierAtlasMargin) / inner, 0.0f, 1.0f);
            const float v = std::clamp((cv - mbm_gen::kSoldierAtlasMargin) / inner, 0.0f, 1.0f);
            const Colour c = cell < 11 ? Texel(uniform, cell, u, v) : uniform.camo[0];
            // A little cloth grain.
            const float grain = 0.92f + 0.16f * noise::Value(x * 0.9f, y * 0.9f, uniform.seed + 9);
            for (int k : {c.r, c.g, c.b})
                px.push_back(static_cast<uint8_t>(std::clamp(static_cast<int>(k * grain), 0, 255)));
        }
    return px;
}

// Tangent-space normals of the cloth: a fine, gentle grain, never stripes
// the light could pick out across a limb.
inline std::vector<uint8_t> ClothNormalPixels(uint32_t seed) {
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(kAtlasSize * kAtlasSize * 3));
    const auto height = [seed](int x, int y) { return noise::Fbm(x / 3.0f, y / 3.0f, 2, seed, kAtlasSize / 3); };
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x) {
            const float nx = 0.35f * (height(x - 1, y) - height(x + 1, y));
            const float ny = 0.35f * (height(x, y - 1) - height(x, y + 1));
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            for (float n : {nx, ny, nz})
                px.push_back(static_cast<uint8_t>(std::lround((n * 0.5f + 0.5f) * 255.0f)));
        }
    return px;
}

}  // namespace soldier_skins
