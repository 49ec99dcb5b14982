#pragma once
// Trees and boulders strewn over the terrain once a level has loaded: spots
// are chosen by the ground material, kept off water, steep ground and
// uneven footprints, and boulders are settled into the ground.
//
// The game's 15-bit generator drives every choice, in a fixed draw order,
// so one seed gives the same scenery in both programs.
//
// Threads: main thread, at level load. Trees go to the world's list under
// the world lock (the visibility thread walks it).
#include "core/math/types.h"

class SceneWorld;
class Terrain;

// Only x and y are used.
struct ScatterArea {
    Vector3 min{0.0f, 0.0f, 0.0f};
    Vector3 max{0.0f, 0.0f, 0.0f};
};

// Densities used when a level has no "Procedural" section.
constexpr float kDefaultTreeDensity = 0.0015f;
constexpr float kDefaultBoulderDensity = 0.0027f;
// Attempts per kind at most: a level file's density cannot make a load
// run for ever.
constexpr int kMaxScatterAttempts = 200000;

class SceneryScatter {
public:
    // Places trees, then boulders, then publishes "treecount". area null:
    // the terrain rectangle shrunk by 1. A density that is not a finite
    // number at or above 0 falls back to its default; third is not used.
    void Scatter(SceneWorld* world, float treeDensity, float boulderDensity, float third,
                 const ScatterArea* area);
    // attempts tries, each placing at most one tree.
    void PlaceTrees(int attempts, const ScatterArea& area);
    // attempts tries, each placing at most one boulder.
    void PlaceBoulders(int attempts, const ScatterArea& area);

    SceneWorld* world = nullptr;  // not owned
};

// The terrain rectangle shrunk by 1 on every side.
ScatterArea DefaultScatterArea(const Terrain& terrain);
// The number of attempts for a density over an area, capped.
int ScatterAttempts(const ScatterArea& area, float density);

// Whether a tree is wanted on ground material m, given the draw rand() % 3.
bool IsTreeMaterial(float m, int draw3);

// Whether the footprint around point is flat and firm enough: the five
// normals (the given one and four probes) point up by at least minUp, and
// no probe's height differs from point.z by more than maxStep.
bool IsGroundSuitable(const Terrain* terrain, const Vector3& point, const Vector3& normal, float probe,
                      float minUp, float maxStep);
// The lowest ground at and around point: four downward rays probe away.
float LowestGroundAround(Terrain* terrain, const Vector3& point, float probe);
