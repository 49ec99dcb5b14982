#pragma once
// The triangles a segment's collision box tree can answer with, bucketed by
// their extent in x and y, so that a ray straight up or down tests only the
// few under it. It decides only when the answer cannot depend on the order
// the tree visits its leaves: no triangle hit, or exactly one (the tree
// answers with that one, same point, same normal). Anything else, and every
// slanted ray, is left to the tree.
#include <cstdint>
#include <vector>

#include "core/math/types.h"

class CollisionInstance;
struct Ray;

class SegmentRayIndex {
public:
    enum class Answer { kMiss, kHit, kAskTree };

    // From the instance's world-space triangles: build it after the
    // instance is transformed whole, and again whenever it moves.
    explicit SegmentRayIndex(const CollisionInstance& instance);

    Answer Cast(const Ray& ray, const CollisionInstance& instance, bool cullBackFaces, Vector3* point,
                Vector3* normal) const;

private:
    float m_x0 = 0.0f, m_y0 = 0.0f, m_cell = 1.0f;
    int m_nx = 0, m_ny = 0;  // 0: nothing indexed, the tree decides
    // Bucket b lists m_offsets[m_starts[b] .. m_starts[b + 1]), triangle
    // index offsets ascending.
    std::vector<uint32_t> m_starts;
    std::vector<uint32_t> m_offsets;
};
