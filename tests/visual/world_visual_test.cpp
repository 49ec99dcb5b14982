// The sample level as a player first sees it: data\levels\land02.txt loaded
// into a world, stepped for three seconds of play, and drawn over the
// battlefield at noon: the sky, the lit terrain with its grass, the placed
// objects (sandbags at the ford, the outpost's bunker, crates, barrels and
// flag base) and, at the soldiers' and the jeep's places in the file, their
// models.
//
// The soldier and vehicle classes are not part of the world yet, so the
// test draws their models itself where the level puts them, each soldier
// with its own animation player (the attackers run, the defenders idle). The world renderer is not built yet either: the test lends the
// terrain the lighting manager the renderer will hold.
#include <cmath>
#include <memory>
#include <vector>

#include "core/helpers/data_text.h"
#include "core/math/matrix.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "platform/renderer.h"
#include "platform/time.h"
#include "physics/collision_body.h"
#include "scene/visibility_updater.h"
#include "visual/visual_env.h"
#include "visual/visual_level.h"
#include "world/generic_object.h"
#include "world/level_file.h"
#include "world/animation_player.h"
#include "world/animation_registry.h"
#include "world/world.h"

namespace {

const char* const kLevel = "data\\levels\\land02.txt";
const char* const kSoldier = "data\\models\\characters\\soldier.mbm";
const char* const kJeep = "data\\models\\vehicles\\jeep.mbm";

struct Scene {
    VisualLevel level{kLevel, LevelLoadMask::kAll, 1};
    LevelFile file;
    std::vector<Model> soldiers;
    std::vector<std::unique_ptr<AnimationPlayer>> players;
    Model jeep;
};

Scene* g_scene = nullptr;

bool Skyish(const Rgb& p) { return p.b > p.r + 15 && p.b >= p.g; }
// The generated objects' colours, lit or in shade.
bool Sandbag(const Rgb& p) { return p.r > p.b + 25 && p.g > p.b + 15 && p.r >= p.g && p.r < 235; }
bool Concrete(const Rgb& p) { return std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 10 && p.r > 60 && p.r < 200; }
// Concrete also on the side the sun does not light.
bool AnyConcrete(const Rgb& p) { return std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 10 && p.r > 30 && p.r < 200; }

// A model's root at a place of the level, turned by yaw.
void DrawAt(Model& model, const Vector3& p, float yaw) {
    ModelNode* root = model.GetRootNode();
    if (!root) return;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const Matrix4 m{{c, s, 0, p.x, -s, c, 0, p.y, 0, 0, 1, p.z, 0, 0, 0, 1}};
    root->SetTransform(m, false);
    model.Draw(false);
}

class WorldVisualTest : public VisualTest {
protected:
    static void SetUpTestSuite() {
        g_scene = new Scene;
        Scene& s = *g_scene;
        DataTextReader reader;
        if (reader.Open(kLevel)) ReadLevelFile(reader, LevelLoadMask::kAll, true, &s.file);
        s.jeep.Load(kJeep, false, false, true);
        AnimationRegistry::LoadList();
        s.soldiers.resize(s.file.soldiers.size());
        for (size_t i = 0; i < s.soldiers.size(); ++i) {
            s.soldiers[i].Load(kSoldier, false, false, true);
            s.players.push_back(std::make_unique<AnimationPlayer>());
            s.players[i]->SetModel(&s.soldiers[i]);
            s.players[i]->Play(s.file.soldiers[i].side == 0 ? "run_f" : "idle", 0, 1.0f, 3, 1.0f, 0.0f);
        }
        // Three seconds of play.
        for (int i = 0; i < 90; ++i) Step(1.0f / 30.0f);
    }
    static void Step(float dt) {
        g_scene->level.world->Update(dt);
        for (auto& player : g_scene->players) player->Update(dt);
    }

    static void TearDownTestSuite() {
        delete g_scene;
        AnimationRegistry::UnloadAll();
        AnimationRegistry::ClearList();
        g_scene = nullptr;
    }

    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_NE(g_scene, nullptr);
        ASSERT_TRUE(g_scene->level.Loaded()) << "the sample level did not load: " << kLevel;
        ASSERT_TRUE(g_scene->level.world->terrain.HasSegments());
    }

