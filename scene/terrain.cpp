// The terrain object: construction, clearing, the ground shader ladder and
// the per-frame step.
#include "scene/terrain.h"

#include <algorithm>

#include "core/settings/settings.h"
#include "core/sys/string_utils.h"
#include "physics/cache_text.h"
#include "scene/lighting_manager.h"

namespace {

const char* const kNearSet = "data\\models\\land\\landtest.t3d";
const char* const kMidSet = "data\\models\\land\\landtest-s0.t3d";
const char* const kFarSet = "data\\models\\land\\landtest-s1.t3d";
const char* const kNormalSet = "data\\models\\land\\landtest_norm.t3d";
const char* const kFallbackGround = "data\\models\\land\\Grass3.png";
const char* const kFallbackShader = "data\\shaders\\ground_bad_simp";
const char* const kGrassShader = "data\\shaders\\grass_full";
const char* const kGrassImage = "data\\misc\\grass\\grass1.png";

// One rung of the ladder. The base path names the vertex program and, when fragment is set, the
// fragment program too.
struct GroundShader {
    int minQuality;
    bool exactly;  // only at that quality
    const char* base;
    bool fragment;
    int level;     // -1: the quality itself
};

// Tried in order; the first that loads wins.
const GroundShader kGroundShaders[] = {
    {3, true, "data\\shaders\\ground_3d_rc_pl_bump", true, -1},
    {2, false, "data\\shaders\\ground_3d_pl_bump", true, 2},
    {1, false, "data\\shaders\\ground_3d_pl", true, 1},
    {0, false, "data\\shaders\\ground_3d_simp", false, 0},
};

}  // namespace

// The element order must match TerrainVertex, because vertices are copied into the buffers as raw
// bytes. The ground material travels as a one-float texture coordinate.
void MakeTerrainVertexFormat(VertexFormat* out) {
    *out = VertexFormat{{kElementFloat3, kUsagePosition}, {kElementFloat3, kUsageNormal}, {kElementFloat1, kUsageTexCoord}};
}

Terrain::Terrain(SceneWorld* w) : world(w) {
    // A default list iterator belongs to no list, so the cursor is tied to activeTufts from the
    // start.
    walkCursor = activeTufts.end();
    LoadShaders();
}

Terrain::~Terrain() { Clear(); }

void Terrain::Clear() {
    segments.clear();
    for (std::vector<Mesh>& level : levelSegments) level.clear();
    segmentRayIndex.clear();
    segmentCollision.clear();
    segmentRects.clear();
    quadGrid.Clear();
    cellSegmentGrid.clear();
    for (std::vector<TerrainVertex>& v : levelVertices) v.clear();
    levelIndices.clear();
    groundMaterialGrid.clear();
    normalGrid.clear();
    heightGrid.clear();
    minX = maxX = minY = maxY = sizeX = sizeY = 0.0f;
    minHeight = meanHeight = maxHeight = 0.0f;
    // The active list holds raw tuft pointers, so it is emptied together with the tufts, and the
    // cursor is reset because clearing invalidates iterators to the removed elements.
    activeTufts.clear();
    walkCursor = activeTufts.end();
    tufts.clear();
    scanCursor = 0;
}

