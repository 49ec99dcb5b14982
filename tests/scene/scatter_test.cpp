// The scenery scatter: which ground takes trees and which boulders, the
// footprint and settling rules, and whole scatters over terrains made in
// code (on the ground, off water and steep ground, one seed one scenery).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/math/random.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_startup.h"
#include "scene/scatter/boulder_bands.h"
#include "scene/scatter/scenery_scatter.h"
#include "scene/scene_test_support.h"
#include "scene/terrain.h"
#include "scene/terrain_fixture.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_template.h"
#include "support/source_tree.h"

namespace {

struct PlacedObject {
    std::string path;
    Vector3 position;
    float yaw;
};

// Keeps the trees it is given and records every generic object asked for.
class ScatterWorld : public FakeWorld {
public:
    // The scatter reads the world's trees through this list, so the trees a test adds itself are
    // seen along with the scattered ones.
    const std::list<Tree*>* GetTrees() override { return &treeList; }
    Tree* AddTree(std::unique_ptr<Tree> tree) override {
        owned.push_back(std::move(tree));
        treeList.push_back(owned.back().get());
        return owned.back().get();
    }
    // The request is recorded before any loading, so objects holds it even when the caller gets
    // null. With loadModels off every call returns null, which lets the placement tests run
    // without boulder files.
    Model* CreateGenericObject(const std::string& path, const Vector3& position, float yaw) override {
        objects.push_back(PlacedObject{path, position, yaw});
        if (!loadModels) return nullptr;
        models.emplace_back();
        if (!models.back().Load(path, true, false, true)) return nullptr;
        return &models.back();
    }

    // Owns the trees that treeList points to. Clear both together, treeList first, or it is left
    // with dangling pointers.
    std::list<std::unique_ptr<Tree>> owned;
    std::list<Tree*> treeList;
    std::vector<PlacedObject> objects;
    // A list, so that the pointers handed out by CreateGenericObject stay valid while more models
    // are added.
    std::list<Model> models;
    bool loadModels = false;
};

// Rises 0.1 per unit of x, so x = 50 lies at height 5 and the normal stays nearly upright, about
// 0.995 in z.
float Slope(float x, float) { return 0.1f * x; }
float Cliffs(float x, float) { return 3.0f * x; }

class ScatterTest : public SceneTest {
protected:
    // The base class goes first because it makes the scratch folder current, and the relative
    // paths copied below land there. The tree files are in place before the template is loaded.
    void SetUp() override {
        SceneTest::SetUp();
        for (const char* file : {"trunk0a.mbm", "trunk0b.mbm", "branch0.mbm", "leaves0.mbm", "bark.png",
                                 "bark_norm.png", "leaves.png", "leaves_norm.png"})
            CopySourceFile(std::string("data/models/trees/") + file);
        LoadTreeTemplate();
        m_terrain = std::make_unique<Terrain>(&m_world);
        m_world.terrain = m_terrain.get();
    }
    // Models, trees and terrain go before the base class destroys the pools and stops the
    // renderer. The world's terrain pointer is cleared before the terrain it points to is freed.
    void TearDown() override {
        m_world.models.clear();
        m_world.treeList.clear();
        m_world.owned.clear();
        m_world.terrain = nullptr;
        m_terrain.reset();
        ReleaseTreeTemplate();
        ClearModelCache();
        SceneTest::TearDown();
    }
    // A 100 x 100 square from the origin, 8 x 8 segments.
    void Ground(HeightFunction height, float material) {
        // Each segment is 100 / 8 = 12.5 units wide. A test may call this again to replace the
        // ground in the same terrain object.
        MakeHeightFieldTerrain(*m_terrain, 0.0f, 0.0f, 100.0f, 64, 8, height, material);
    }
    // A miss is reported by EXPECT, which does not stop the test, so z starts at a depth no test
    // ground has instead of being uninitialised.
    float HeightAt(float x, float y) {
        float z = -1e9f;
        Vector3 n{0, 0, 1};
        EXPECT_TRUE(m_terrain->GetHeightAt(x, y, &z, &n, nullptr)) << x << ", " << y;
        return z;
    }
    // Copies a generated file of the source tree into the scratch folder.
    void CopySourceFile(const std::string& relative) {
        // The ASSERTs here leave only this helper: the test is marked as failed, but the caller
        // runs on.
        const std::string source = SourceTreeFile(relative);
        ASSERT_FALSE(source.empty()) << relative << " is missing (the build makes generated files)";
        const std::filesystem::path target(relative);
        std::filesystem::create_directories(target.parent_path());
        std::string why;
        ASSERT_TRUE(CopyPath(source, target.string(), &why)) << why;
    }
    // Reseeding on every call makes a scatter depend on its arguments and the world alone, not on
    // how many random numbers earlier code drew.
    void Scatter(uint32_t seed, float trees, float boulders) {
        RandomSeed(seed);
        SceneryScatter scatter;
        scatter.Scatter(&m_world, trees, boulders, 0.0f, nullptr);
    }

