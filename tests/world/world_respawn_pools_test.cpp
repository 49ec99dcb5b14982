// A dead soldier brought back while a renderer draws the world: his model
// is loaded afresh, its old nodes go back to the node pool, and the very
// next draw uses what the world holds now. He lost an arm before he died,
// and the arm lies about as a loose part, so the new model's nodes do not
// line up with the old ones: a pool left as it was draws freed nodes, or
// other nodes with the wrong meshes.
#include <memory>
#include <set>
#include <vector>

#include "gfx/models/model_node.h"
#include "physics/collision_body.h"
#include "scene/render/world_renderer.h"
#include "soldier_fixture.h"
#include "world/collision/body_part_hits.h"

namespace {

void CollectTree(ModelNode* node, std::set<const ModelNode*>* out) {
    if (!node) return;
    out->insert(node);
    for (ModelNode* child : node->children) CollectTree(child, out);
}

class RespawnPoolsTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        renderer = std::make_unique<WorldRenderer>(world.get());
    }
    void TearDown() override {
        renderer.reset();
        SoldierTest::TearDown();
    }

    // Every instance of the pool is a node the world would pool now, drawn
    // with a part of its own mesh.
    void ExpectPoolMatchesTheWorld(const RenderPool& pool) {
        std::vector<ModelNode*> roots;
        world->GatherPoolNodes(PoolSource::Soldiers, roots);
        std::set<const ModelNode*> live;
        for (ModelNode* root : roots) CollectTree(root, &live);
        size_t instances = 0;
        std::vector<MeshPart> parts;
        for (const RenderPoolEntry& entry : pool.entries)
            for (ModelNode* node : entry.instances) {
                ++instances;
                if (!live.count(node)) {
                    ADD_FAILURE() << "a node the world no longer pools";
                    continue;
                }
                parts.clear();
                node->mesh.GetDrawParts(parts);
                bool own = false;
                for (const MeshPart& part : parts)
                    own = own || (part.vertices.shared == entry.vertexBuffer.shared &&
                                  part.indices.shared == entry.indexBuffer.shared);
                EXPECT_TRUE(own) << "node " << node->name << " drawn with another node's mesh";
            }
        EXPECT_GT(instances, 0u);
    }

    std::unique_ptr<WorldRenderer> renderer;
};

TEST_F(RespawnPoolsTest, TheNextDrawUsesTheRespawnedSoldiersNewModel) {
    Soldier* player = Add(Vector3{0, 0, 0}, 0, 0);
    Soldier* bot = Add(Vector3{5, 0, 0}, 0, 0);
    world->SetLocalPlayer(player);
    world->Update(1.0f / 60.0f);
    renderer->RebuildPoolsNow(kPoolAll);
    ExpectPoolMatchesTheWorld(*renderer->GetActiveSoldierPool());

    // His arm is shot off, then he dies.
    ASSERT_EQ(DetachBodyPart("RUpperArm", Vector3{0, 0, 1}, bot), 1);
    Attack attack;
    attack.amount = 1000.0f;
    bot->TakeDamage(attack);
    ASSERT_FALSE(bot->IsAlive());
    world->Update(1.0f / 60.0f);
    renderer->RebuildPoolsNow(kPoolAll);

    const Vector3 at{10.0f, 0.0f, 0.0f};
    ASSERT_TRUE(world->RespawnSoldier(&at, 1, 0));
    ASSERT_TRUE(bot->IsAlive());

    // Straight to the draw, as the game screen goes from the mission
    // script to the renderer.
    ExpectPoolMatchesTheWorld(*renderer->GetActiveSoldierPool());
    EXPECT_GT(renderer->GetActiveSoldierPool()->Draw(), 0);
    world->SetLocalPlayer(nullptr);
}

}  // namespace
