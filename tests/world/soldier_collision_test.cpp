// A soldier's collision mesh follows him lazily: his step brings only the
// spheres, part matrices and root boxes up to date, and a test that reaches
// a leaf of a part's box tree transforms that leaf's triangles then. Ray
// tests against a turning, walking soldier must hit exactly where they hit
// once every part has been transformed whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/collision_body.h"
#include "physics/collision_tests.h"
#include "soldier_fixture.h"
#include "world/soldier.h"

namespace {

struct RayHit {
    bool hit;
    Vector3 point, normal;
};

void TransformWhole(CollisionPart* part) {
    if (!part) return;
    part->TransformAll();
    for (CollisionPart* child : part->children) TransformWhole(child);
}

TEST_F(SoldierTest, RayTestsOnAMovingSoldierHitWhereTheWholeTransformPutsHisParts) {
    Soldier* s = Add(Vector3{0.0f, 0.0f, 0.0f});
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->collision.root, nullptr);
    int hits = 0;
    for (int frame = 0; frame < 48; ++frame) {
        // He turns and walks, so every part moves every frame.
        const Vector3 at{0.1f * static_cast<float>(frame), 0.05f * static_cast<float>(frame), 0.0f};
        s->SetPosition(&at);
        s->SetYaw(0.13f * static_cast<float>(frame));
        Step(s, 1.0f / 30.0f);
        // Most frames nobody looks below the parts' root boxes; every
        // fourth frame a fan of rays from all around does.
        if (frame % 4 != 3) continue;
        const Vector3 c = s->collision.sphereCentre;
        std::vector<Ray> rays;
        for (int bearing = 0; bearing < 8; ++bearing)
            for (int level = -4; level <= 4; ++level) {
                const float a = 0.785398f * static_cast<float>(bearing) + 0.1f * static_cast<float>(frame);
                const Vector3 target{c.x, c.y, c.z + 0.25f * static_cast<float>(level)};
                const Vector3 from{c.x + 6.0f * std::cos(a), c.y + 6.0f * std::sin(a), target.z + 0.3f};
                Ray ray;
                ray.SetFromSegment(LineSegment{from, target});
                rays.push_back(ray);
            }
        auto cast = [&] {
            std::vector<RayHit> out;
            for (const Ray& ray : rays) {
                HitRecord h{};
                const bool hit = IntersectRayBody(ray, &s->collision, &h, 3, 1);
                out.push_back(RayHit{hit, h.point, h.normal});
            }
            return out;
        };
        const std::vector<RayHit> lazy = cast();
        TransformWhole(s->collision.root);
        const std::vector<RayHit> whole = cast();
        ASSERT_EQ(lazy.size(), whole.size());
        for (size_t i = 0; i < lazy.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " ray " << i);
            ASSERT_EQ(lazy[i].hit, whole[i].hit);
            if (!lazy[i].hit) continue;
            ++hits;
            EXPECT_EQ(lazy[i].point.x, whole[i].point.x);
            EXPECT_EQ(lazy[i].point.y, whole[i].point.y);
            EXPECT_EQ(lazy[i].point.z, whole[i].point.z);
            EXPECT_EQ(lazy[i].normal.x, whole[i].normal.x);
            EXPECT_EQ(lazy[i].normal.y, whole[i].normal.y);
            EXPECT_EQ(lazy[i].normal.z, whole[i].normal.z);
        }
    }
    EXPECT_GE(hits, 40) << "the rays must meet the soldier's triangles";
}

}  // namespace
