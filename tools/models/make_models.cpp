// Writes the game's generated models and their textures into data/:
//   make_models <data folder>
// Files whose content is unchanged are left alone, so caches stay valid and
// the build redoes nothing (see tools/common/asset_file.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/asset_file.h"
#include "tools/common/png_writer.h"
#include "tools/models/collision_models_write.h"
#include "tools/models/model_file.h"
#include "tools/models/model_generator.h"
#include "tools/models/object_models.h"
#include "tools/models/palette_texture.h"
#include "tools/models/soldier_skins.h"
#include "tools/models/unit_models.h"

namespace fs = std::filesystem;

namespace {

bool WritePng(const fs::path& path, int w, int h, int channels, const std::vector<uint8_t>& pixels) {
    const std::string png = png_writer::Encode(w, h, channels, pixels);
    return !png.empty() && asset_file::WriteIfChanged(path, png);
}

bool WriteModel(const fs::path& path, mbm_gen::Model model) { return mbm_gen::WriteModelFile(path, model); }

// A model the object shaders draw: its vertex colours go into a palette,
// "<name>_pal.png" beside it, with a flat normal map "<name>_pal_norm.png"
// for the bump shaders. (The debug shapes stay vertex-coloured.)
bool WriteLitModel(const fs::path& path, mbm_gen::Model model) {
    if (palette_texture::HasVertexColours(model)) {
        const std::string stem = path.stem().string() + "_pal";
        std::vector<uint8_t> pixels;
        if (!palette_texture::ApplyPalette(&model, stem + ".png", &pixels)) return false;
        if (!WritePng(path.parent_path() / (stem + ".png"), palette_texture::kWidth, palette_texture::kHeight, 4, pixels))
            return false;
        const int side = palette_texture::kNormalSize;
        if (!WritePng(path.parent_path() / (stem + "_norm.png"), side, side, 3, palette_texture::FlatNormalPixels()))
            return false;
    }
    return mbm_gen::WriteModelFile(path, model);
}

// Tangent-space normals of a weave: gentle bumps around +z.
std::vector<uint8_t> NormalPixels(int size) {
    std::vector<uint8_t> px;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float nx = 0.35f * std::sin(6.2831853f * static_cast<float>(x) / 8.0f);
            const float ny = 0.35f * std::sin(6.2831853f * static_cast<float>(y) / 8.0f);
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            for (float n : {nx, ny, nz}) px.push_back(static_cast<uint8_t>(std::lround((n * 0.5f + 0.5f) * 255.0f)));
        }
    return px;
}

std::vector<uint8_t> CratePixels(int size) {
    std::vector<uint8_t> px;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2 || x == y || x == size - 1 - y;
            const int v = edge ? 90 : 150 + (y % 4) * 8;
            px.push_back(static_cast<uint8_t>(v));
            px.push_back(static_cast<uint8_t>(v * 3 / 4));
            px.push_back(static_cast<uint8_t>(v / 2));
            px.push_back(255);
        }
    return px;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path characters = data / "models" / "characters";
    const fs::path props = data / "models" / "props";
    bool ok = true;

    // The soldiers' uniforms are atlases (tools/models/soldier_skins.h).
    const int atlas = soldier_skins::kAtlasSize;
    ok &= WritePng(characters / "skin.png", atlas, atlas, 3,
                   soldier_skins::AtlasPixels(soldier_skins::SideUniform(2, {80, 80, 88}, 3)));
    ok &= WritePng(characters / "skin_norm.png", atlas, atlas, 3, soldier_skins::ClothNormalPixels(3));
    ok &= WritePng(props / "crate.png", 32, 32, 4, CratePixels(32));
    ok &= WritePng(props / "crate_norm.png", 32, 32, 3, NormalPixels(32));

    // The soldier carries its normal map in texture slot 1 as well. Every
    // figure has the heroes' detail: finer does not show at the distances the
    // camera sees soldiers from, and costs the most in a battle's frame.
    ok &= WriteModel(characters / "soldier.mbm", mbm_gen::Soldier(0, 2, "skin.png", "skin_norm.png"));
    // One figure per armed type, each in its side-0 uniform; side 1 swaps
    // the "_good" skin for the "_evil" one of the same type. The type's
    // tint and blotch layout are the same on both sides.
    const struct {
        const char* model;
        const char* skin;
        soldier_skins::Colour tint;
        uint32_t seed;
    } uniforms[] = {
        {"gunner.mbm", "gun", {70, 104, 64}, 11},
        {"rocketeer.mbm", "rocket", {60, 88, 116}, 23},
        {"flamer.mbm", "flame", {132, 110, 58}, 37},
        {"grenadier.mbm", "grenade", {88, 98, 84}, 41},
    };
    for (const auto& u : uniforms) {
        const std::string good = std::string(u.skin) + "_good";
        const std::string evil = std::string(u.skin) + "_evil";
        ok &= WritePng(characters / (good + ".png"), atlas, atlas, 3,
                       soldier_skins::AtlasPixels(soldier_skins::SideUniform(0, u.tint, u.seed)));
        ok &= WritePng(characters / (evil + ".png"), atlas, atlas, 3,
                       soldier_skins::AtlasPixels(soldier_skins::SideUniform(1, u.tint, u.seed)));
        const std::vector<uint8_t> cloth = soldier_skins::ClothNormalPixels(u.seed);
        ok &= WritePng(characters / (good + "_norm.png"), atlas, atlas, 3, cloth);
        ok &= WritePng(characters / (evil + "_norm.png"), atlas, atlas, 3, cloth);
        ok &= WriteModel(characters / u.model, mbm_gen::Soldier(0, 2, good + ".png", good + "_norm.png"));
    }
    // The four hero figures: textured parts only; normal maps come from the
    // "_norm" companions when the shader setting asks for them.
    for (const char* hero : {"heroFT", "heroGL", "heroMG", "heroRL"})
        ok &= WriteModel(characters / (std::string(hero) + ".mbm"), mbm_gen::Soldier(0, 2, "skin.png", ""));

    mbm_gen::Chunk crate = mbm_gen::Cylinder(0.5f, 0.8f, 4, 1, "crate.png", "");
    ok &= WriteModel(props / "crate.mbm", mbm_gen::OneNode("Crate", crate));
    const float amber[4] = {1.0f, 0.6f, 0.1f, 1.0f};
    mbm_gen::Chunk beacon = mbm_gen::Cylinder(0.15f, 1.2f, 16, 4, "", "", amber);
    ok &= WriteLitModel(props / "beacon.mbm", mbm_gen::OneNode("Beacon", beacon));

    // Weapons, projectiles and the jeep the unit tables name.
    for (const unit_models::NamedModel& m : unit_models::Weapons()) ok &= WriteLitModel(data / m.path, m.model);
    for (const unit_models::NamedModel& m : unit_models::Projectiles()) ok &= WriteLitModel(data / m.path, m.model);
    ok &= WriteLitModel(data / "models/vehicles/jeep.mbm", unit_models::Jeep());

    for (const object_models::NamedModel& m : object_models::Objects()) ok &= WriteLitModel(data / m.path, m.model);

    ok &= WriteCollisionModels(data, WriteModel);

    if (!ok) {
        std::fprintf(stderr, "make_models: could not write every file under %s\n", data.string().c_str());
        return 1;
    }
    return 0;
}
