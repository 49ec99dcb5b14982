// Writes the sample battlefield and the ground images into data/:
//   make_land <data folder>
//
// models/land/greenvale.mbm   the terrain: 100 x 100 quads of 10 units over
//                             x, y in -500..500 (z up), a root "Greenvale"
//                             over the node "Land"; u of each vertex is the
//                             ground material (0.125 sand, 0.375 grass,
//                             0.625 dirt, 0.875 rock), the slice of the
//                             ground texture sets it shows
// models/land/frontier.mbm   the campaign's land: the same valley with a
//                             fortified knoll east of the river and a
//                             deep gorge cut where the track fords it
// models/land/landtest_*.png       the near ground slices, 256 x 256
// models/land/landtest-s0_*.png    the same, 128 x 128 (middle distance)
// models/land/landtest-s1_*.png    the same, 64 x 64 (far)
// models/land/landtest_norm_*.png  normal maps of the near slices
// models/land/Grass3.png           the 2D ground of the simplest setting
// misc/grass/grass1.png            one grass tuft, 64 x 64 with alpha
//
// The land: a river valley winds from north to south a little east of the
// middle, with sandy banks and a ford where a dirt track crosses it; rolling
// grass hills rise in the west; a rocky ridge with a steep western face
// runs north-south in the east, cut by a pass; a flat plain lies in the
// south-east; mountains close the map at its rim.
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
using noise::SmoothStep;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kQuads = 100;
constexpr float kHalfSize = 500.0f;
constexpr float kStep = 2.0f * kHalfSize / kQuads;

constexpr float kSand = 0.125f;
constexpr float kGrass = 0.375f;
constexpr float kDirt = 0.625f;
constexpr float kRock = 0.875f;

float Gauss(float dx, float dy, float radius) { return std::exp(-(dx * dx + dy * dy) / (radius * radius)); }

// x of the river's middle at y.
float RiverX(float y) { return 40.0f + 70.0f * std::sin(y / 190.0f); }
// y of the track at x.
float TrackY(float x) { return -150.0f + 110.0f * std::sin(x / 160.0f + 0.4f); }
float RidgeX(float y) { return 300.0f + 25.0f * std::sin(y / 150.0f + 1.0f); }

// How much of the valley floor lies at (x, y): 1 on the floor, 0 beyond
// its shoulders.
float ValleyWeight(float x, float y) { return 1.0f - SmoothStep(28.0f, 115.0f, std::fabs(x - RiverX(y))); }

float TrackDistance(float x, float y) {
    if (x < -470.0f || x > 290.0f) return 1e9f;
    return std::fabs(y - TrackY(x)) * std::cos(std::atan(110.0f / 160.0f * std::cos(x / 160.0f + 0.4f)));
}

float Height(float x, float y) {
    // Rolling ground everywhere.
    float h = 8.0f * (noise::Fbm(x / 170.0f + 11.3f, y / 170.0f - 4.1f, 4, 7) - 0.5f);

    // Grass hills in the west with two summits.
    const float west = SmoothStep(-60.0f, -230.0f, x);
    h += west * (14.0f + 26.0f * noise::Fbm(x / 120.0f + 3.0f, y / 120.0f + 9.0f, 3, 19));
    h += 34.0f * Gauss(x + 330.0f, y - 190.0f, 95.0f) + 26.0f * Gauss(x + 250.0f, y + 230.0f, 80.0f);

    // The ridge in the east: a cliff on its west side, a long slope east.
    const float u = x - RidgeX(y);
    float ridge = 0.0f;
    if (u > -32.0f && u <= 0.0f) ridge = SmoothStep(-32.0f, 0.0f, u);
    else if (u > 0.0f) ridge = 1.0f - SmoothStep(0.0f, 150.0f, u);
    // The pass.
    ridge *= 1.0f - 0.8f * Gauss(0.0f, y + 60.0f, 45.0f);
    h += ridge * (52.0f + 14.0f * noise::Fbm(x / 60.0f, y / 60.0f + 5.0f, 3, 23));

    // The south-east plain.
    const float plain = 1.0f - SmoothStep(90.0f, 180.0f, std::sqrt((x - 170.0f) * (x - 170.0f) + (y + 320.0f) * (y + 320.0f)));
    h = h + (1.5f - h) * plain;

    // The river valley, cut into whatever is there.
    const float v = ValleyWeight(x, y);
    const float floorHeight = -9.0f + 1.5f * noise::Fbm(x / 40.0f, y / 40.0f, 2, 31);
    h = h + (floorHeight - h) * v;

    // The track is levelled a little into the ground.
    const float t = 1.0f - SmoothStep(4.0f, 14.0f, TrackDistance(x, y));
    h -= 0.6f * t;

    // Mountains at the rim.
    const float edge = std::max(std::fabs(x), std::fabs(y));
    const float rim = SmoothStep(390.0f, 500.0f, edge);
    h += rim * rim * (45.0f + 30.0f * noise::Fbm(x / 80.0f + 2.0f, y / 80.0f - 7.0f, 3, 41));
    return h;
}

