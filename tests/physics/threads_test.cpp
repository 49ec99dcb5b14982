// The thread rules of the collision data, run under the thread sanitizer:
// bodies are synced, tested, torn and mended only under the world lock;
// terrain segments are transformed whole when placed and only read after.
#include <atomic>

#include "core/sys/threads.h"
#include "physics/collision_body.h"
#include "physics/collision_tests.h"
#include "physics/physics_test_support.h"

namespace {

class CollisionThreads : public CollisionTest {};

// The test thread and the updater share this. The body may be touched only while worldLock is
// held; passes is atomic because the test's loop condition reads it without the lock.
struct VisibilityWork {
    CriticalSection* worldLock;
    CollisionBody* body;
    std::atomic<int> passes{0};
};

// The lock is taken anew in each pass and dropped at its end, so the test thread can get its turn
// between passes.
void VisibilityPasses(Thread* thread, void* user) {
    VisibilityWork* work = static_cast<VisibilityWork*>(user);
    while (!thread->StopRequested()) {
        ScopedLock hold(*work->worldLock);
        work->body->SyncWithNodes();
        work->body->UpdateBoundingSphere();
        work->passes.fetch_add(1, std::memory_order_relaxed);
    }
}

TEST_F(CollisionThreads, BodiesChangeOnlyUnderTheWorldLock) {
    Model model = MakeModel("Hip", MakeMesh("HipMesh", BoxShape({0, 0, 0}, {0.4f, 0.4f, 0.4f})), 0.25f);
    ModelNode* chest = AddNode(model.GetRootNode(), "Chest", MakeMesh("ChestMesh", BoxShape({0, 0, 0}, {0.4f, 0.4f, 0.4f})),
                               {0, 0, 1});
    ModelNode* head = AddNode(chest, "Head", MakeMesh("HeadMesh", SphereShape({0, 0, 0}, 0.3f, 8, 10)), {0, 0, 1});
    CollisionBody body;
    ASSERT_TRUE(body.Create(model, "figure.mbm", nullptr));
    CriticalSection worldLock;
    VisibilityWork work{&worldLock, &body};
    int hits = 0;
    {
        // Declared after the body, the lock and the work, in a block of its own, so the thread
        // object goes first while what it points to still exists.
        Thread visibility(VisibilityPasses, "Visibility Updater", &work);
        // The second condition keeps the loop going past 300 rounds until the updater has had 20
        // passes, so the two really do interleave.
        for (int i = 0; i < 300 || work.passes.load() < 20; ++i) {
            ScopedLock hold(worldLock);
            model.GetRootNode()->SetPosition({float(i % 7), 0, 0}, false);
            body.SyncWithNodes();
            body.UpdateBoundingSphere();
            HitRecord hit;
            const float x = float(i % 7);
            // The nodes stack up to a head at z 2, and the root's x follows i % 7. With i = 10 the
            // segment runs from x 8 to -2 and the head is at 3.
            hits += IntersectSegmentBody({{x + 5, 0, 2}, {x - 5, 0, 2}}, &body, &hit, 3);
            if (i % 25 == 0) {
                // A limb torn off and put back.
                CollisionPart* torn = body.DetachPart(head);
                ASSERT_NE(torn, nullptr);
                ASSERT_TRUE(body.AttachPart(torn, chest));
            }
        }
    }
    EXPECT_GT(hits, 250);
    EXPECT_GE(work.passes.load(), 20);
}

struct LightmapWork {
    std::vector<CollisionInstance>* segments;
    std::atomic<int> hits{0};
    std::atomic<int> casts{0};
};

float Slope(float x, float y) { return 0.3f * x + 0.1f * y; }

void LightmapCasts(Thread* thread, void* user) {
    LightmapWork* work = static_cast<LightmapWork*>(user);
    for (int i = 0; !thread->StopRequested() && i < 2000; ++i) {
        HitRecord hit;
        // Half units keep the rays off the seams at 0. With i = 17 the ray falls at x -5.5, y
        // -6.5.
        const float x = -7.5f + float(i % 15), y = -7.5f + float((i / 15) % 15);
        work->hits += IntersectRayTerrain({{x, y, 50}, {0, 0, -1}}, *work->segments, &hit, 1);
        // Counted after the hit is added, so a count of 2000 means that all the hits are in.
        work->casts.fetch_add(1);
    }
}

TEST_F(CollisionThreads, PlacedTerrainSegmentsAreReadByTwoThreadsAtOnce) {
    std::vector<Mesh> meshes;
    std::vector<CollisionInstance> segments(4);
    for (int s = 0; s < 4; ++s) {
        meshes.push_back(MakeMesh("Seg" + std::to_string(s),
                                  HeightFieldShape(-8 + 8 * float(s % 2), -8 + 8 * float(s / 2), 8, 8, Slope)));
        ASSERT_TRUE(segments[s].Init(meshes.back(), nullptr, false, 0.5f));
        segments[s].SetWorldMatrix(Translation(0, 0, 0.5f));
        // Has to follow SetWorldMatrix and come before the thread starts, since both threads then
        // read the segments without a lock.
        segments[s].TransformAll();
    }
    LightmapWork work{&segments};
    int hits = 0;
    {
        Thread lightmap(LightmapCasts, "Lightmap", &work);
        for (int i = 0; i < 2000; ++i) {
            HitRecord hit;
            hits += IntersectSegmentTerrain({{float(i % 13) - 6, 1.5f, 40}, {float(i % 13) - 6, 1.5f, -40}}, segments,
                                            &hit, 0);
        }
        // Lets the worker finish its casts before the block ends; IsRunning stops the wait if it
        // ends early.
        while (work.casts.load() < 2000 && lightmap.IsRunning()) {
        }
    }
    EXPECT_EQ(hits, 2000);
    EXPECT_EQ(work.hits.load(), work.casts.load());
}

}  // namespace
