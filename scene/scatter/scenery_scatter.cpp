/*
 * Scatters trees and then boulders by trial: each attempt draws a random spot and drops it at the
 * first failed test of material, ground height or footprint, with a water test for trees as well.
 * Scatter is the entry point: it stores the world pointer that PlaceTrees and PlaceBoulders read,
 * settles the area and turns densities into attempt counts. The choices share one stream of random
 * numbers, so adding, removing or reordering a draw can change all the scenery placed after it.
 */
#include "scene/scatter/scenery_scatter.h"

#include <cmath>
#include <list>
#include <memory>
#include <string>

#include "core/debug/debug_pane.h"
#include "core/math/constants.h"
#include "core/math/primitives.h"
#include "core/math/random.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "scene/scatter/boulder_bands.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_template.h"

namespace {

constexpr float kTreeProbe = 0.35f;
constexpr float kMinUp = 0.5f;
constexpr float kMaxStep = 1.7f;
constexpr float kTreeLift = 0.1f;

bool Within(float m, float low, float high) { return m >= low && m <= high; }

// Zero is kept, so a level can ask for no scenery; negative, infinite and NaN values give the
// fallback.
float ValidDensity(float density, float fallback) {
    return std::isfinite(density) && density >= 0.0f ? density : fallback;
}

// Stone ground gives a boulder the stone texture and its normal map.
void MakeStone(Model* model, int k) {
    const std::string digit(1, char('0' + k));
    Texture stone, normals;
    stone.Load("data\\models\\objects\\boulder" + digit + "stone.png", kTextureAsFile, true, true);
    normals.Load("data\\models\\objects\\boulder" + digit + "_norm.png", kTextureAsFile, true, true);
    model->ReplaceTexture("boulder" + digit + ".png", stone, normals, nullptr);
}

}  // namespace

ScatterArea DefaultScatterArea(const Terrain& terrain) {
    return ScatterArea{Vector3{terrain.minX + 1.0f, terrain.minY + 1.0f, -99999.0f},
                       Vector3{terrain.maxX - 1.0f, terrain.maxY - 1.0f, 99999.0f}};
}

// Computed in double and capped before the cast, as converting a double too large for int is
// undefined. An area of 100 by 50 at density 0.5 gives 2500 attempts; fractions are cut off.
int ScatterAttempts(const ScatterArea& area, float density) {
    const double a = double(area.max.y - area.min.y) * double(area.max.x - area.min.x);
    const double attempts = a * double(density);
    if (!(attempts > 0.0)) return 0;  // also NaN and an inside-out area
    if (attempts >= double(kMaxScatterAttempts)) return kMaxScatterAttempts;
    return int(attempts);
}

// m = 0.3 needs draw3 to be 1, one spot in three, while m from 0.375 to 0.5 passes with any draw.
bool IsTreeMaterial(float m, int draw3) {
    return Within(m, 0.375f, 0.5f) || (draw3 == 1 && Within(m, 0.25f, 0.375f));
}

void SceneryScatter::Scatter(SceneWorld* sceneWorld, float treeDensity, float boulderDensity, float third,
                             const ScatterArea* area) {
    world = sceneWorld;
    if (!world) return;
    Terrain* terrain = world->GetTerrain();
    if (!area && !terrain) return;
    const ScatterArea chosen = area ? *area : DefaultScatterArea(*terrain);
    // Before the first draw: a first load of the template's models may draw
    // a number, which must not fall between the trees' draws.
    EnsureTreeTemplate();
    PlaceTrees(ScatterAttempts(chosen, ValidDensity(treeDensity, kDefaultTreeDensity)), chosen);
    PlaceBoulders(ScatterAttempts(chosen, ValidDensity(boulderDensity, kDefaultBoulderDensity)), chosen);
    // Counts the world's whole list, so trees added before this call are included.
    const std::list<Tree*>* trees = world->GetTrees();
    DebugPane::SetHookInt(trees ? int(trees->size()) : 0, "treecount");
}