float Material(float x, float y, float h, float nz) {
    if (nz < 0.72f) return kRock;  // steeper than about 44 degrees
    if (TrackDistance(x, y) < 5.5f) return kDirt;
    // The river bed and its banks, broken by patches of dirt.
    if (ValleyWeight(x, y) > 0.8f && h < -6.0f && noise::Fbm(x / 35.0f, y / 35.0f, 2, 61) > 0.32f) return kSand;
    if (nz < 0.84f || h > 70.0f) return kDirt;  // scree below the rocks
    // Bare patches in the grass.
    if (noise::Fbm(x / 60.0f + 4.0f, y / 60.0f, 3, 67) > 0.66f) return kDirt;
    return kGrass;
}

// The campaign's changes to the land: a knoll whose top stands about 10
// units up at (144.4, -40), and a gorge about 50 units deep over
// x -60..75, y -165..-89, entered by a long ramp from the north and
// walled on the other sides.
float FrontierHeight(float x, float y) {
    float h = Height(x, y);
    h += 10.5f * Gauss(x - 144.4f, y + 40.0f, 42.0f);
    const float across = SmoothStep(-85.0f, -60.0f, x) * (1.0f - SmoothStep(75.0f, 100.0f, x));
    const float along = SmoothStep(-190.0f, -165.0f, y) * (1.0f - SmoothStep(-89.0f, -10.0f, y));
    const float gorge = across * along;
    const float floorHeight = -50.0f + 1.5f * noise::Fbm(x / 30.0f, y / 30.0f, 2, 71);
    return h + (std::min(h, floorHeight) - h) * gorge;
}

mbm_gen::Model Land(const char* rootName, float (*heightAt)(float, float)) {
    mbm_gen::Chunk land;
    const int row = kQuads + 1;
    std::vector<float> heights(static_cast<size_t>(row) * row);
    for (int j = 0; j < row; ++j)
        for (int i = 0; i < row; ++i)
            heights[static_cast<size_t>(j) * row + i] = heightAt(-kHalfSize + kStep * i, -kHalfSize + kStep * j);
    auto at = [&](int i, int j) {
        i = std::clamp(i, 0, kQuads);
        j = std::clamp(j, 0, kQuads);
        return heights[static_cast<size_t>(j) * row + i];
    };
    for (int j = 0; j < row; ++j)
        for (int i = 0; i < row; ++i) {
            const float x = -kHalfSize + kStep * i, y = -kHalfSize + kStep * j, h = at(i, j);
            // The normal of the mesh itself, from its neighbours.
            const float dx = (at(i + 1, j) - at(i - 1, j)) / (kStep * static_cast<float>(std::min(i + 1, kQuads) - std::max(i - 1, 0)));
            const float dy = (at(i, j + 1) - at(i, j - 1)) / (kStep * static_cast<float>(std::min(j + 1, kQuads) - std::max(j - 1, 0)));
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            mbm_gen::Vertex v{};
            v.p[0] = x;
            v.p[1] = y;
            v.p[2] = h;
            v.n[0] = -dx / len;
            v.n[1] = -dy / len;
            v.n[2] = 1.0f / len;
            v.uv[0] = Material(x, y, h, v.n[2]);
            v.uv[1] = 0.0f;
            land.vertices.push_back(v);
        }
    for (unsigned j = 0; j < static_cast<unsigned>(kQuads); ++j)
        for (unsigned i = 0; i < static_cast<unsigned>(kQuads); ++i) {
            const unsigned a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            land.indices.insert(land.indices.end(), {a, b, c, b, d, c});
        }
    return mbm_gen::RootOverNode(rootName, "Land", land, 0.6180339f);
}

