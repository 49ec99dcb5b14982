#include "scene/terrain_segment_index.h"

#include <algorithm>
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/vector.h"
#include "physics/collision_instance.h"

namespace {

constexpr int kMaxBucketsPerAxis = 256;

// Rounding in the triangle test can put a hit a hair outside a triangle's
// extent; the buckets take each triangle that much wider.
float Margin(float magnitude) { return 1e-3f + 1e-5f * magnitude; }

// Every offset a leaf of the tree lists, once: the triangles the tree can
// answer with.
void CollectLeafOffsets(const BoxNode* node, std::vector<uint8_t>& seen, std::vector<uint32_t>& out) {
    if (!node) return;
    if (node->children.empty()) {
        for (unsigned k : node->Triangles()) {
            if (k >= seen.size()) continue;  // outside the mesh: never a hit
            if (!seen[k]) out.push_back(k);
            seen[k] = 1;
        }
        return;
    }
    for (const BoxNode* child : node->children) CollectLeafOffsets(child, seen, out);
}

// The triangle at offset k as the tree's leaf test sees it: false when an
// index lies outside the arrays (the tree skips it too).
bool Corners(const CollisionMesh& mesh, size_t k, Vector3* p) {
    if (k + 2 >= mesh.indices.size()) return false;
    for (int c = 0; c < 3; ++c) {
        const int i = mesh.indices[k + static_cast<size_t>(c)];
        if (i < 0 || static_cast<size_t>(i) >= mesh.vertices.size()) return false;
        p[c] = mesh.vertices[static_cast<size_t>(i)];
    }
    return true;
}

}  // namespace

SegmentRayIndex::SegmentRayIndex(const CollisionInstance& instance) {
    if (!instance.IsEnabled()) return;
    const CollisionMesh& mesh = instance.mesh;
    std::vector<uint8_t> seen(mesh.indices.size(), 0);
    std::vector<uint32_t> offsets;
    CollectLeafOffsets(instance.root, seen, offsets);
    std::sort(offsets.begin(), offsets.end());

    struct Extent {
        uint32_t offset;
        float x0, x1, y0, y1;
    };
    std::vector<Extent> extents;
    extents.reserve(offsets.size());
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (uint32_t k : offsets) {
        Vector3 p[3];
        if (!Corners(mesh, k, p)) continue;
        for (const Vector3& c : p)
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return;  // the tree decides
        const Extent e{k, std::min({p[0].x, p[1].x, p[2].x}), std::max({p[0].x, p[1].x, p[2].x}),
                       std::min({p[0].y, p[1].y, p[2].y}), std::max({p[0].y, p[1].y, p[2].y})};
        x0 = std::min(x0, e.x0);
        x1 = std::max(x1, e.x1);
        y0 = std::min(y0, e.y0);
        y1 = std::max(y1, e.y1);
        extents.push_back(e);
    }
    if (extents.empty()) {
        // Nothing the tree could hit: every vertical ray misses.
        m_nx = m_ny = 1;
        m_starts.assign(2, 0);
        return;
    }
    const float margin = Margin(std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}));
    m_x0 = x0 - margin;
    m_y0 = y0 - margin;
    const float w = x1 - x0 + 2 * margin, h = y1 - y0 + 2 * margin;
    // About two triangles a bucket.
    const float area = std::max(w * h, 1e-12f);
    m_cell = std::max(std::sqrt(area * 2.0f / static_cast<float>(extents.size())),
                      std::max(w, h) / kMaxBucketsPerAxis);
    m_nx = std::clamp(static_cast<int>(w / m_cell) + 1, 1, kMaxBucketsPerAxis + 1);
    m_ny = std::clamp(static_cast<int>(h / m_cell) + 1, 1, kMaxBucketsPerAxis + 1);

    // Two passes over the extents: count per bucket, then place.
    const size_t buckets = static_cast<size_t>(m_nx) * static_cast<size_t>(m_ny);
    m_starts.assign(buckets + 1, 0);
    auto each = [&](const Extent& e, auto&& visit) {
        const int i0 = std::clamp(static_cast<int>((e.x0 - margin - m_x0) / m_cell), 0, m_nx - 1);
        const int i1 = std::clamp(static_cast<int>((e.x1 + margin - m_x0) / m_cell), 0, m_nx - 1);
        const int j0 = std::clamp(static_cast<int>((e.y0 - margin - m_y0) / m_cell), 0, m_ny - 1);
        const int j1 = std::clamp(static_cast<int>((e.y1 + margin - m_y0) / m_cell), 0, m_ny - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) visit(static_cast<size_t>(j) * static_cast<size_t>(m_nx) + static_cast<size_t>(i));
    };
    for (const Extent& e : extents) each(e, [&](size_t b) { ++m_starts[b + 1]; });
    for (size_t b = 0; b < buckets; ++b) m_starts[b + 1] += m_starts[b];
    m_offsets.resize(m_starts[buckets]);
    std::vector<uint32_t> fill(m_starts.begin(), m_starts.end() - 1);
    for (const Extent& e : extents) each(e, [&](size_t b) { m_offsets[fill[b]++] = e.offset; });
}

SegmentRayIndex::Answer SegmentRayIndex::Cast(const Ray& ray, const CollisionInstance& instance, bool cullBackFaces,
                                              Vector3* point, Vector3* normal) const {
    const Vector3& d = ray.direction;
    if (m_nx == 0 || d.x != 0.0f || d.y != 0.0f || d.z == 0.0f) return Answer::kAskTree;
    if (!instance.IsEnabled()) return Answer::kMiss;
    const float fx = (ray.origin.x - m_x0) / m_cell, fy = (ray.origin.y - m_y0) / m_cell;
    if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(m_nx) && fy < static_cast<float>(m_ny)))
        return Answer::kMiss;
    const size_t b = static_cast<size_t>(fy) * static_cast<size_t>(m_nx) + static_cast<size_t>(fx);
    const CollisionMesh& mesh = instance.mesh;
    int hits = 0;
    Vector3 hitPoint{0.0f, 0.0f, 0.0f};
    size_t hitTriangle = 0;
    for (uint32_t i = m_starts[b]; i < m_starts[b + 1]; ++i) {
        const size_t k = m_offsets[i];
        Vector3 p[3];
        if (!Corners(mesh, k, p)) continue;
        // The leaf test's back-face rule; a triangle without a normal is
        // skipped while culling.
        const size_t n = k / 3;
        if (cullBackFaces && !(n < mesh.normals.size() && Vector3Dot(mesh.normals[n], d) <= -MathEpsilon)) continue;
        Vector3 at;
        if (!IntersectRayTriangle(ray, p[0], p[1], p[2], &at, nullptr)) continue;
        // A second hit (an edge or a fold): which one wins is the tree's
        // order of visit.
        if (++hits > 1) return Answer::kAskTree;
        hitPoint = at;
        hitTriangle = n;
    }
    if (hits == 0) return Answer::kMiss;
    *point = hitPoint;
    *normal = hitTriangle < mesh.normals.size() ? mesh.normals[hitTriangle] : Vector3{0.0f, 0.0f, 1.0f};
    return Answer::kHit;
}
