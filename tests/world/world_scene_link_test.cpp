// What a loaded sample level hands the scene: the render pools' nodes, the
// water areas, the shadow casters and the scatter's trees and boulders, on
// the null back end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ai/bot_director.h"
#include "core/helpers/data_text.h"
#include "gfx/models/model_node.h"
#include "scene/render/world_renderer.h"
#include "scene/trees/tree.h"
#include "world/generic_object.h"
#include "world/level_file.h"
#include "world/soldier.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world_fixture.h"

namespace {

const char* const kLevel = "data\\levels\\land02.txt";

class WorldSceneLinkTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(LinkTreeData({"levels", "stats", "models/land", "models/objects", "models/trees", "models/vehicles"},
                                 {"models/land/greenvale.mbm", "models/objects/boulder0.mbm"}));
        DataTextReader reader;
        ASSERT_TRUE(reader.Open(kLevel));
        ASSERT_TRUE(ReadLevelFile(reader, LevelLoadMask::kAll, true, &file));
    }

    LevelFile file;
};

TEST_F(WorldSceneLinkTest, PoolsGetTheLevelsObjectsAndTheScattersScenery) {
    ASSERT_TRUE(world->LoadLevel(kLevel, LevelLoadMask::kAll)) << ProblemText();
    // The level's objects and flag bases, then the scatter's boulders.
    const size_t placed = file.generic.size() + file.controlPoints.size();
    ASSERT_GT(world->genericObjects.size(), placed) << "no boulders were scattered";
    ASSERT_FALSE(world->trees.empty()) << "no trees were scattered";
    for (size_t i = placed; i < world->genericObjects.size(); ++i)
        EXPECT_TRUE(world->genericObjects[i]->HasModel()) << "boulder " << i - placed;

    std::vector<ModelNode*> objectRoots, treeRoots;
    for (GenericObject* object : world->genericObjects) objectRoots.push_back(object->model.GetRootNode());
    for (Tree* tree : world->trees)
        if (ModelNode* root = tree->model.GetRootNode()) treeRoots.push_back(root);
    std::vector<ModelNode*> vehicleRoots;
    ASSERT_EQ(world->vehicles.size(), file.vehicles.size());
    ASSERT_TRUE(world->vehicles.front()->HasModel());
    for (Vehicle* vehicle : world->vehicles)
        if (ModelNode* root = vehicle->model.GetRootNode()) vehicleRoots.push_back(root);
    const std::vector<ModelNode*> none;
    const struct {
        PoolSource source;
        const std::vector<ModelNode*>* expected;
    } pools[] = {
        {PoolSource::Soldiers, &none}, {PoolSource::Vehicles, &vehicleRoots}, {PoolSource::Weapons, &none},
        {PoolSource::Objects, &objectRoots}, {PoolSource::Grenades, &none}, {PoolSource::Trees, &treeRoots},
    };
    for (const auto& pool : pools) {
        std::vector<ModelNode*> nodes{nullptr};  // gathering appends
        world->GatherPoolNodes(pool.source, nodes);
        ASSERT_EQ(nodes.size(), pool.expected->size() + 1) << int(pool.source);
        for (size_t i = 0; i < pool.expected->size(); ++i)
            EXPECT_EQ(nodes[i + 1], (*pool.expected)[i]) << int(pool.source) << " node " << i;
    }

    // Every object casts a shadow with its own body; nothing else exists yet.
    std::vector<ShadowCaster> casters;
    world->GatherShadowCasters(ShadowCasterList::Objects, casters);
    ASSERT_EQ(casters.size(), world->genericObjects.size());
    for (size_t i = 0; i < casters.size(); ++i) {
        EXPECT_EQ(casters[i].body, &world->genericObjects[i]->collision);
        EXPECT_EQ(casters[i].root, objectRoots[i]);
    }
    // Each vehicle casts one at its body's place.
    casters.clear();
    world->GatherShadowCasters(ShadowCasterList::Vehicles, casters);
    ASSERT_EQ(casters.size(), world->vehicles.size());
    for (size_t i = 0; i < casters.size(); ++i) {
        EXPECT_EQ(casters[i].body, &world->vehicles[i]->collision);
        EXPECT_EQ(casters[i].position.x, world->vehicles[i]->body.position.x);
    }
    // Each weapon and flag the level leaves lying casts one at its place.
    casters.clear();
    world->GatherShadowCasters(ShadowCasterList::Weapons, casters);
    size_t lying = file.flags.size();
    for (const LevelItem& item : file.items) lying += item.itemType == 0 ? 1 : 0;
    ASSERT_EQ(casters.size(), lying);
    for (size_t i = 0; i < casters.size(); ++i)
        EXPECT_EQ(casters[i].position.x, world->groundWeapons[i]->body.position.x);
    // The soldiers' models are not copied here: they and their scraps cast
    // nothing, the weapons they carry still do, at the weapons' places.
    for (ShadowCasterList list : {ShadowCasterList::Soldiers, ShadowCasterList::SoldierScraps}) {
        casters.clear();
        world->GatherShadowCasters(list, casters);
        EXPECT_TRUE(casters.empty()) << int(list);
    }
    casters.clear();
    world->GatherShadowCasters(ShadowCasterList::CarriedWeapons, casters);
    size_t carried = 0;
    for (Soldier* soldier : world->soldiers)
        for (Weapon* weapon : soldier->weapons) {
            ASSERT_LT(carried, casters.size());
            EXPECT_EQ(casters[carried++].position.x, weapon->body.position.x);
        }
    EXPECT_GT(carried, 0u) << "the level's soldiers carry nothing";
    EXPECT_EQ(casters.size(), carried);
    EXPECT_EQ(world->GetParticleManager(), &world->particles);
}