// ---------------------------------------------------------------------------
// Ground images.

struct Image {
    int size;
    std::vector<float> rgb;  // 0..1
    explicit Image(int s) : size(s), rgb(static_cast<size_t>(s) * s * 3, 0.0f) {}
    float* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * size + x) * 3]; }
};

// Tiling noise over the image: cells across the whole width.
float Tile(int x, int y, int size, float cells, int octaves, uint32_t seed) {
    const float s = cells / static_cast<float>(size);
    return noise::Fbm(static_cast<float>(x) * s, static_cast<float>(y) * s, octaves, seed, static_cast<int32_t>(cells));
}

enum GroundKind { kSandSlice, kGrassSlice, kDirtSlice, kRockSlice };

// The height of a slice's surface detail, 0..1, tiling.
float DetailHeight(GroundKind kind, int x, int y, int size) {
    switch (kind) {
    case kSandSlice: {
        // Wind ripples, bent by noise.
        const float bend = Tile(x, y, size, 4, 2, 3);
        const float phase = (static_cast<float>(x + y) / size) * 2.0f * kPi * 12.0f + bend * 6.0f;
        return 0.5f + 0.35f * std::sin(phase) * (0.6f + 0.4f * Tile(x, y, size, 8, 2, 5)) +
               0.15f * (Tile(x, y, size, 64, 2, 7) - 0.5f);
    }
    case kGrassSlice:
        return Tile(x, y, size, 32, 3, 11) * 0.6f + Tile(x, y, size, 128, 1, 13) * 0.4f;
    case kDirtSlice: {
        // Pebbles: the bright tops of a fine noise.
        const float pebbles = std::max(0.0f, Tile(x, y, size, 48, 2, 17) - 0.58f) * 3.0f;
        return Tile(x, y, size, 16, 3, 19) * 0.55f + pebbles * 0.45f;
    }
    case kRockSlice: {
        // Strata and cracks: ridged noise.
        const float ridged = 1.0f - std::fabs(Tile(x, y, size, 8, 4, 23) * 2.0f - 1.0f);
        return 0.35f * Tile(x, y, size, 16, 4, 29) + 0.65f * ridged * ridged;
    }
    }
    return 0.5f;
}

Image GroundSlice(GroundKind kind, int size) {
    Image img(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = DetailHeight(kind, x, y, size);
            const float broad = Tile(x, y, size, 4, 3, 101 + kind);
            float r = 0, g = 0, b = 0;
            switch (kind) {
            case kSandSlice:
                r = 0.74f + 0.12f * d;
                g = 0.66f + 0.11f * d;
                b = 0.46f + 0.08f * d;
                break;
            case kGrassSlice: {
                const float blades = Tile(x, y, size, 128, 1, 131);
                r = 0.22f + 0.10f * d + 0.08f * broad;
                g = 0.38f + 0.16f * d + 0.10f * blades;
                b = 0.12f + 0.05f * d;
                break;
            }
            case kDirtSlice:
                r = 0.40f + 0.18f * d;
                g = 0.31f + 0.14f * d;
                b = 0.21f + 0.10f * d;
                break;
            case kRockSlice:
                r = 0.42f + 0.26f * d;
                g = 0.41f + 0.25f * d;
                b = 0.39f + 0.23f * d;
                break;
            }
            const float shade = 0.88f + 0.24f * broad;
            float* p = img.At(x, y);
            p[0] = r * shade;
            p[1] = g * shade;
            p[2] = b * shade;
        }
    return img;
}

Image NormalSlice(GroundKind kind, int size) {
    Image img(size);
    const float strength = kind == kRockSlice ? 3.0f : kind == kSandSlice ? 1.2f : 2.0f;
    auto h = [&](int x, int y) { return DetailHeight(kind, (x + size) % size, (y + size) % size, size); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (h(x + 1, y) - h(x - 1, y)) * strength, dy = (h(x, y + 1) - h(x, y - 1)) * strength;
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            float* p = img.At(x, y);
            p[0] = 0.5f - 0.5f * dx / len;
            p[1] = 0.5f - 0.5f * dy / len;
            p[2] = 0.5f + 0.5f / len;
        }
    return img;
}