void SceneryScatter::PlaceTrees(int attempts, const ScatterArea& area) {
    Terrain* terrain = world ? world->GetTerrain() : nullptr;
    if (!terrain) return;
    // The world's list is a linked list: there is nothing to reserve.
    for (int i = 0; i < attempts; ++i) {
        const float x = area.min.x + RandomUnit() * (area.max.x - area.min.x);
        const float y = area.min.y + RandomUnit() * (area.max.y - area.min.y);
        const float m = terrain->SampleGroundMaterial(x, y);
        // The number is drawn for each spot, even where the material alone decides, so this step
        // costs the same draws everywhere.
        if (!IsTreeMaterial(m, RandomInt() % 3)) continue;
        float z = 0.0f;
        Vector3 normal{0.0f, 0.0f, 1.0f};
        if (!terrain->GetHeightAt(x, y, &z, &normal, nullptr)) continue;
        Vector3 p{x, y, z};
        float depth = 0.0f;
        if (world->IsUnderWater(p, &depth)) continue;
        if (!IsGroundSuitable(terrain, p, normal, kTreeProbe, kMinUp, kMaxStep)) continue;
        // Lifted only after the footprint test, which compares the probes' heights with p.z;
        // lifting first would shift each difference by 0.1.
        p.z += kTreeLift;
        Tree* tree = world->AddTree(std::make_unique<Tree>());
        if (tree) tree->SetPosition(&p);
        // Drawn even without a tree, so the draws that follow stay in step.
        const float yaw = RandomUnit() * kTwoPi;
        if (tree) tree->SetYaw(yaw);
    }
}

void SceneryScatter::PlaceBoulders(int attempts, const ScatterArea& area) {
    Terrain* terrain = world ? world->GetTerrain() : nullptr;
    if (!terrain) return;
    for (int i = 0; i < attempts; ++i) {
        const int k = RandomInt() % 3;
        const float x = area.min.x + RandomUnit() * (area.max.x - area.min.x);
        const float y = area.min.y + RandomUnit() * (area.max.y - area.min.y);
        const float m = terrain->SampleGroundMaterial(x, y);
        // How many numbers this takes depends on k and m, so editing a band also moves the
        // boulders that follow.
        if (!IsBoulderMaterial(k, m, RandomInt)) continue;
        float z = 0.0f;
        Vector3 normal{0.0f, 0.0f, 1.0f};
        if (!terrain->GetHeightAt(x, y, &z, &normal, nullptr)) continue;
        // Lower k probes wider: 1.5 for k = 0, 1.0 for 1 and 0.5 for 2.
        const float probe = float(3 - k) * 0.5f;
        Vector3 p{x, y, z};
        if (!IsGroundSuitable(terrain, p, normal, probe, kMinUp, kMaxStep)) continue;
        // Sinks the boulder to the lowest probed ground, so that its downhill side does not float
        // on a slope.
        p.z = LowestGroundAround(terrain, p, probe);
        const float yaw = RandomUnit() * kTwoPi;
        const std::string path = std::string("data\\models\\objects\\boulder") + char('0' + k) + ".mbm";
        Model* model = world->CreateGenericObject(path, p, yaw);
        if (model && Within(m, 0.5f, 0.875f)) MakeStone(model, k);
    }
}

bool IsGroundSuitable(const Terrain* terrain, const Vector3& point, const Vector3& normal, float probe, float minUp,
                      float maxStep) {
    // With minUp at 0.5, a unit normal may lean up to 60 degrees from the vertical.
    if (!terrain || normal.z < minUp) return false;
    const float offsets[4][2] = {{0.0f, -probe}, {0.0f, probe}, {-probe, 0.0f}, {probe, 0.0f}};
    for (const auto& offset : offsets) {
        float z = 0.0f;
        Vector3 n{0.0f, 0.0f, 1.0f};
        // A probe where the terrain gives no height rejects the spot, which keeps footprints from
        // overhanging its edge.
        if (!terrain->GetHeightAt(point.x + offset[0], point.y + offset[1], &z, &n, nullptr)) return false;
        if (n.z < minUp || std::fabs(z - point.z) > maxStep) return false;
    }
    return true;
}

// Only hits below the current result count, so the answer never exceeds point.z, and rays that hit
// nothing leave it unchanged.
float LowestGroundAround(Terrain* terrain, const Vector3& point, float probe) {
    float result = point.z;
    if (!terrain) return result;
    const float offsets[4][2] = {{-probe, 0.0f}, {probe, 0.0f}, {0.0f, -probe}, {0.0f, probe}};
    for (const auto& offset : offsets) {
        Ray ray{Vector3{point.x + offset[0], point.y + offset[1], point.z}, Vector3{0.0f, 0.0f, -1.0f}};
        Vector3 hit{0.0f, 0.0f, 0.0f}, hitNormal{0.0f, 0.0f, 1.0f};
        if (terrain->RayCast(ray, &hit, &hitNormal, true, 0) && hit.z < result) result = hit.z;
    }
    return result;
}
