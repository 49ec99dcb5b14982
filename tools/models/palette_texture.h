#pragma once
// Vertex-coloured models get their colours from a small palette image
// instead: the object shaders light a texel, and a chunk without a
// texture would be drawn with whatever texture was bound last (black at
// best). Each distinct colour becomes an 8-pixel-wide stripe of a 256 x 8
// image and every vertex samples its stripe's centre (the stripes run the
// full height, so either row order of the image gives the same colours).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/models/model_generator.h"

namespace palette_texture {

constexpr int kWidth = 256;
constexpr int kHeight = 8;
constexpr int kStripe = 8;
constexpr int kMaxColours = kWidth / kStripe;

using Rgba8 = std::array<uint8_t, 4>;

inline Rgba8 ToRgba8(const float rgba[4]) {
    Rgba8 c{};
    for (int i = 0; i < 4; ++i)
        c[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f));
    return c;
}

inline bool HasVertexColours(const mbm_gen::Model& model) {
    for (const mbm_gen::Mesh& mesh : model.meshes)
        for (const mbm_gen::Chunk& c : mesh.chunks)
            if (c.pnc) return true;
    return false;
}

// Turns every vertex-coloured chunk into a textured one sampling
// textureName; fills pixels (kWidth x kHeight RGBA). False when the model has
// more colours than the palette holds (the model is then unchanged).
inline bool ApplyPalette(mbm_gen::Model* model, const std::string& textureName, std::vector<uint8_t>* pixels) {
    std::vector<Rgba8> colours;
    for (const mbm_gen::Mesh& mesh : model->meshes)
        for (const mbm_gen::Chunk& c : mesh.chunks) {
            if (!c.pnc) continue;
            for (const mbm_gen::Vertex& v : c.vertices) {
                const Rgba8 colour = ToRgba8(v.rgba);
                if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
            }
        }
    if (colours.size() > static_cast<size_t>(kMaxColours)) return false;
    pixels->assign(static_cast<size_t>(kWidth * kHeight * 4), 255);
    for (size_t i = 0; i < colours.size(); ++i) {
        const int x0 = static_cast<int>(i) * kStripe;
        for (int y = 0; y < kHeight; ++y)
            for (int x = x0; x < x0 + kStripe; ++x)
                std::copy(colours[i].begin(), colours[i].end(), pixels->begin() + (y * kWidth + x) * 4);
    }
    for (mbm_gen::Mesh& mesh : model->meshes)
        for (mbm_gen::Chunk& c : mesh.chunks) {
            if (!c.pnc) continue;
            c.pnc = false;
            c.colourTexture = textureName;
            c.colourMipmaps = false;  // a mipmap would blend neighbouring swatches
            for (mbm_gen::Vertex& v : c.vertices) {
                const size_t i = static_cast<size_t>(
                    std::find(colours.begin(), colours.end(), ToRgba8(v.rgba)) - colours.begin());
                v.uv[0] = (static_cast<float>(i) + 0.5f) * kStripe / kWidth;
                v.uv[1] = 0.5f;
            }
        }
    return true;
}

// The palette's normal map, "<palette>_norm.png" beside it: flat (+z in
// tangent space everywhere). With normal maps on, the game gives every
// textured part the "_norm" companion of its texture; a part without one
// keeps whatever normal map a texture stage held before (a soldier's
// cloth, say) and is lit by its bumps. A flat map lights the model by its
// own vertex normals. RGB, kNormalSize x kNormalSize.
constexpr int kNormalSize = 8;

inline std::vector<uint8_t> FlatNormalPixels() {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kNormalSize * kNormalSize; ++i) pixels.insert(pixels.end(), {128, 128, 255});
    return pixels;
}

}  // namespace palette_texture
