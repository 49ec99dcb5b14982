/*
 * Lays a uniform grid over the x and y extent of a triangle list and answers a vertical ray from
 * the single bucket under its origin. The constructor decides which of three states the object
 * stays in, and Interpolate reads that state from two members. A zero m_triangleCount means a miss
 * for any ray, a positive count with m_nx still 0 means the linear search, and both positive means
 * the buckets are usable. The vertex and index arrays are borrowed, not copied.
 */
#include "scene/terrain_ray_index.h"

#include <algorithm>
#include <cmath>

#include "core/math/intersect.h"
#include "scene/terrain.h"

namespace {

// Widens a triangle's extent so that hits on its edges, which the
// triangle test counts, are never left out by rounding.
float Margin(float magnitude) { return 1e-3f + 1e-5f * magnitude; }

constexpr int kMaxBucketsPerAxis = 512;

}  // namespace

VerticalRayIndex::VerticalRayIndex(const TerrainVertex* vertices, int vertexCount, const uint16_t* indices,
                                   int triangleCount)
    : m_vertices(vertices), m_indices(indices), m_triangleCount(0) {
    if (!vertices || !indices || vertexCount <= 0 || triangleCount <= 0) return;
    // Triangles past the first 65535 are dropped for the buckets and the linear search alike.
    triangleCount = std::min(triangleCount, 0xFFFF);
    for (int k = 0; k < 3 * triangleCount; ++k)
        if (indices[k] >= vertexCount) return;  // unusable: nothing is ever hit
    // Set only once the indices are known to be in range, since the linear search relies on it; a
    // return after this point leaves m_nx at 0 and so selects that search.
    m_triangleCount = triangleCount;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int k = 0; k < 3 * triangleCount; ++k) {
        const Vector3& p = vertices[indices[k]].position;
        // Not a height field one can bucket: the linear search decides.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    if (!(x0 <= x1) || !(y0 <= y1)) return;
    // One margin serves the whole mesh, taken from its largest coordinate: 1000 gives 0.001 + 0.01
    // = 0.011.
    const float margin = Margin(std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}));
    m_x0 = x0 - margin;
    m_y0 = y0 - margin;
    const float w = x1 - x0 + 2 * margin, h = y1 - y0 + 2 * margin;
    // About two triangles a bucket.
    const float area = std::max(w * h, 1e-12f);
    // For 200 by 100 units and 400 triangles the cell is sqrt(20000 * 2 / 400) = 10, giving 21 by
    // 11 buckets. The second term bounds the bucket count of long, thin meshes.
    m_cell = std::max(std::sqrt(area * 2.0f / static_cast<float>(triangleCount)), std::max(w, h) / kMaxBucketsPerAxis);
    m_nx = std::clamp(static_cast<int>(w / m_cell) + 1, 1, kMaxBucketsPerAxis + 1);
    m_ny = std::clamp(static_cast<int>(h / m_cell) + 1, 1, kMaxBucketsPerAxis + 1);
    m_buckets.assign(static_cast<size_t>(m_nx) * static_cast<size_t>(m_ny), {});
    // A triangle goes into each bucket its widened extent touches. Visiting t in ascending order
    // keeps the buckets sorted, which Interpolate needs to return the first hit.
    for (int t = 0; t < triangleCount; ++t) {
        const Vector3& a = vertices[indices[3 * t]].position;
        const Vector3& b = vertices[indices[3 * t + 1]].position;
        const Vector3& c = vertices[indices[3 * t + 2]].position;
        const float tx0 = std::min({a.x, b.x, c.x}) - margin, tx1 = std::max({a.x, b.x, c.x}) + margin;
        const float ty0 = std::min({a.y, b.y, c.y}) - margin, ty1 = std::max({a.y, b.y, c.y}) + margin;
        const int i0 = std::clamp(static_cast<int>((tx0 - m_x0) / m_cell), 0, m_nx - 1);
        const int i1 = std::clamp(static_cast<int>((tx1 - m_x0) / m_cell), 0, m_nx - 1);
        const int j0 = std::clamp(static_cast<int>((ty0 - m_y0) / m_cell), 0, m_ny - 1);
        const int j1 = std::clamp(static_cast<int>((ty1 - m_y0) / m_cell), 0, m_ny - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                m_buckets[static_cast<size_t>(j) * static_cast<size_t>(m_nx) + static_cast<size_t>(i)].push_back(
                    static_cast<uint32_t>(t));
    }
}

bool VerticalRayIndex::Interpolate(const Ray& ray, TerrainVertex* out) const {
    if (m_triangleCount <= 0) return false;
    const bool vertical = ray.direction.x == 0.0f && ray.direction.y == 0.0f && ray.direction.z != 0.0f;
    if (!vertical || m_nx == 0)
        return InterpolateVertexUnderRay(m_vertices, m_indices, m_triangleCount, ray, out);
    const float fx = (ray.origin.x - m_x0) / m_cell, fy = (ray.origin.y - m_y0) / m_cell;
    // Written as a negation so that a NaN origin also misses, and done before the casts below,
    // which need values in range.
    if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(m_nx) && fy < static_cast<float>(m_ny))) return false;
    const auto& bucket =
        m_buckets[static_cast<size_t>(fy) * static_cast<size_t>(m_nx) + static_cast<size_t>(fx)];
    for (uint32_t t : bucket) {
        // The first hit in index order: the linear search over these
        // triangles only, with the same interpolation.
        TerrainVertex v;
        if (InterpolateVertexUnderRay(m_vertices, m_indices + 3 * t, 1, ray, &v)) {
            *out = v;
            return true;
        }
    }
    return false;
}