void Terrain::LoadShaders() {
    const int q = g_Settings.shaderQuality;
    nearTexture.Release();
    midTexture.Release();
    farTexture.Release();
    bumpTexture.Release();
    groundShader.Release();
    groundShaderNoPointLights.Release();
    groundShaderLevel = q;
    texturesLoaded = g_Settings.terrainOption >= 1;
    if (texturesLoaded) {
        // Loading stops at the first set that fails. Whatever was loaded before it is released in
        // the fallback branch below.
        texturesLoaded = nearTexture.Load(kNearSet, kTextureAsFile, false, true) &&
                         midTexture.Load(kMidSet, kTextureAsFile, false, true) &&
                         farTexture.Load(kFarSet, kTextureAsFile, false, true);
    }
    if (texturesLoaded) {
        if (q >= 2) bumpTexture.Load(kNormalSet, kTextureAsFile, false, true);
        bool loaded = false;
        for (const GroundShader& s : kGroundShaders) {
            // At quality 3 every rung is a candidate, from the top down. Quality 2 skips the
            // first, and so would 4, since that rung wants exactly 3.
            if (s.exactly ? q != s.minQuality : q < s.minQuality) continue;
            if (groundShader.Load(s.base, s.fragment ? s.base : "")) {
                // The level records the rung reached, not the setting: quality 3 that falls
                // through to ground_3d_pl ends at level 1.
                groundShaderLevel = s.level < 0 ? q : s.level;
                LoadWithoutPointLights(&groundShaderNoPointLights, s.base, !s.fragment, groundShaderLevel);
                loaded = true;
                break;
            }
        }
        if (loaded) nearTexture.SetWrap(true, true, false);
        else texturesLoaded = false;
    }
    // Reached when terrainOption is below 1, when a texture set is missing, or when no rung
    // loaded. All textures are dropped first, so the fallback never mixes with a half-loaded set.
    if (!texturesLoaded) {
        nearTexture.Release();
        midTexture.Release();
        farTexture.Release();
        bumpTexture.Release();
        nearTexture.Load(kFallbackGround, kTextureAsFile, true, true);
        midTexture = nearTexture;
        farTexture = nearTexture;
        groundShaderLevel = 0;
        groundShader.Release();
        groundShaderNoPointLights.Release();
        // Level -1 means no ground program at all. Level 0 can be this fallback or the lowest
        // rung, and texturesLoaded tells the two apart.
        if (!groundShader.Load(kFallbackShader, "")) groundShaderLevel = -1;
    }
    grassShader.Release();
    grassShader.Load(kGrassShader, "");
    grassTexture.Release();
    grassTexture.Load(kGrassImage, kTextureAsFile, true, true);
    grassTexture.SetWrap(false, false, true);
}

void Terrain::Update(float dt) { UpdateGrass(dt); }

void Terrain::CollectCollisionInstances(std::vector<CollisionInstance*>& out) {
    // The pointers go straight into segmentCollision, so they dangle once Clear runs or that
    // vector reallocates.
    for (CollisionInstance& instance : segmentCollision) out.push_back(&instance);
}

void Terrain::GetSegmentCounts(int* nx, int* ny) const {
    *nx = *ny = 0;
    // Written as a negated comparison so that NaN sizes are also turned away, with both counts
    // left at 0.
    if (!(sizeX > 0.0f) || !(sizeY > 0.0f)) return;
    // The longer side gets the full count and the shorter one its share, with 0.05 added before
    // truncation. With SegmentCells at 8, a 200 x 100 terrain gives 8 along x and 0.55 * 8 = 4.4,
    // so 4, along y. A square one would give 1.05 of the full count, which the limits below cap.
    if (sizeX >= sizeY) {
        *nx = static_cast<int>(1.01f * SegmentCells);
        *ny = static_cast<int>((sizeY / sizeX + 0.05f) * SegmentCells);
    } else {
        *ny = SegmentCells;
        *nx = static_cast<int>((sizeX / sizeY + 0.05f) * SegmentCells);
    }
    *nx = std::min(*nx, SegmentCells);
    *ny = std::min(*ny, SegmentCells);
}

std::string Terrain::SegmentCachePath(const std::string& modelPath) {
    // The name only: a level file's terrain name never steers the cache
    // out of gen\terrain\ (both separators count here).
    const size_t cut = modelPath.find_last_of("\\/");
    const std::string file = cut == std::string::npos ? modelPath : modelPath.substr(cut + 1);
    const std::string base = PathRemoveExtension(file);
    if (base.empty() || base == "." || base == "..") return std::string();
    // The segment count is part of the name, so changing SegmentCells leads to a different file
    // instead of one cut for the old layout.
    return "gen\\terrain\\" + SanitizeCacheFileName(base) + "_" + std::to_string(SegmentCells) + "x" +
           std::to_string(SegmentCells) + ".tSegs";
}