    // objects: the world's objects and the level's units too.
    void DrawScene(const Vector3& eye, const Vector3& target, bool objects = true) {
        Scene& s = *g_scene;
        World& world = *s.level.world;
        s.level.BeginView(eye, target);
        Matrix4 projection;
        GfxGetProjectionMatrix(&projection);
        VisibilityUpdater* culler = world.GetVisibilityUpdater();
        culler->SetCurrentSlot(0);
        culler->BuildFrustum(&projection, 12500.0f, 2.0f, 0);
        for (int i = 0; i < 4; ++i) Step(1.0f / 30.0f);
        // The culling thread must have seen this camera, or what the last
        // view left out stays hidden in this one.
        const int runs = culler->GetRunCount();
        culler->MarkDirty();
        for (int i = 0; i < 400 && culler->GetRunCount() < runs + 2; ++i) PlatformSleep(5);
        s.level.DrawSkyAndGround(true);

        if (!objects) return;
        // The world's objects, then the units the level places.
        s.level.UseColour();
        for (GenericObject* object : world.genericObjects) object->GetModel()->Draw(false);
        for (const LevelVehicle& v : s.file.vehicles) DrawAt(s.jeep, v.position, 0.96f);
        s.level.UseLit();
        for (size_t i = 0; i < s.soldiers.size(); ++i) {
            // Standing on the ground, where gravity will put them.
            const LevelSoldier& soldier = s.file.soldiers[i];
            float z = soldier.position.z;
            world.terrain.GetHeightAt(soldier.position.x, soldier.position.y, &z, nullptr, nullptr);
            DrawAt(s.soldiers[i], Vector3{soldier.position.x, soldier.position.y, z + 1.0f}, soldier.yaw);
        }
        GfxUnbindShaderProgram();
    }
};

const Rect kTopBand{0, 0, kScreenWidth, 60};
const Rect kBottomBand{0, kScreenHeight - 80, kScreenWidth, 80};
const Rect kMiddle{kScreenWidth / 4, kScreenHeight / 4, kScreenWidth / 2, kScreenHeight / 2};
const Rect kScreen{0, 0, kScreenWidth, kScreenHeight};

// Pixels that the objects and units changed, and how many of those pass
// the test.
struct Placed {
    int changed = 0;
    int matching = 0;
};
Placed Compare(const Frame& bare, const Frame& full, const PixelTest& test) {
    Placed p;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            if (Near(bare.At(x, y), full.At(x, y), 10)) continue;
            ++p.changed;
            p.matching += test(full.At(x, y)) ? 1 : 0;
        }
    return p;
}

TEST_F(WorldVisualTest, TheLevelLoadsIntoAWorld) {
    const World& w = *g_scene->level.world;
    EXPECT_EQ(w.GetSideCount(), 2);
    // Ten Generic lines and the control point, then the scattered boulders.
    const size_t placed = 11;
    EXPECT_GT(w.genericObjects.size(), placed);
    EXPECT_FALSE(w.trees.empty());
    EXPECT_EQ(w.controlPoints.size(), 1u);
    EXPECT_EQ(w.spawns.size(), 2u);
    EXPECT_EQ(w.waterQuads.size(), 16u);
    EXPECT_EQ(g_scene->file.soldiers.size(), 9u);
    EXPECT_EQ(g_scene->file.items.size(), 5u);
    EXPECT_EQ(g_scene->file.goals.size(), 2u);
    // Every placed object stands on the ground, not in it or above it; the
    // boulders settle into it, never float.
    for (size_t i = 0; i < w.genericObjects.size(); ++i) {
        const Vector3 p = *w.genericObjects[i]->GetPosition();
        float z = 0;
        ASSERT_TRUE(w.terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr)) << p.x << "," << p.y;
        if (i < placed) {
            EXPECT_NEAR(p.z, z, 0.6f) << "object at " << p.x << "," << p.y;
        } else {
            EXPECT_LE(p.z, z + 0.01f) << "boulder at " << p.x << "," << p.y;
            EXPECT_GT(p.z, z - 3.0f) << "boulder at " << p.x << "," << p.y;
        }
    }
    // The river's water lies in the valley.
    float depth = 0;
    EXPECT_TRUE(g_scene->level.world->IsUnderWater(Vector3{4.0f, -104.0f, -8.5f}, &depth));
}

TEST_F(WorldVisualTest, ThePlayersSideLooksTowardTheFord) {
    // Behind the player's squad on the western slope, looking down the
    // track to the ford and the valley.
    const Vector3 eye{-170.0f, -215.0f, 30.0f};
    DrawScene(eye, Vector3{10.0f, -95.0f, -6.0f});
    const Frame f = Grab("start");
    EXPECT_GT(Share(f, kTopBand, Skyish), 0.7) << "no sky above";
    EXPECT_LT(Share(f, kBottomBand, Skyish), 0.05) << "no ground below";
    EXPECT_EQ(Count(f, kScreen, NearTo(kBackground, 3)), 0);
}

TEST_F(WorldVisualTest, TheOutpostStandsOnTheGround) {
    // From the track west of the outpost: sandbags, bunker, crates,
    // barrels, the flag base and the defenders.
    const Vector3 eye{118.0f, -58.0f, 4.5f};
    const Vector3 target{148.0f, -42.0f, 0.0f};
    DrawScene(eye, target, false);
    const Frame bare = Grab("outpost_bare");
    DrawScene(eye, target);
    const Frame f = Grab("outpost");
    EXPECT_GT(Share(f, kTopBand, Skyish), 0.5) << "no sky above";
    const Placed placed = Compare(bare, f, Concrete);
    EXPECT_GT(placed.changed, 3000) << "too little of the outpost in view";
    EXPECT_GT(placed.matching, 800) << "no concrete bunker among " << placed.changed << " changed pixels";
}