    ScatterWorld m_world;
    std::unique_ptr<Terrain> m_terrain;
};

// --- Ground bands -------------------------------------------------------------

TEST(ScatterBands, TreesTakeTheMiddleBandAndAThirdOfTheBandBelow) {
    // From 0.375 to 0.5 any draw takes a tree, while from 0.25 up to 0.375 only draw 1 does: 0.3
    // is wanted with 1 but not with 0 or 2. The edges are included, so 0.2499 and 0.5001 fail.
    struct Case {
        float m;
        int draw3;
        bool wanted;
    } const cases[] = {
        {0.375f, 0, true},  {0.375f, 1, true},  {0.375f, 2, true},  // both bands hold it
        {0.5f, 0, true},    {0.45f, 2, true},   {0.5001f, 1, false},
        {0.25f, 1, true},   {0.3f, 1, true},    {0.3f, 0, false},   {0.3f, 2, false},
        {0.2499f, 1, false}, {0.0f, 1, false},  {0.875f, 1, false}, {1.0f, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wanted, IsTreeMaterial(c.m, c.draw3)) << "m " << c.m << " draw " << c.draw3;
}

// A coin holds on an even number. A draw is made before its band is compared, so a material
// outside the band still uses up a number. For boulder 0 at 0.55 with 1, 1, 8: the odd coin fails,
// 1 % 3 fails, the plain band misses without a draw, and the even 8 holds after three draws.
TEST(ScatterBands, EachBoulderTestDrawsItsOwnNumberInOrderUntilOneHolds) {
    struct Case {
        int k;
        float m;
        std::vector<int> draws;  // what the generator hands out
        bool wanted;
        int drawsUsed;
    } const cases[] = {
        // Boulder 0: coin & 0.125..0.25; %3==0 & 0..0.125; 0.625..0.875; coin & 0.5..0.625.
        {0, 0.2f, {2}, true, 1},
        {0, 0.2f, {1, 3, 5}, false, 3},      // odd coin, then a draw for each later coin test
        {0, 0.1f, {1, 3}, true, 2},
        {0, 0.1f, {1, 4, 7}, false, 3},
        {0, 0.7f, {1, 4}, true, 2},          // no draw for the plain band
        {0, 0.55f, {1, 1, 8}, true, 3},
        {0, 0.55f, {1, 1, 9}, false, 3},
        {0, 0.95f, {0, 0, 0}, false, 3},     // no band of boulder 0
        // Boulder 1: coin & 0.125..0.25; coin & 0..0.125; 0.5..0.875; %3==0 & 0.875..1.
        {1, 0.05f, {1, 0}, true, 2},
        {1, 0.6f, {1, 1}, true, 2},
        {1, 0.9f, {1, 1, 3}, true, 3},
        {1, 0.9f, {1, 1, 4}, false, 3},
        {1, 0.4f, {0, 0, 0}, false, 3},
        // Boulder 2: %3==0 anywhere; coin & 0..0.25; 0.5..0.875.
        {2, 0.4f, {3}, true, 1},
        {2, 0.4f, {1, 2}, false, 2},
        {2, 0.1f, {1, 2}, true, 2},
        {2, 0.7f, {1, 1}, true, 2},
        {2, 0.95f, {1, 1}, false, 2},
    };
    for (const Case& c : cases) {
        size_t next = 0;
        // Counts the numbers taken through next, and the bound keeps it from reading past the end
        // of the list.
        const std::function<int()> draw = [&] { return next < c.draws.size() ? c.draws[next++] : 0; };
        EXPECT_EQ(c.wanted, IsBoulderMaterial(c.k, c.m, draw)) << "boulder " << c.k << " m " << c.m;
        EXPECT_EQ(c.drawsUsed, int(next)) << "boulder " << c.k << " m " << c.m;
    }
}

// The square of 1000 x 1000 holds 1,000,000 square units, so 1500 attempts mean a default tree
// density of about 0.0015. The inside-out area is -10 x 10 = -100 and gives 0, as does a NaN
// density, while huge and infinite products stop at the cap.
TEST(ScatterBands, AttemptsAreAreaTimesDensityCappedAndNeverNegative) {
    const ScatterArea thousand{{0, 0, 0}, {1000, 1000, 0}};
    const ScatterArea insideOut{{10, 0, 0}, {0, 10, 0}};  // a negative area
    struct Case {
        ScatterArea area;
        float density;
        int attempts;
    } const cases[] = {
        {thousand, kDefaultTreeDensity, 1500},
        {thousand, kDefaultBoulderDensity, 2700},
        {thousand, 0.0f, 0},
        {thousand, 1e9f, kMaxScatterAttempts},
        {thousand, std::numeric_limits<float>::infinity(), kMaxScatterAttempts},
        {thousand, std::numeric_limits<float>::quiet_NaN(), 0},
        {insideOut, 1.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.attempts, ScatterAttempts(c.area, c.density)) << c.density;
}

// --- Footprint and settling ------------------------------------------------------

TEST_F(ScatterTest, FootprintNeedsUprightNormalsAndSmallStepsWithEdgesIncluded) {
    // The ground lies at 0, so a point's z is also its step to the probed ground: 1.7 passes and
    // 1.71 does not. A probe of 0.35 from x = 0.2 reaches x = -0.15, outside the square.
    Ground(FlatGround, 0.375f);
    struct Case {
        Vector3 point;
        float normalZ;
        float probe;
        bool suitable;
    } const cases[] = {
        {{50, 50, 0}, 1.0f, 0.35f, true},
        {{50, 50, 0}, 0.5f, 0.35f, true},     // exactly minUp passes
        {{50, 50, 0}, 0.49f, 0.35f, false},
        {{50, 50, 1.7f}, 1.0f, 1.5f, true},   // a step of exactly maxStep passes
        {{50, 50, 1.71f}, 1.0f, 1.5f, false},
        {{50, 50, -1.8f}, 1.0f, 1.5f, false},
        {{0.2f, 50, 0}, 1.0f, 0.35f, false},  // a probe off the terrain
        {{99.9f, 99.9f, 0}, 1.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        // The y part completes the normal to unit length, so normalZ is its true upward share.
        const Vector3 normal{0.0f, std::sqrt(1.0f - c.normalZ * c.normalZ), c.normalZ};
        EXPECT_EQ(c.suitable, IsGroundSuitable(m_terrain.get(), c.point, normal, c.probe, 0.5f, 1.7f))
            << c.point.x << ", " << c.point.y << ", " << c.point.z << " normal z " << c.normalZ;
    }
}

// On the cliffs the point's own normal is given as straight up, and the step at probe 0.35 is 3 x
// 0.35 = 1.05, under the limit of 1.7. The refusal must therefore come from the normals at the
// probes.
TEST_F(ScatterTest, FootprintRejectsSteepProbesAndTallSteps) {
    Ground(Cliffs, 0.375f);  // normals about 0.32 up: too steep
    const float z = HeightAt(50, 50);
    EXPECT_FALSE(IsGroundSuitable(m_terrain.get(), Vector3{50, 50, z}, Vector3{0, 0, 1}, 0.35f, 0.5f, 1.7f));
    Ground(Slope, 0.375f);  // 0.1 rise: upright enough, steps of 0.15 at probe 1.5
    const float s = HeightAt(50, 50);
    EXPECT_TRUE(IsGroundSuitable(m_terrain.get(), Vector3{50, 50, s}, Vector3{0, 0, 1}, 1.5f, 0.5f, 1.7f));
    EXPECT_FALSE(IsGroundSuitable(m_terrain.get(), Vector3{50, 50, s}, Vector3{0, 0, 1}, 1.5f, 0.5f, 0.1f));
}

TEST_F(ScatterTest, SettlingSinksToTheLowestNeighbourButNeverRises) {
    Ground(Slope, 0.375f);
    struct Case {
        float x, probe;
    } const cases[] = {{50.0f, 1.5f}, {50.0f, 1.0f}, {20.0f, 0.5f}};
    for (const Case& c : cases) {
        // The lowest neighbour lies one probe down the slope: from x = 50 with probe 1.5 the
        // height drops from 5 to 4.85.
        const Vector3 p{c.x, 40.0f, HeightAt(c.x, 40.0f)};
        EXPECT_NEAR(p.z - 0.1f * c.probe, LowestGroundAround(m_terrain.get(), p, c.probe), 1e-3f) << c.x;
    }
    Ground(FlatGround, 0.375f);
    EXPECT_FLOAT_EQ(0.0f, LowestGroundAround(m_terrain.get(), Vector3{50, 50, 0}, 1.5f));
    // Started below the ground, no ray hits: the point stays.
    EXPECT_FLOAT_EQ(-2.0f, LowestGroundAround(m_terrain.get(), Vector3{50, 50, -2}, 1.5f));
}

// --- Whole scatters ------------------------------------------------------------------

TEST_F(ScatterTest, TreesStandOnTheGroundInsideTheAreaAndTurnedAtRandom) {
    // Material 0.4 takes a tree with any draw, so an attempt is not lost to the material. The
    // lower bound of 150 leaves room for attempts refused for other reasons.
    Ground(Slope, 0.4f);
    Scatter(7, 0.02f, 0.0f);  // 98 x 98 x 0.02 = 192 attempts, all on tree ground
    ASSERT_GT(m_world.treeList.size(), 150u);
    EXPECT_LE(m_world.treeList.size(), 192u);
    // Both start outside the range of yaws on the wrong side, so the first tree sets them.
    float minYaw = 10.0f, maxYaw = -10.0f;
    for (Tree* tree : m_world.treeList) {
        const Vector3 p = *tree->GetPosition();
        EXPECT_GE(p.x, 1.0f);
        EXPECT_LE(p.x, 99.0f);
        EXPECT_GE(p.y, 1.0f);
        EXPECT_LE(p.y, 99.0f);
        // A tree stands 0.1 above the ground at its own point and is not lowered to its neighbours
        // as boulders are.
        EXPECT_NEAR(HeightAt(p.x, p.y) + 0.1f, p.z, 1e-3f);
        minYaw = std::min(minYaw, tree->GetYaw());
        maxYaw = std::max(maxYaw, tree->GetYaw());
    }
    EXPECT_LT(maxYaw - minYaw, 6.2832f);
    EXPECT_GT(maxYaw - minYaw, 3.0f);
    EXPECT_TRUE(m_world.objects.empty());
}

// SetUp has already loaded a template, so it is released first to start from none. The request
// only marks the wish; the next scatter acts on it.
TEST_F(ScatterTest, ATemplateAskedForIsBuiltByTheFirstScatterOnly) {
    Ground(Slope, 0.4f);
    ReleaseTreeTemplate();
    Scatter(7, 0.001f, 0.0f);
    EXPECT_EQ(nullptr, g_TreeTemplate) << "built without being asked for";
    RequestTreeTemplate();
    EXPECT_EQ(nullptr, g_TreeTemplate) << "asking builds nothing yet";
    Scatter(7, 0.001f, 0.0f);
    ASSERT_NE(nullptr, g_TreeTemplate);
    ASSERT_NE(nullptr, g_TreeTemplate->shared);
    EXPECT_FALSE(g_TreeTemplate->shared->parts.empty());
    // Kept only to compare addresses: the same pointer after another scatter means that the
    // template was not built again.
    const Mesh* built = g_TreeTemplate;
    Scatter(7, 0.001f, 0.0f);
    EXPECT_EQ(built, g_TreeTemplate) << "built once";
    ReleaseTreeTemplate();
    Scatter(7, 0.001f, 0.0f);
    EXPECT_EQ(nullptr, g_TreeTemplate) << "the release forgets the request";
}

// Material 0.75 lies in a plain band of all three boulders but in no tree band. The tree density
// is above zero, so the missing trees are due to the ground.
TEST_F(ScatterTest, GroundOutsideTheTreeBandsGetsBouldersOnly) {
    Ground(FlatGround, 0.75f);
    Scatter(3, 0.02f, 0.02f);
    EXPECT_TRUE(m_world.treeList.empty());
    ASSERT_FALSE(m_world.objects.empty());
    for (const PlacedObject& o : m_world.objects) {
        EXPECT_TRUE(o.path == "data\\models\\objects\\boulder0.mbm" || o.path == "data\\models\\objects\\boulder1.mbm" ||
                    o.path == "data\\models\\objects\\boulder2.mbm")
            << o.path;
        EXPECT_FLOAT_EQ(0.0f, o.position.z);
        EXPECT_GE(o.yaw, 0.0f);
        EXPECT_LE(o.yaw, 6.2832f);
    }
}

TEST_F(ScatterTest, BouldersSettleIntoSlopesButTreesKeepOffWaterAndCliffs) {
    Ground(Slope, 0.6f);  // every boulder's band, no tree's
    Scatter(11, 0.0f, 0.01f);
    ASSERT_FALSE(m_world.objects.empty());
    for (const PlacedObject& o : m_world.objects) {
        // The digit stands just before the four characters of ".mbm", hence the fifth from the
        // end. Probes shrink with the number, 1.5, 1.0 and 0.5, so boulder 0 sinks 0.15 on this
        // slope and boulder 2 only 0.05.
        const int k = o.path[o.path.size() - 5] - '0';
        const float probe = float(3 - k) * 0.5f;
        EXPECT_NEAR(HeightAt(o.position.x, o.position.y) - 0.1f * probe, o.position.z, 1e-3f) << o.path;
    }

    // At 0.4 only boulder 2 can appear, through its one-in-three test that holds on any material.
    m_world.objects.clear();
    Ground(FlatGround, 0.4f);
    m_world.waterLevel = 0.5f;  // all under water: no trees, boulders still
    Scatter(11, 0.02f, 0.02f);
    EXPECT_TRUE(m_world.treeList.empty());
    EXPECT_FALSE(m_world.objects.empty());

    m_world.objects.clear();
    // The water goes far below the ground again, so that steepness alone explains the empty
    // result.
    m_world.waterLevel = -1e9f;
    Ground(Cliffs, 0.4f);
    Scatter(11, 0.02f, 0.02f);
    EXPECT_TRUE(m_world.treeList.empty());
    EXPECT_TRUE(m_world.objects.empty());
}

TEST_F(ScatterTest, OneSeedGivesOneSceneryAndAnotherSeedAnother) {
    Ground(Slope, 0.4f);
    // Starts each run from an empty world, since the lists would otherwise still hold the previous
    // scenery. Position and yaw are both recorded, trees before objects, and compared exactly.
    auto record = [&](uint32_t seed) {
        m_world.treeList.clear();
        m_world.owned.clear();
        m_world.objects.clear();
        Scatter(seed, 0.01f, 0.01f);
        std::vector<float> values;
        for (Tree* tree : m_world.treeList) {
            values.push_back(tree->GetPosition()->x);
            values.push_back(tree->GetYaw());
        }
        for (const PlacedObject& o : m_world.objects) {
            values.push_back(o.position.y);
            values.push_back(o.yaw);
        }
        return values;
    };
    const std::vector<float> first = record(42);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, record(42));
    EXPECT_NE(first, record(43));
}

// ScatterAttempts alone would turn infinity into the cap and NaN into 0. Equal tree counts with
// the same seed show that Scatter replaces such a density before it counts attempts.
TEST_F(ScatterTest, BadDensitiesFallBackToTheDefaults) {
    Ground(FlatGround, 0.4f);
    Scatter(5, kDefaultTreeDensity, kDefaultBoulderDensity);
    const size_t trees = m_world.treeList.size();
    ASSERT_GT(trees, 0u);
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        m_world.treeList.clear();
        m_world.owned.clear();
        Scatter(5, bad, bad);
        EXPECT_EQ(trees, m_world.treeList.size()) << bad;
    }
}

// The pane must exist before the scatter for the count to be registered. A missing hook reads as
// -1, which cannot equal a list of more than one tree.
TEST_F(ScatterTest, TreeCountWatchShowsEveryTreeOfTheWorld) {
    ScopedDebugPane pane("scatter_history.txt");
    Ground(FlatGround, 0.4f);
    m_world.AddTree(std::make_unique<Tree>());  // one from before
    Scatter(9, 0.01f, 0.0f);
    ASSERT_GT(m_world.treeList.size(), 1u);
    EXPECT_EQ(int(m_world.treeList.size()), pane.HookInt("treecount"));
}

TEST_F(ScatterTest, StoneGroundGivesBouldersTheStoneTextureAndNormalMap) {
    for (int k = 0; k < 3; ++k)
        for (const char* suffix : {".mbm", ".png", "stone.png", "_norm.png"}) {
            const std::string name = "data/models/objects/boulder" + std::to_string(k) + suffix;
            CopySourceFile(name);
        }
    // The overrides are set on the loaded model, so this test needs real models where the others
    // get null.
    m_world.loadModels = true;
    // Both materials lie in boulder bands, but only 0.7 counts as stone. With 0.7 first, the null
    // check at 0.1 also shows that no override carries over to models loaded later.
    for (float material : {0.7f, 0.1f}) {
        m_world.models.clear();
        m_world.objects.clear();
        Ground(FlatGround, material);
        Scatter(21, 0.0f, 0.02f);
        ASSERT_FALSE(m_world.models.empty()) << material;
        for (Model& model : m_world.models) {
            const ModelNode* node = model.GetRootNode()->children.front();
            const TextureOverride* over = node->mesh.FindOverride(0);
            if (material > 0.5f) {
                ASSERT_NE(nullptr, over);
                EXPECT_NE(std::string::npos, over->colour.GetName().find("stone.png")) << over->colour.GetName();
                EXPECT_NE(std::string::npos, over->second.GetName().find("_norm.png")) << over->second.GetName();
            } else {
                EXPECT_EQ(nullptr, over);
            }
        }
    }
}

}  // namespace
