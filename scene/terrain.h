#pragma once
// The ground of a level: three detail levels of render segments cut from
// the terrain model, one collision instance per segment, 256 x 256 grids of
// height, normal, ground material and segment per cell, the collision grid
// for exact heights, the grass, and the segment cache that spares later
// loads the build.
//
// Threads: everything is written while the terrain loads (main thread,
// world lock then render lock) and only read afterwards, so the samplers,
// GetHeightAt and the ray casts may run from any thread once it is loaded
// (the lightmap thread ray-casts beside the main thread). Grass and drawing
// are main-thread work.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/math/primitives.h"
#include "gfx/models/mesh.h"
#include "platform/renderer.h"
#include "physics/collision_instance.h"
#include "physics/quad_grid.h"
#include "scene/terrain_segment_index.h"
#include "scene/terrain_types.h"

class SceneWorld;
class VisibilityUpdater;

class Terrain {
public:
    // Empty; chooses its shaders and textures at once.
    explicit Terrain(SceneWorld* world);
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    void SetVisibilityUpdater(VisibilityUpdater* visibility) { culler = visibility; }

    // --- Loading and drawing ---------------------------------------------
    // From the segment cache, else built from the model (and cached).
    // False only when the model's vertex format is wrong.
    bool Load(const std::string& modelPath);
    // Shaders and ground textures by the settings (again after a display
    // or settings change).
    void LoadShaders();
    void Render(bool forceLowDetail);
    // The per-frame step: the grass.
    void Update(float dt);
    void CollectCollisionInstances(std::vector<CollisionInstance*>& out);
    bool ReadSegmentCache(const std::string& path);
    // The bytes of a cache file; false, leaving the terrain empty, at the
    // first thing that does not fit.
    bool ParseSegmentCache(const uint8_t* data, size_t size);
    // Through a temporary file; false when nothing could be stored.
    bool WriteSegmentCache(const std::string& path);
    // The bytes WriteSegmentCache stores; false when the lists are not whole.
    bool BuildSegmentCacheBytes(std::string* out);
    bool HasSegments() const { return !levelSegments[0].empty(); }

    // --- Grids, samplers and ray casts ---------------------------------------
    void ComputeBounds(const Mesh& mesh);
    void BuildGrids(const std::vector<TerrainVertex>& vertices, const std::vector<uint16_t>& indices);
    void BuildCellSegmentGrid();
    int GetCellSegment(float x, float y) const;
    float SampleHeight(float x, float y) const;
    float SampleGroundMaterial(float x, float y) const;
    Vector3* SampleNormal(float x, float y, Vector3* out) const;
    // The collision triangle under (x, y); outputs untouched when none.
    bool GetHeightAt(float x, float y, float* z, Vector3* normal, int* triangle) const;
    // Every enabled segment, nearest hit; with tryFast the fast cast first.
    // cullBackFaces is a flag: any non-zero value skips triangles facing
    // away from the ray (callers holding a test mode pass 0 or 1).
    bool RayCast(const Ray& ray, Vector3* hitPoint, Vector3* hitNormal, bool tryFast, int cullBackFaces);
    // The segments under the three height planes' crossings only.
    bool RayCastFast(const Ray& ray, Vector3* hitPoint, Vector3* hitNormal, int cullBackFaces);
    // The segment start -> end: a ray cast whose hit lies on the segment.
    bool IntersectSegment(const LineSegment& segment, Vector3* hitPoint, Vector3* hitNormal, bool tryFast,
                          int cullBackFaces);

    // --- The build -----------------------------------------------------------
    void ConvertModelVertices(Mesh& mesh, bool weld);
    void ResampleMesh(std::vector<TerrainVertex>& outVertices, std::vector<uint16_t>& outIndices, const Mesh& source,
                      float factor) const;
    void BuildReducedMesh(Mesh& dst, const Mesh& src) const;
    static void CopyLevelVertices(std::vector<TerrainVertex>& out, const Mesh& mesh, std::vector<uint16_t>* outIndices);
    // level0 is null for level 0, else the level-0 segments (rects then
    // come from level 0, by segment).
    void BuildSegments(const Mesh& source, std::vector<Mesh>& level, std::vector<SegmentRect>& rects,
                       bool makeRects, const std::string& modelPath, const std::vector<Mesh>* level0);
    void CreateSegmentCollision(float modelId);