// The outpost's bunker seen with a soldier's eyes from a few steps off two
// of its sides, the lower one first: its walls go down into the ground
// all along their foot (no daylight or ground between the two), and it
// stands well out of it.
TEST_F(WorldVisualTest, TheBunkerStandsInTheGroundSeenFromASoldiersEyes) {
    World& world = *g_scene->level.world;
    GenericObject* bunker = nullptr;
    for (GenericObject* object : world.genericObjects)
        if (object->modelPath == "data\\models\\objects\\bunker.mbm") bunker = object;
    ASSERT_NE(bunker, nullptr);
    auto ground = [&](float x, float y) {
        float z = -1e9f;
        world.terrain.GetHeightAt(x, y, &z, nullptr, nullptr);
        return z;
    };
    // The concrete body: the root part's world box (the walls are its sides).
    OrientedBox box;
    {
        ScopedLock hold(world.lock);
        ASSERT_TRUE(bunker->collision.root && bunker->collision.root->TransformRootBox());
        box = bunker->collision.root->root->box;
    }
    const Vector3 at = bunker->body.position;
    const float kEyeHeight = 1.7f;
    const struct {
        const char* name;
        Vector3 off;
    } views[] = {{"bunker_south", {-1.0f, -8.0f, 0.0f}}, {"bunker_north", {1.0f, 8.0f, 0.0f}}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        Vector3 eye{at.x + v.off.x, at.y + v.off.y, 0.0f};
        eye.z = ground(eye.x, eye.y) + kEyeHeight;
        const Vector3 target{at.x, at.y, ground(at.x, at.y) + 1.0f};
        DrawScene(eye, target, false);
        const Frame bare = Grab(std::string(v.name) + "_bare");
        DrawScene(eye, target);
        const Frame f = Grab(v.name);
        // The wall facing the eye (the box side whose normal points most
        // toward it), sampled along its foot just above the ground in front.
        int face = 0;
        float facing = -1e9f;
        for (int i = 0; i < 3; ++i) {
            const Vector3& a = box.axis[i];
            if (std::fabs(a.z) > 0.5f) continue;
            for (float sign : {-1.0f, 1.0f}) {
                const float d = sign * ((eye.x - box.centre.x) * a.x + (eye.y - box.centre.y) * a.y);
                if (d > facing) {
                    facing = d;
                    face = sign > 0 ? i : -1 - i;
                }
            }
        }
        const int axis = face >= 0 ? face : -1 - face;
        const float sign = face >= 0 ? 1.0f : -1.0f;
        const Vector3 out{box.axis[axis].x * sign, box.axis[axis].y * sign, 0.0f};
        const Vector3 along{-out.y, out.x, 0.0f};
        int wall = 0, samples = 0;
        for (float t = -1.6f; t <= 1.6f; t += 0.4f) {
            // 2.0 out is the concrete wall (the roof reaches 2.3).
            const Vector3 foot{at.x + out.x * 2.0f + along.x * t, at.y + out.y * 2.0f + along.y * t, 0.0f};
            const float z = ground(foot.x + out.x * 0.1f, foot.y + out.y * 0.1f);
            Vector3 px;
            ASSERT_TRUE(g_scene->level.Project(Vector3{foot.x, foot.y, z + 0.15f}, &px));
            const int x = static_cast<int>(px.x), y = static_cast<int>(px.y);
            ASSERT_TRUE(x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight);
            ++samples;
            wall += !Near(bare.At(x, y), f.At(x, y), 10) && AnyConcrete(f.At(x, y)) ? 1 : 0;
        }
        EXPECT_EQ(wall, samples) << "the wall's foot does not meet the ground all along";
        // Standing out of the ground: much of the view's middle is concrete.
        const Placed placed = Compare(bare, f, AnyConcrete);
        EXPECT_GT(placed.matching, kScreenWidth * kScreenHeight / 5) << placed.changed << " changed pixels";
    }
}

TEST_F(WorldVisualTest, TheFordIsHeldBehindSandbags) {
    const Vector3 eye{40.0f, -96.0f, -3.0f};
    const Vector3 target{57.0f, -78.0f, -8.0f};
    DrawScene(eye, target, false);
    const Frame bare = Grab("ford_bare");
    DrawScene(eye, target);
    const Frame f = Grab("ford");
    const Placed placed = Compare(bare, f, Sandbag);
    EXPECT_GT(placed.matching, 600) << "no sandbags among " << placed.changed << " changed pixels";
}

}  // namespace
