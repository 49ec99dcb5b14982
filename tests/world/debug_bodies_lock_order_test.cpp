// The collision views ("sphere", "box") drawn while the pool thread frees
// what a removed soldier left in the soldier pool. The scene pass runs
// under the render lock and then the lighting lock; the pool thread
// rebuilds under the pool lock and then the world lock, and the last
// release of a resource takes the render lock inside both. A scene pass
// that takes the world lock inverts that order: the thread sanitizer
// reports it, and two such threads can deadlock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/debug/debug_states.h"
#include "core/math/matrix.h"
#include "gfx/texture_backend.h"
#include "gfx_null/null_backend.h"
#include "physics/collision_debug_draw.h"
#include "scene/render/world_renderer.h"
#include "soldier_fixture.h"
#include "support/eventually.h"
#include "support/tree_data.h"
#include "world/unit_type_tables.h"

namespace {

// A texture of that file name is loaded somewhere.
bool TextureLive(const std::string& fileName) {
    bool live = false;
    g_TextureRegistry.ForEach([&](TextureRecord& record) {
        const std::string& name = record.name;
        live = live || (name.size() >= fileName.size() &&
                        name.compare(name.size() - fileName.size(), fileName.size(), fileName) == 0);
    });
    return live;
}

int DrawsWith(const ShaderProgram& program) {
    int count = 0;
    for (const NullDrawCall& call : NullGetDrawCalls()) count += call.program == &program ? 1 : 0;
    return count;
}

// A box of the last frame's views is drawn within reach of the point.
bool BoxDrawnNear(const Vector3& point, float reach) {
    for (const NullDrawCall& call : NullGetDrawCalls()) {
        if (call.program != &g_CollisionBoxShader) continue;
        Vector3 at;
        Matrix4GetTranslation(call.world, &at);
        const float dx = at.x - point.x, dy = at.y - point.y, dz = at.z - point.z;
        if (dx * dx + dy * dy + dz * dz <= reach * reach) return true;
    }
    return false;
}

class DebugBodiesLockOrderTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"models/misc", "particles", "shaders"},
                                 {"models/misc/boxcol.mbm", "particles/sphere.mbm"}));
        // The gunner's own model: the other side wears a skin of its own.
        WriteGameFile("data\\stats\\soldiers.txt",
                      "soldiers\t1\nname\tmodel\tx\thealth\tspeed\tjump\nGunner\tgunner.mbm\t0\t100\t2\t1\n");
        SoldierTypeTable::Clear();
        ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
        renderer = std::make_unique<WorldRenderer>(world.get());
        // The thread drops what is pending when it starts: a request it has
        // taken shows that it runs.
        renderer->RequestPoolRebuild(kPoolSoldiers);
        ASSERT_TRUE(Eventually([&] { return renderer->GetPendingMask() == 0u; }));
    }
    void TearDown() override {
        DebugStateValue(DebugState::Sphere) = false;
        DebugStateValue(DebugState::Box) = false;
        renderer.reset();
        ReleaseCollisionDrawResources();
        SoldierTest::TearDown();
    }

    // A frame as the game screen makes it: the world's update and the
    // renderer's, then the draw under the render lock.
    void Frame() {
        world->Update(1.0f / 60.0f);
        renderer->Update(1.0f / 60.0f);
        ScopedLock render(g_RenderLock);
        NullClearLog();
        renderer->RenderScene(0, false, false);
    }

    // What the thread was asked for is done (the rebuild it runs holds the
    // pool lock to its end).
    bool PoolThreadIdle() {
        if (!Eventually([&] { return renderer->GetPendingMask() == 0u; })) return false;
        ScopedLock pools(renderer->poolLock);
        return true;
    }

    std::unique_ptr<WorldRenderer> renderer;
};

TEST_F(DebugBodiesLockOrderTest, ThePoolThreadFreesARemovedSoldiersSkinWhileTheViewsAreDrawn) {
    Soldier* player = Add(Vector3{0.0f, 0.0f, 0.0f}, 0, 0);
    Soldier* enemy = Add(Vector3{6.0f, 0.0f, 0.0f}, 0, 1);
    ASSERT_TRUE(player && enemy);
    ASSERT_TRUE(TextureLive("gun_evil.png")) << "the other side's skin was not put on";
    DebugStateValue(DebugState::Sphere) = true;
    DebugStateValue(DebugState::Box) = true;
    Frame();
    // Both soldier buffers hold the skin.
    ASSERT_TRUE(PoolThreadIdle());
    renderer->RebuildPoolsNow(kPoolAll);
    renderer->RebuildPoolsNow(kPoolAll);
    EXPECT_GT(DrawsWith(g_CollisionBoxShader), 0) << "no boxes drawn";
    EXPECT_GT(DrawsWith(g_CollisionSphereShader), 0) << "no spheres drawn";

    // The level editor takes him out: the world rebuilds one buffer at once,
    // and the other still holds his skin.
    world->RemoveSoldier(enemy);
    EXPECT_TRUE(TextureLive("gun_evil.png"));
    // The pool thread rebuilds that one and frees the skin, while frames are
    // drawn with the views on.
    renderer->RequestPoolRebuild(kPoolSoldiers);
    for (int frame = 0; frame < 5; ++frame) Frame();
    ASSERT_TRUE(Eventually([] { return !TextureLive("gun_evil.png"); })) << "the pool thread kept the skin";

    // The boxes follow a soldier who moved since the last frame.
    const Vector3 moved{-20.0f, 14.0f, 0.0f};
    player->SetPosition(&moved);
    Frame();
    EXPECT_GT(DrawsWith(g_CollisionSphereShader), 0);
    EXPECT_TRUE(BoxDrawnNear(*player->GetPosition(), 2.5f)) << "the boxes stayed where he was";
    EXPECT_FALSE(BoxDrawnNear(Vector3{0.0f, 0.0f, 0.0f}, 2.5f)) << "a box was left where he stood";
}

}  // namespace