    // --- Grass -----------------------------------------------------------------
    void ScatterGrass();
    void UpdateGrass(float dt);
    void RenderGrass();

    // Segments along x and y for the terrain rectangle (each at most 8).
    void GetSegmentCounts(int* nx, int* ny) const;
    // The cache file for a model path; "" when the model's name is unusable.
    static std::string SegmentCachePath(const std::string& modelPath);
    // Everything the last load made goes; the shaders and textures stay.
    void Clear();

    VisibilityUpdater* culler = nullptr;
    SceneWorld* world;
    std::string name;
    Texture nearTexture, midTexture, farTexture;
    Texture bumpTexture;
    std::vector<TerrainSegmentRecord> segments;
    QuadGrid quadGrid;
    Matrix4 transform{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::vector<Mesh> levelSegments[kTerrainLevelCount];
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    float sizeX = 0.0f, sizeY = 0.0f;
    std::vector<TerrainVertex> levelVertices[kTerrainLevelCount];
    std::vector<uint16_t> levelIndices;  // level 0's
    std::vector<float> groundMaterialGrid;
    std::vector<Vector3> normalGrid;
    std::vector<float> heightGrid;
    std::vector<int32_t> cellSegmentGrid;
    std::vector<CollisionInstance> segmentCollision;
    // One per collision instance: quick answers for vertical rays.
    std::vector<SegmentRayIndex> segmentRayIndex;
    std::vector<SegmentRect> segmentRects;
    float minHeight = 0.0f, meanHeight = 0.0f, maxHeight = 0.0f;
    ShaderProgram groundShader;
    // groundShader without point lights, drawn with while none is lit.
    ShaderProgram groundShaderNoPointLights;
    bool texturesLoaded = false;
    int32_t groundShaderLevel = -1;

    // Grass.
    ShaderProgram grassShader;
    Texture grassTexture;
    std::vector<GrassTuft> tufts;
    std::list<GrassTuft*> activeTufts;
    int32_t scanCursor = 0;
    std::list<GrassTuft*>::iterator walkCursor;
    float grassTime = 0.0f;
    float grassPhase = 0.0f;

private:
    // Segment s's collision instance against the ray (mode 2): through its
    // vertical-ray index when that decides, else down its box tree.
    bool HitSegment(size_t s, const Ray& ray, int cullBackFaces, Vector3* hitPoint, Vector3* hitNormal);
    bool ParseSegmentCacheInto(const uint8_t* data, size_t size);
    // Builds from the model under the render lock; false only for a model
    // of the wrong vertex format.
    bool BuildFromModel(const std::string& modelPath, const std::string& cachePath, const std::string& gridName);
};

// Free helpers of the terrain's sampling and build.
// Bilinear with the coordinates clamped to the grid.
float SampleFloatGrid(const float* grid, int width, int height, float gx, float gy);
Vector3* SampleVector3Grid(Vector3* out, const Vector3* grid, int width, int height, float gx, float gy);
// The first triangle in index order that the ray meets; k0..k2 are the
// positions of its indices in the list.
bool FindTriangleUnderRay(const TerrainVertex* vertices, const uint16_t* indices, uint16_t triangleCount,
                          const Ray& ray, uint16_t* k0, uint16_t* k1, uint16_t* k2, Vector3* point);
// All seven floats interpolated at the ray's hit by the distance weights.
bool InterpolateVertexUnderRay(const TerrainVertex* vertices, const uint16_t* indices, int triangleCount,
                               const Ray& ray, TerrainVertex* out);
void WeldTerrainVertices(const TerrainVertex* in, int count, const uint16_t* indices, int indexCount,
                         std::vector<TerrainVertex>& outVertices, std::vector<uint16_t>& outIndices);

// Orders points by squared distance from an origin.
struct IsNearerTo {
    Vector3 origin;
    bool operator()(const Vector3& p, const Vector3& q) const;
};
