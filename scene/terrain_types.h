#pragma once
// The records of the terrain: its vertex, the segment rectangles and
// records, the detail levels and the grid constants.
#include <cstdint>

#include "core/math/types.h"
#include "platform/renderer.h"

class CollisionInstance;
class Mesh;

// The vertex of every terrain mesh: the ground material value is the
// model's first texture coordinate (grass lies in 0.25..0.5).
struct TerrainVertex {
    Vector3 position;
    Vector3 normal;
    float material;
};
static_assert(sizeof(TerrainVertex) == 28, "TerrainVertex is stored and drawn as 28 bytes");

// Float3 position, float3 normal, float1 texture coordinate; stride 28.
void MakeTerrainVertexFormat(VertexFormat* out);

// 0: the model's own mesh; 1: resampled with factor 0.7; 2: level 1
// resampled again.
enum TerrainLevel : int32_t {
    kTerrainLevel0 = 0,
    kTerrainLevel1 = 1,
    kTerrainLevel2 = 2,
};
constexpr int kTerrainLevelCount = 3;

// Samples per axis of the height, normal, material and cell grids.
constexpr int GridSize = 256;
constexpr int GridCells = GridSize * GridSize;
// At most this many segments along each axis.
constexpr int SegmentCells = 8;

struct SegmentRect {
    float minX, maxX, minY, maxY;
};
static_assert(sizeof(SegmentRect) == 16, "SegmentRect is stored as four floats");

// One per level-0 segment; points into the terrain's lists.
struct TerrainSegmentRecord {
    Mesh* level0;
    Mesh* level1;
    Mesh* level2;
    CollisionInstance* collision;
    SegmentRect* rect;
};

struct GrassTuft {
    Vector3 position;  // on the ground
    float yaw;         // radians, 0..2 pi
    float scale;       // quad height, 0.7..1.0
    float fade;        // 0..1; 0 = not shown
};
