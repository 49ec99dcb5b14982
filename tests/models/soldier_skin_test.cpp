// The soldiers' uniform atlases: every bone of the generated soldier keeps
// its texture coordinates inside its own cell, and the painted uniform puts
// the face at the front of the head, the side's colour on the armbands and
// boots at the feet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/models/model_generator.h"
#include "tools/models/soldier_skins.h"

namespace {

using soldier_skins::Colour;

TEST(SoldierSkin, EachBoneMapsIntoItsOwnCell) {
    const mbm_gen::Model soldier = mbm_gen::Soldier(0, 2, "skin.png", "");
    int count = 0;
    const mbm_gen::SoldierBone* bones = mbm_gen::SoldierBones(&count);
    // Bones and meshes are matched by index below, so a difference in number has to stop the test
    // here.
    ASSERT_EQ(static_cast<size_t>(count), soldier.meshes.size());
    const float cell = 1.0f / mbm_gen::kSoldierAtlasColumns;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(bones[i].bone);
        const mbm_gen::Chunk& chunk = soldier.meshes[i].chunks.at(0);
        // Cells are numbered along each row: with 4 columns, cell 6 would be in column 2 of row 1
        // and start at u 0.5, v 0.25.
        const float u0 = (i % mbm_gen::kSoldierAtlasColumns) * cell, v0 = (i / mbm_gen::kSoldierAtlasColumns) * cell;
        // One percent is taken off the margin, so a vertex lying exactly on its line does not fail
        // through float rounding.
        const float margin = mbm_gen::kSoldierAtlasMargin * cell * 0.99f;
        // Starting from the wrong ends lets the first vertex set both values.
        float minV = 1.0f, maxV = 0.0f;
        for (const mbm_gen::Vertex& v : chunk.vertices) {
            ASSERT_GE(v.uv[0], u0 + margin);
            ASSERT_LE(v.uv[0], u0 + cell - margin);
            ASSERT_GE(v.uv[1], v0 + margin);
            ASSERT_LE(v.uv[1], v0 + cell - margin);
            minV = std::min(minV, v.uv[1]);
            maxV = std::max(maxV, v.uv[1]);
        }
        EXPECT_GT(maxV - minV, 0.8f * cell) << "the limb runs the cell's length";
    }
}

TEST(SoldierSkin, CapsTakeTheColourAtTheirEnd) {
    // A lower leg (cell 8): its far cap (a boot sole) at the end of v, its
    // near cap at the start.
    mbm_gen::Chunk c = mbm_gen::Cylinder(0.065f, 0.45f, 8, 2, "", "");
    mbm_gen::MapToSoldierAtlas(c, 8);
    float far[2], near[2];
    mbm_gen::SoldierAtlasCellUv(8, 0.0f, 1.0f, far);
    mbm_gen::SoldierAtlasCellUv(8, 0.0f, 0.0f, near);
    int caps = 0;
    for (const mbm_gen::Vertex& v : c.vertices) {
        // Side walls have normals without a z part, while the caps point along plus or minus z, so
        // the sign tells which end a cap closes.
        if (v.n[2] == 0.0f) continue;
        ++caps;
        EXPECT_FLOAT_EQ(v.n[2] > 0.0f ? far[1] : near[1], v.uv[1]);
    }
    // Eight sides give nine vertices per cap and 18 in all, which also proves that the loop did
    // meet the caps.
    EXPECT_EQ(2 * (8 + 1), caps);
}

// The tolerance holds for each channel alone: at 2, a 40 matches 42 but not 43, whatever the other
// channels do.
bool Close(Colour a, Colour b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(SoldierSkin, UniformsShowFaceArmbandAndBoots) {
    struct Case {
        const char* what;
        int cell;
        float u, v;
        bool bySide;  // the side's armband colour, else `want` on every side
        Colour want;
    };
    // Here u and v are fractions of the named cell, not of the whole atlas; the boots are sampled
    // at 0.8 and 0.9, near the end of v.
    const Case cases[] = {
        {"armband on the right upper arm", 3, 0.3f, 0.2f, true, {}},
        {"armband on the left upper arm", 5, 0.8f, 0.22f, true, {}},
        {"face at the front of the head", 2, 0.6f, 0.3f, false, {214, 168, 128}},
        {"boot at the foot", 8, 0.2f, 0.8f, false, {40, 32, 26}},
        {"boot at the other foot", 10, 0.7f, 0.9f, false, {40, 32, 26}},
    };
    const Colour armbands[2] = {{52, 104, 210}, {196, 40, 34}};
    for (int side = 0; side < 2; ++side) {
        const soldier_skins::Uniform uniform = soldier_skins::SideUniform(side, {70, 104, 64}, 11);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", side " + std::to_string(side));
            const Colour got = soldier_skins::Texel(uniform, c.cell, c.u, c.v);
            const Colour want = c.bySide ? armbands[side] : c.want;
            EXPECT_TRUE(Close(want, got, 2)) << got.r << " " << got.g << " " << got.b;
        }
    }
    // The jackets differ between the sides wherever they are camouflage.
    const auto good = soldier_skins::AtlasPixels(soldier_skins::SideUniform(0, {70, 104, 64}, 11));
    // All arguments but the side are the same as above, so any difference between the two images
    // comes from the side.
    const auto evil = soldier_skins::AtlasPixels(soldier_skins::SideUniform(1, {70, 104, 64}, 11));
    ASSERT_EQ(good.size(), static_cast<size_t>(soldier_skins::kAtlasSize * soldier_skins::kAtlasSize * 3));
    ASSERT_EQ(good.size(), evil.size());
    long greener = 0;
    // Adds how much more green exceeds red on side 0 than on side 1. A pixel of (70,104,64)
    // against (110,80,60) gives 34 - (-30) = 64, and pixels equal on both sides add nothing.
    for (size_t i = 0; i < good.size(); i += 3) greener += (good[i + 1] - good[i]) - (evil[i + 1] - evil[i]);
    EXPECT_GT(greener / static_cast<long>(good.size() / 3), 15) << "side 0 in greens, side 1 in rust and clay";
}

TEST(SoldierSkin, ClothNormalsStayCloseToTheSurfaceNormal) {
    const auto px = soldier_skins::ClothNormalPixels(11);
    ASSERT_EQ(px.size(), static_cast<size_t>(soldier_skins::kAtlasSize * soldier_skins::kAtlasSize * 3));
    double tiltSum = 0.0;
    for (size_t i = 0; i < px.size(); i += 3) {
        // Maps bytes 0 to 255 onto -1 to 1. No byte gives exactly zero: 128 becomes about 0.004.
        const float nx = px[i] / 127.5f - 1.0f, ny = px[i + 1] / 127.5f - 1.0f, nz = px[i + 2] / 127.5f - 1.0f;
        // A z above 0.9 keeps the normal within about 26 degrees of straight up.
        ASSERT_GT(nz, 0.9f) << "texel " << i / 3 << " tilts too far";
        // Rounding to bytes moves each part by up to 0.004, so the length can only be close to 1.
        ASSERT_NEAR(1.0f, std::sqrt(nx * nx + ny * ny + nz * nz), 0.02f);
        tiltSum += std::sqrt(nx * nx + ny * ny);
    }
    // A flat map of (128,128,255) would average about 0.0055 from rounding alone, so the limit
    // lies above that.
    EXPECT_GT(tiltSum / (px.size() / 3), 0.01) << "a grain, not a flat map";
}

}  // namespace