TEST_F(WorldSceneLinkTest, WaterQuadsReachTheSceneInFileOrder) {
    ASSERT_TRUE(world->LoadLevel(kLevel, LevelLoadMask::kAll)) << ProblemText();
    std::vector<SceneWaterQuad> quads;
    world->GatherWaterQuads(quads);
    ASSERT_EQ(quads.size(), file.waters.size());
    ASSERT_FALSE(quads.empty());
    for (size_t q = 0; q < quads.size(); ++q)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(quads[q].corners[c].x, file.waters[q].corners[c].x) << q << "," << c;
            EXPECT_EQ(quads[q].corners[c].y, file.waters[q].corners[c].y) << q << "," << c;
            EXPECT_EQ(quads[q].corners[c].z, file.waters[q].corners[c].z) << q << "," << c;
        }
    // The cleared world hands over nothing.
    world->Clear();
    quads.clear();
    world->GatherWaterQuads(quads);
    EXPECT_TRUE(quads.empty());
}

TEST_F(WorldSceneLinkTest, AnotherThreadSeesTheScatteredTreesOnlyAllAtOnce) {
    ASSERT_TRUE(world->LoadLevel(kLevel, LevelLoadMask::kAll)) << ProblemText();
    const size_t first = world->trees.size();
    ASSERT_GT(first, 0u);
    // A walker like the visibility thread, taking the world lock: a reload
    // clears and scatters under it, so it never sees a half-built list.
    std::atomic<bool> done{false};
    std::vector<size_t> seen;  // each count once, in the order first seen
    std::thread walker([&] {
        while (!done.load()) {
            ScopedLock hold(world->GetLock());
            size_t n = 0;
            for (const Tree* tree : world->trees) n += tree != nullptr;
            if (seen.empty() || seen.back() != n) seen.push_back(n);
        }
    });
    const bool loaded = world->LoadLevel(kLevel, LevelLoadMask::kAll);
    done = true;
    walker.join();
    ASSERT_TRUE(loaded) << ProblemText();
    const size_t second = world->trees.size();
    EXPECT_GT(second, 0u);
    ASSERT_FALSE(seen.empty());
    for (size_t n : seen) EXPECT_TRUE(n == first || n == second) << n << " trees seen mid-load";
}

TEST_F(WorldSceneLinkTest, AnAttachedRendererPoolsTheLevelAndLetsGoOfIt) {
    auto renderer = std::make_unique<WorldRenderer>(world.get());
    EXPECT_EQ(world->renderer, renderer.get());
    ASSERT_TRUE(world->LoadLevel(kLevel, LevelLoadMask::kAll)) << ProblemText();
    EXPECT_GT(renderer->objectPool.InstanceCount(), 0u);
    EXPECT_TRUE(renderer->IsPoolThreadRunning());
    // Cleared with the pool thread running: the pools go first, the
    // thread runs again afterwards.
    world->Clear();
    EXPECT_TRUE(renderer->objectPool.IsEmpty());
    EXPECT_TRUE(renderer->IsPoolThreadRunning());
    ASSERT_TRUE(world->LoadLevel(kLevel, LevelLoadMask::kAll)) << ProblemText();
    // Whichever goes first, the other forgets it.
    const struct {
        bool worldFirst;
    } orders[] = {{true}, {false}};
    for (const auto& order : orders) {
        if (!world) world = std::make_unique<World>(nullptr, MakeBotDirector());
        if (!renderer) renderer = std::make_unique<WorldRenderer>(world.get());
        if (order.worldFirst) {
            world.reset();
            EXPECT_EQ(renderer->world, nullptr);
            EXPECT_FALSE(renderer->IsPoolThreadRunning());
            renderer.reset();
        } else {
            renderer.reset();
            EXPECT_EQ(world->renderer, nullptr);
            world.reset();
        }
    }
}

}  // namespace
