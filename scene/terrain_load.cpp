// Loading a terrain: from the segment cache when it is sound and newer
// than the model, else built from the model and cached for the next load.
#include <algorithm>
#include <memory>

#include "core/math/matrix.h"
#include "core/sys/threads.h"
#include "gfx/models/model.h"
#include "physics/cache_text.h"
#include "platform/files.h"
#include "scene/terrain.h"

namespace {

// The collision grid's name: the model's file name without its extension.
std::string GridNameOf(const std::string& modelPath) {
    const size_t cut = modelPath.find_last_of("\\/");
    const std::string file = cut == std::string::npos ? modelPath : modelPath.substr(cut + 1);
    const size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// A cache older than the model it was built from no longer describes it.
bool IsOlderThanModel(const std::string& cachePath, const std::string& modelPath) {
    int64_t cacheTime = 0, modelTime = 0;
    if (!PlatformGetFileWriteTime(HostPath(modelPath), &modelTime)) return false;
    return !PlatformGetFileWriteTime(HostPath(cachePath), &cacheTime) || cacheTime < modelTime;
}

bool IsVertexFormat(const VertexFormat* format, const VertexFormat& expected) {
    if (!format || format->size() != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if ((*format)[i].type != expected[i].type || (*format)[i].usage != expected[i].usage) return false;
    return true;
}

}  // namespace

bool Terrain::Load(const std::string& modelPath) {
    Clear();
    const std::string cachePath = SegmentCachePath(modelPath);
    const std::string gridName = GridNameOf(modelPath);
    bool cached = !cachePath.empty() && !IsOlderThanModel(cachePath, modelPath) && ReadSegmentCache(cachePath);
    if (cached) {
        // The collision grid's own cache must come with it and lie within
        // this terrain, or GetHeightAt would answer from nothing.
        const bool gridLoaded = quadGrid.LoadCache(gridName) && !quadGrid.land.indices.empty();
        bool gridFits = gridLoaded;
        const float slackX = 1e-3f * sizeX + 1e-3f, slackY = 1e-3f * sizeY + 1e-3f;
        for (size_t i = 0; gridFits && i < quadGrid.land.vertices.size(); ++i) {
            const Vector3& p = quadGrid.land.vertices[i];
            gridFits = p.x >= minX - slackX && p.x <= maxX + slackX && p.y >= minY - slackY && p.y <= maxY + slackY;
        }
        if (!gridFits) {
            Clear();
            cached = false;
        }
    }
    if (!cached && !BuildFromModel(modelPath, cachePath, gridName)) return false;
    if (segments.empty()) CreateSegmentCollision(0.0f);
    if (cellSegmentGrid.empty()) BuildCellSegmentGrid();
    ScatterGrass();
    name = modelPath;
    return true;
}

bool Terrain::BuildFromModel(const std::string& modelPath, const std::string& cachePath, const std::string& gridName) {
    ScopedLock render(g_RenderLock);
    Clear();
    Model model;
    if (!model.Load(modelPath, false, true, false)) return true;
    ModelNode* root = model.GetRootNode();
    ModelNode* node = root && !root->children.empty() ? root->children.front() : nullptr;
    if (!node || !node->mesh.shared || node->mesh.shared->parts.empty()) return true;
    // A root or terrain node that is not the identity would misplace the
    // grids against the segments; such a model loads as it is.
    if (!IsVertexFormat(node->mesh.shared->parts[0].vertices.GetFormat(), Pnt2Format())) return false;

    // Converted on a copy: the model cache keeps the model as read.
    std::unique_ptr<Mesh> mesh = node->mesh.DeepCopy(true);
    if (!mesh) return true;
    mesh->shared->name = node->mesh.shared->name;
    for (MeshPart& part : mesh->shared->parts) {
        part.colour.Release();
        part.second.Release();
    }
    mesh->BuildShape();
    ConvertModelVertices(*mesh, true);
    Matrix4FromMatrix3(&transform, node->rotation);
    ComputeBounds(*mesh);
    quadGrid.LoadOrBuild(mesh->shared->shapePositions, mesh->shared->shapeIndices, gridName, minX, minY, maxX, maxY);

    Mesh reduced1, reduced2;
    BuildReducedMesh(reduced1, *mesh);
    BuildReducedMesh(reduced2, reduced1);
    CopyLevelVertices(levelVertices[0], *mesh, &levelIndices);
    CopyLevelVertices(levelVertices[1], reduced1, nullptr);
    CopyLevelVertices(levelVertices[2], reduced2, nullptr);
    BuildSegments(*mesh, levelSegments[0], segmentRects, true, modelPath, nullptr);
    BuildSegments(reduced1, levelSegments[1], segmentRects, false, modelPath, &levelSegments[0]);
    BuildSegments(reduced2, levelSegments[2], segmentRects, false, modelPath, &levelSegments[0]);
    BuildGrids(levelVertices[0], levelIndices);
    CreateSegmentCollision(model.shared ? model.shared->randomId : -1.0f);
    BuildCellSegmentGrid();
    if (!cachePath.empty()) WriteSegmentCache(cachePath);
    for (Mesh& segment : levelSegments[0]) {
        segment.BuildShape();
        segment.CreateShapeBuffers();
        segment.WeldVertices(false);
    }
    for (int level = 1; level < kTerrainLevelCount; ++level)
        for (Mesh& segment : levelSegments[level]) segment.WeldVertices(false);
    return true;
}
