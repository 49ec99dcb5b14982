#pragma once
// The triangles of a terrain mesh bucketed by their extent in x and y, so
// that a vertical ray tests only the few that lie under it instead of the
// whole list. The answers are exactly those of the linear search
// (InterpolateVertexUnderRay): the first triangle in index order that the
// ray meets.
#include <cstdint>
#include <vector>

#include "scene/terrain_types.h"

struct Ray;

class VerticalRayIndex {
public:
    // The arrays must outlive the index; indices past the vertices are
    // never tested.
    VerticalRayIndex(const TerrainVertex* vertices, int vertexCount, const uint16_t* indices, int triangleCount);

    // For rays straight up or down; any other ray takes the linear search.
    bool Interpolate(const Ray& ray, TerrainVertex* out) const;

private:
    const TerrainVertex* m_vertices;
    const uint16_t* m_indices;
    int m_triangleCount;
    float m_x0 = 0.0f, m_y0 = 0.0f, m_cell = 1.0f;
    int m_nx = 0, m_ny = 0;
    std::vector<std::vector<uint32_t>> m_buckets;  // triangle numbers, ascending
};