// Box-filtered to half or a quarter of the size.
Image Reduced(const Image& src, int factor) {
    Image img(src.size / factor);
    for (int y = 0; y < img.size; ++y)
        for (int x = 0; x < img.size; ++x) {
            float* p = img.At(x, y);
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const float* s = &src.rgb[(static_cast<size_t>(y * factor + dy) * src.size + x * factor + dx) * 3];
                    for (int c = 0; c < 3; ++c) p[c] += s[c] / static_cast<float>(factor * factor);
                }
        }
    return img;
}

bool WritePng(const fs::path& path, const Image& img) {
    std::vector<uint8_t> bytes(static_cast<size_t>(img.size) * img.size * 3);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(std::clamp(img.rgb[i] * 255.0f + 0.5f, 0.0f, 255.0f));
    const std::string png = png_writer::Encode(img.size, img.size, 3, bytes);
    return !png.empty() && asset_file::WriteIfChanged(path, png);
}

// A tuft of blades fanning out from the bottom middle; tips at the top.
bool WriteTuft(const fs::path& path) {
    const int size = 64;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    struct Blade {
        float lean, height, width;
    };
    const Blade blades[] = {{-0.55f, 0.70f, 2.6f}, {-0.30f, 0.92f, 3.0f}, {-0.12f, 0.80f, 3.2f}, {0.05f, 0.98f, 3.4f},
                            {0.18f, 0.76f, 3.0f},  {0.34f, 0.90f, 2.8f},  {0.52f, 0.66f, 2.5f}, {-0.42f, 0.55f, 2.4f},
                            {0.44f, 0.58f, 2.4f}};
    for (const Blade& b : blades)
        for (int step = 0; step <= 200; ++step) {
            const float t = static_cast<float>(step) / 200.0f;  // 0 at the root, 1 at the tip
            // A slight curve outward.
            const float cx = size * (0.5f + b.lean * 0.45f * (t * 0.6f + t * t * 0.4f));
            const float cy = size * (1.0f - b.height * t);
            const float half = b.width * (1.0f - t * 0.85f);
            for (int y = static_cast<int>(cy - 2); y <= static_cast<int>(cy + 2); ++y)
                for (int x = static_cast<int>(cx - half - 1); x <= static_cast<int>(cx + half + 1); ++x) {
                    if (x < 0 || y < 0 || x >= size || y >= size) continue;
                    const float cover = std::clamp(half + 0.5f - std::fabs(static_cast<float>(x) + 0.5f - cx), 0.0f, 1.0f);
                    if (cover <= 0.0f) continue;
                    uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
                    const float light = 0.55f + 0.45f * t;
                    p[0] = static_cast<uint8_t>(std::max<float>(p[0], 255.0f * (0.25f + 0.25f * t) * light));
                    p[1] = static_cast<uint8_t>(std::max<float>(p[1], 255.0f * (0.55f + 0.25f * t) * light));
                    p[2] = static_cast<uint8_t>(std::max<float>(p[2], 255.0f * 0.16f * light));
                    p[3] = static_cast<uint8_t>(std::max<float>(p[3], 255.0f * cover));
                }
        }
    const std::string png = png_writer::Encode(size, size, 4, rgba);
    return !png.empty() && asset_file::WriteIfChanged(path, png);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_land <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path land = data / "models" / "land";
    bool ok = asset_file::WriteIfChanged(land / "greenvale.mbm", mbm_gen::Write(Land("Greenvale", Height)));
    ok &= asset_file::WriteIfChanged(land / "frontier.mbm", mbm_gen::Write(Land("Frontier", FrontierHeight)));
    const char* const names[4] = {"sand", "grass", "dirt", "rock"};
    for (int k = 0; k < 4; ++k) {
        const GroundKind kind = static_cast<GroundKind>(k);
        const Image near = GroundSlice(kind, 256);
        ok &= WritePng(land / ("landtest_" + std::string(names[k]) + ".png"), near);
        ok &= WritePng(land / ("landtest-s0_" + std::string(names[k]) + ".png"), Reduced(near, 2));
        ok &= WritePng(land / ("landtest-s1_" + std::string(names[k]) + ".png"), Reduced(near, 4));
        ok &= WritePng(land / ("landtest_norm_" + std::string(names[k]) + ".png"), NormalSlice(kind, 256));
        if (kind == kGrassSlice) ok &= WritePng(land / "Grass3.png", near);
    }
    ok &= WriteTuft(data / "misc" / "grass" / "grass1.png");
    return ok ? 0 : 1;
}
