// Hits and blasts on the sample level: a grenade going off by the pieces of
// fallen soldiers and a barrel throws the pieces in reach and hurts the
// barrel; one going off among standing soldiers throws those in reach apart
// and leaves the one beyond standing; a soldier shot in the right forearm
// loses it; a rocket fired at a soldier behind a jeep blows up on the jeep. The world runs its own collision passes; the test draws the
// soldiers, their torn-off parts and the objects with the visual tests'
// lit programs.
#include <cmath>
#include <memory>
#include <vector>

#include "core/math/matrix.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "platform/renderer.h"
#include "scene/particles/particle_manager.h"
#include "visual/visual_env.h"
#include "visual/visual_level.h"
#include "world/collision/body_part_hits.h"
#include "world/generic_object.h"
#include "world/projectile.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

const char* const kSoldierModel = "data\\models\\characters\\soldier.mbm";
const char* const kBarrel = "data\\models\\objects\\barrel.mbm";
// A level place on the western slope, away from the placed objects.
const Vector3 kSpot{-150.0f, -200.0f, 0.0f};

// The level, then the soldiers standing on it (gone before it is).
struct HitScene {
    VisualLevel level{"data\\levels\\land02.txt", LevelLoadMask::kTerrain, 7};
    std::vector<std::unique_ptr<Soldier>> soldiers;
    ScoreRecord scores;
};

HitScene* g_hits = nullptr;

float GroundAt(float x, float y) {
    float z = 0.0f;
    g_hits->level.world->terrain.GetHeightAt(x, y, &z, nullptr, nullptr);
    return z;
}

void SyncBody(Soldier* s) {
    s->collision.SyncWithNodes();
    s->collision.UpdateBoundingSphere();
    s->collision.TransformRootBoxes();
    s->collision.TransformAllGeometry();
}

// A standing soldier of the side, facing yaw, root one unit above the ground.
Soldier* Stand(float x, float y, int side, float yaw) {
    World& w = *g_hits->level.world;
    auto s = std::make_unique<Soldier>(&w, 0);
    if (!s->model.Load(kSoldierModel, false, false, true) || !s->collision.Create(s->model, "soldier.mbm", nullptr))
        return nullptr;
    s->animation.SetModel(&s->model);
    s->side = side;
    s->health = 100.0f;
    for (float& limb : s->limbHealth) limb = 50.0f;
    s->limbHealth[2] = 25.0f;  // the right forearm's own health
    s->vehicleMode = kOnFoot;
    const Vector3 at{x, y, GroundAt(x, y) + 1.0f};
    s->motion.position = at;
    const float c = std::cos(yaw), sn = std::sin(yaw);
    s->model.GetRootNode()->SetTransform(Matrix4{{c, sn, 0, at.x, -sn, c, 0, at.y, 0, 0, 1, at.z, 0, 0, 0, 1}}, false);
    SyncBody(s.get());
    while (w.GetSideCount() <= side) w.AddSide();
    {
        ScopedLock hold(w.lock);
        {
            ScopedLock hold(w.lock);
            w.soldiers.push_back(s.get());
        }
        w.sides[side].push_back(s.get());
    }
    g_hits->soldiers.push_back(std::move(s));
    return g_hits->soldiers.back().get();
}

class HitsVisualTest : public VisualTest {
protected:
    static void SetUpTestSuite() {
        g_hits = new HitScene;
        HitScene& s = *g_hits;
        s.scores.kills.assign(2, 0);
        s.scores.deaths.assign(2, 0);
        s.scores.teamKills.assign(2, 0);
        s.level.world->scores = &s.scores;
    }

    static void TearDownTestSuite() {
        if (g_hits) {
            World& w = *g_hits->level.world;
            w.scores = nullptr;
            {
                ScopedLock hold(w.lock);
                w.soldiers.clear();
            }
            for (auto& side : w.sides) side.clear();
            while (!w.looseParts.empty()) w.DeleteLooseBodyPart(w.looseParts.back());
            g_hits->soldiers.clear();
        }
        delete g_hits;
        g_hits = nullptr;
    }

    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_NE(g_hits, nullptr);
        ASSERT_TRUE(g_hits->level.Loaded()) << "the sample level did not load";
    }

    static void Step(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 30.0f) g_hits->level.world->Update(1.0f / 30.0f);
    }

    void Draw(const Vector3& eye, const Vector3& target) {
        VisualLevel& level = g_hits->level;
        level.BeginView(eye, target);
        level.DrawSkyAndGround();
        level.UseColour();
        for (GenericObject* object : level.world->genericObjects) object->GetModel()->Draw(false);
        for (Vehicle* vehicle : level.world->vehicles) vehicle->GetModel()->Draw(false);
        level.UseLit();
        for (auto& soldier : g_hits->soldiers) soldier->model.Draw(false);
        for (LooseBodyPart* part : level.world->groundParts) part->node->Draw(true, false);
        GfxUnbindShaderProgram();
    }
};

// Pixels that differ between two frames of the same view.
int Bones(Soldier* s) {
    std::list<ModelNode*> nodes;
    if (s->model.GetRootNode()) s->model.GetRootNode()->CollectDescendants(nodes);
    return static_cast<int>(nodes.size());
}

int Changed(const Frame& a, const Frame& b, const Rect& area) {
    int n = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) n += Near(a.At(x, y), b.At(x, y), 12) ? 0 : 1;
    return n;
}

// Two soldiers lie in pieces beside the track, a third farther off; a
// grenade goes off by the first two and a barrel: their pieces fly, the
// barrel is hurt, the far pieces stay where they lie.
TEST_F(HitsVisualTest, ABlastThrowsThePiecesInReach) {
    World& w = *g_hits->level.world;
    const Vector3 c{kSpot.x, kSpot.y, GroundAt(kSpot.x, kSpot.y)};
    Soldier* a = Stand(c.x + 1.5f, c.y + 0.5f, 0, 0.3f);
    Soldier* b = Stand(c.x - 1.0f, c.y + 2.0f, 1, 2.5f);
    Soldier* far = Stand(c.x + 5.0f, c.y + 14.0f, 0, -1.5708f);
    ASSERT_TRUE(a && b && far);
    for (Soldier* s : {a, b, far}) {
        s->health = 0.0f;
        DetachAllBodyParts(s);
    }
    ASSERT_EQ(w.groundParts.size(), 33u);
    const Vector3 barrelAt{c.x - 2.5f, c.y - 1.0f, c.z};
    GenericObject* barrel = w.CreateGenericObject(kBarrel, &barrelAt, 0.0f);
    ASSERT_NE(barrel, nullptr);
    barrel->kind = 1;
    barrel->health = 1000.0f;
    Step(2.0f);  // the pieces fall and settle
    std::vector<Vector3> lying;
    for (LooseBodyPart* part : w.groundParts) lying.push_back(part->body.position);

    const Vector3 eye{c.x - 3.5f, c.y - 6.0f, c.z + 5.0f};
    const Vector3 target{c.x, c.y + 1.5f, c.z};
    Draw(eye, target);
    const Frame before = Grab("blast_before");

    Sphere blast{Vector3{c.x, c.y, c.z + 0.3f}, 4.0f};
    w.collision.Explode(&blast, 100.0f, nullptr);
    EXPECT_LT(barrel->health, 1000.0f);
    Step(0.2f);
    Draw(eye, target);
    const Frame after = Grab("blast_after");
    int thrown = 0, still = 0;
    for (size_t i = 0; i < w.groundParts.size(); ++i) {
        const Vector3 p = w.groundParts[i]->body.position;
        const float moved = std::sqrt((p.x - lying[i].x) * (p.x - lying[i].x) + (p.y - lying[i].y) * (p.y - lying[i].y) +
                                      (p.z - lying[i].z) * (p.z - lying[i].z));
        if (i < 22) thrown += moved > 0.1f ? 1 : 0;
        else still += moved < 0.01f ? 1 : 0;
    }
    EXPECT_GE(thrown, 20) << "the pieces in reach are thrown";
    EXPECT_EQ(still, 11) << "the pieces beyond the blast stay";
    EXPECT_GT(Changed(before, after, Rect{0, 0, kScreenWidth, kScreenHeight}), 800);

    Step(3.0f);
    Draw(eye, target);
    Grab("blast_settled");
    for (LooseBodyPart* part : w.groundParts)
        EXPECT_LT(part->body.position.z, GroundAt(part->body.position.x, part->body.position.y) + 1.0f)
            << "pieces come down";
}

TEST_F(HitsVisualTest, AGrenadeThrowsTheSoldiersInReachApart) {
    World& w = *g_hits->level.world;
    const Vector3 c{kSpot.x, kSpot.y, GroundAt(kSpot.x, kSpot.y)};
    std::vector<Soldier*> ring;
    for (int i = 0; i < 4; ++i) {
        const float a = 0.6f + i * 1.5708f;
        ring.push_back(Stand(c.x + 2.0f * std::cos(a), c.y + 2.0f * std::sin(a), i % 2, a + 3.1416f));
    }
    Soldier* beyond = Stand(c.x + 4.0f, c.y + 14.0f, 0, -1.5708f);
    ASSERT_NE(beyond, nullptr);
    for (Soldier* s : ring) ASSERT_NE(s, nullptr);
    const Vector3 barrelAt{c.x - 3.0f, c.y + 1.5f, c.z};
    GenericObject* barrel = w.CreateGenericObject(kBarrel, &barrelAt, 0.0f);
    ASSERT_NE(barrel, nullptr);
    barrel->kind = 1;
    barrel->health = 1000.0f;
    barrel->UpdateTransform();
    barrel->collision.SyncWithNodes();
    barrel->collision.TransformRootBoxes();

    const Vector3 eye{c.x - 6.0f, c.y - 10.0f, c.z + 9.0f};
    const Vector3 target{c.x, c.y + 3.0f, c.z};
    Draw(eye, target);
    const Frame before = Grab("blast_before");

    Sphere blast{Vector3{c.x, c.y, c.z + 0.3f}, 4.0f};
    const size_t lying = w.groundParts.size();
    w.collision.Explode(&blast, 300.0f, beyond);
    for (Soldier* s : ring) EXPECT_LE(s->health, 0.0f) << "a soldier 2 from the blast survived";
    EXPECT_GT(beyond->health, 0.0f);
    EXPECT_EQ(w.groundParts.size() - lying, 44u) << "every soldier in reach comes apart";
    EXPECT_LT(barrel->health, 1000.0f);
    // Same-side kills are charged to the thrower's side, the others credited.
    EXPECT_EQ(w.GetTeamKills(0), 2);
    EXPECT_EQ(w.GetKills(0), 2);

    Step(0.3f);
    float highest = -1e9f;
    for (size_t i = lying; i < w.groundParts.size(); ++i) {
        LooseBodyPart* part = w.groundParts[i];
        highest = std::fmax(highest, part->body.position.z);
    }
    EXPECT_GT(highest, c.z + 1.0f) << "the blast threw the pieces up";
    Draw(eye, target);
    const Frame after = Grab("blast_after");
    EXPECT_GT(Changed(before, after, Rect{0, 0, kScreenWidth, kScreenHeight}), 2000);
    EXPECT_EQ(Bones(beyond), 11) << "beyond the blast nothing comes off";

    Step(2.5f);
    Draw(eye, target);
    Grab("blast_settled");
    for (LooseBodyPart* part : w.groundParts)
        EXPECT_LT(part->body.position.z, GroundAt(part->body.position.x, part->body.position.y) + 1.5f)
            << "pieces come down";
}

// A rocket comes down among wounded soldiers and a barrel. The blast falls
// off with distance: it finishes the two close by and throws their pieces
// up, only hurts the one a few metres off, and leaves the one beyond its
// reach untouched.
TEST_F(HitsVisualTest, ARocketFinishesTheNearAndSparesTheFar) {
    World& w = *g_hits->level.world;
    const Vector3 c{kSpot.x, kSpot.y + 30.0f, GroundAt(kSpot.x, kSpot.y + 30.0f)};
    // Facing away from the impact, so no arm reaches over it.
    Soldier* nearA = Stand(c.x + 1.0f, c.y, 0, 0.0f);
    Soldier* nearB = Stand(c.x - 0.8f, c.y + 0.8f, 1, 2.356f);
    Soldier* hurt = Stand(c.x, c.y - 3.0f, 1, -1.5708f);
    Soldier* beyond = Stand(c.x + 8.0f, c.y + 3.0f, 0, 0.0f);
    ASSERT_TRUE(nearA && nearB && hurt && beyond);
    const Vector3 barrelAt{c.x - 2.0f, c.y - 1.5f, c.z};
    GenericObject* barrel = w.CreateGenericObject(kBarrel, &barrelAt, 0.0f);
    ASSERT_NE(barrel, nullptr);
    barrel->kind = 2;
    barrel->health = 1000.0f;
    Step(1.0f);  // they land on their feet
    const std::vector<Soldier*> all{nearA, nearB, hurt, beyond};
    for (Soldier* s : all) {
        ASSERT_GT(s->health, 0.0f);
        s->health = 60.0f;  // wounded earlier in the fight
    }
    const WeaponType* launcher = WeaponTypeTable::Get(kWeaponRocketLauncher);
    ASSERT_NE(launcher, nullptr);

    const Vector3 eye{c.x + 2.0f, c.y - 11.0f, c.z + 6.0f};
    const Vector3 target{c.x + 1.5f, c.y, c.z + 0.5f};
    Draw(eye, target);
    const Frame before = Grab("rocket_before");

    // Straight down onto the ground between them.
    const size_t lying = w.groundParts.size();
    auto& flying = w.projectiles.GetProjectiles();
    flying.emplace_back();
    Projectile& rocket = flying.back();
    rocket.type = kProjectileRocket;
    rocket.damage = launcher->damage;
    rocket.motion.previousPosition = Vector3{c.x, c.y, c.z + 3.0f};
    rocket.motion.position = Vector3{c.x, c.y, c.z - 0.5f};
    rocket.motion.direction = Vector3{0.0f, 0.0f, -1.0f};
    rocket.motion.speed = 35.0f;
    w.collision.UpdateProjectiles();
    EXPECT_FALSE(rocket.alive) << "the rocket did not hit the ground";
    flying.pop_back();

    EXPECT_LE(nearA->health, 0.0f) << "a wounded soldier 1 from the blast lives";
    EXPECT_LE(nearB->health, 0.0f) << "a wounded soldier 1.1 from the blast lives";
    EXPECT_GT(hurt->health, 0.0f) << "3 away the blast is weaker";
    EXPECT_LT(hurt->health, 60.0f) << "3 away the blast still hurts";
    EXPECT_EQ(beyond->health, 60.0f) << "beyond the blast nothing is felt";
    EXPECT_EQ(Bones(hurt), 11);
    EXPECT_EQ(Bones(beyond), 11);
    EXPECT_EQ(w.groundParts.size() - lying, 22u) << "the two dead come apart";
    EXPECT_LT(barrel->health, 1000.0f);

    Step(0.3f);
    float highest = -1e9f;
    for (size_t i = lying; i < w.groundParts.size(); ++i) highest = std::fmax(highest, w.groundParts[i]->body.position.z);
    EXPECT_GT(highest, c.z + 1.0f) << "the blast threw the pieces up";
    Draw(eye, target);
    const Frame after = Grab("rocket_after");
    EXPECT_GT(Changed(before, after, Rect{0, 0, kScreenWidth, kScreenHeight}), 1500);

    Step(2.5f);
    Draw(eye, target);
    Grab("rocket_settled");
    for (size_t i = lying; i < w.groundParts.size(); ++i) {
        const Vector3 p = w.groundParts[i]->body.position;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_LT(p.z, GroundAt(p.x, p.y) + 1.0f) << "pieces come down";
    }
}

// A soldier stands behind a parked jeep; a rocket fired at him across the
// jeep goes off on its near side, and he is left standing, unhurt.
TEST_F(HitsVisualTest, TheJeepTakesTheRocketForTheSoldierBehindIt) {
    World& w = *g_hits->level.world;
    const Vector3 c{kSpot.x + 30.0f, kSpot.y + 30.0f, GroundAt(kSpot.x + 30.0f, kSpot.y + 30.0f)};
    const Vector3 parkAt{c.x, c.y, c.z + 1.0f};
    Vehicle* jeep = w.CreateVehicle(0, &parkAt, 0.0f);
    ASSERT_NE(jeep, nullptr);
    ASSERT_TRUE(jeep->HasModel()) << "the jeep model is generated by the build";
    Soldier* behind = Stand(c.x, c.y + 6.0f, 1, -1.5708f);
    ASSERT_NE(behind, nullptr);
    Step(1.0f);  // the jeep settles on its wheels, the soldier on his feet
    ASSERT_GT(behind->health, 0.0f);
    const float health = behind->health;
    OrientedBox hull;
    ASSERT_TRUE(jeep->GetHullBox(&hull));

    // From the shooter's side: he stands beyond the jeep.
    const Vector3 eye{c.x + 4.0f, c.y - 11.0f, c.z + 3.5f};
    const Vector3 target{c.x, c.y + 3.0f, c.z + 1.0f};
    Draw(eye, target);
    Grab("jeep_rocket_before");

    // Across the jeep at the height of its hull, towards him.
    const WeaponType* launcher = WeaponTypeTable::Get(kWeaponRocketLauncher);
    ASSERT_NE(launcher, nullptr);
    const size_t blasts = w.particles.explosions.size();
    auto& flying = w.projectiles.GetProjectiles();
    flying.emplace_back();
    Projectile& rocket = flying.back();
    rocket.type = kProjectileRocket;
    rocket.damage = launcher->damage;
    rocket.motion.previousPosition = Vector3{hull.centre.x, hull.centre.y - 10.0f, hull.centre.z};
    rocket.motion.position = Vector3{hull.centre.x, hull.centre.y + 8.0f, hull.centre.z};
    rocket.motion.direction = Vector3{0.0f, 1.0f, 0.0f};
    rocket.motion.speed = 35.0f;
    w.collision.UpdateProjectiles();
    EXPECT_FALSE(rocket.alive) << "the rocket flew through the jeep";
    flying.pop_back();
    ASSERT_EQ(w.particles.explosions.size(), blasts + 1);
    EXPECT_LT(w.particles.explosions.back().position.y, hull.centre.y) << "it went off on the near side";
    EXPECT_EQ(behind->health, health) << "the jeep took the blast";
    EXPECT_EQ(Bones(behind), 11);

    // The blast shoves the jeep away from it; he stays on his feet.
    Step(0.5f);
    EXPECT_GT(jeep->body.position.y, parkAt.y);
    EXPECT_GT(behind->health, 0.0f);
    Draw(eye, target);
    Grab("jeep_rocket_after");
    w.RemoveVehicle(jeep);
}

TEST_F(HitsVisualTest, AShotForearmComesOff) {
    World& w = *g_hits->level.world;
    const Vector3 c{kSpot.x + 30.0f, kSpot.y, GroundAt(kSpot.x + 30.0f, kSpot.y)};
    Soldier* s = Stand(c.x, c.y, 1, 0.0f);
    ASSERT_NE(s, nullptr);
    const Vector3 eye{c.x + 3.5f, c.y - 4.5f, c.z + 2.2f};
    const Vector3 target{c.x, c.y, c.z + 1.0f};
    Draw(eye, target);
    Grab("limb_before");

    // Shots from the soldier's right side at its forearm until it comes off.
    int shots = 0;
    while (s->model.FindNode("RLowerArm") && shots < 10) {
        SyncBody(s);
        CollisionPart* forearm = s->collision.FindPartByNodeName("RLowerArm");
        ASSERT_NE(forearm, nullptr);
        // From outside the arm, on the line from the chest through it.
        const Vector3 aim = forearm->sphereCentre;
        const Vector3 chest = s->collision.FindPartByNodeName("Chest")->sphereCentre;
        float ox = aim.x - chest.x, oy = aim.y - chest.y;
        const float ol = std::sqrt(ox * ox + oy * oy);
        ox /= ol;
        oy /= ol;
        const Vector3 from{aim.x + 3.0f * ox, aim.y + 3.0f * oy, aim.z};
        auto& flying = w.projectiles.GetProjectiles();
        flying.emplace_back();
        Projectile& p = flying.back();
        p.type = kProjectileBullet;
        p.damage = 10.0f;
        p.motion.previousPosition = from;
        p.motion.position = Vector3{aim.x - 0.01f * ox, aim.y - 0.01f * oy, aim.z};
        p.motion.direction = Vector3{-ox, -oy, 0};
        p.motion.speed = 300.0f;
        w.collision.UpdateProjectiles();
        EXPECT_FALSE(p.alive) << "shot " << shots << " missed";
        flying.pop_back();
        ++shots;
    }
    EXPECT_EQ(s->model.FindNode("RLowerArm"), nullptr) << "the forearm is still on after " << shots << " shots";
    EXPECT_GE(shots, 2) << "25 health takes more than one 10-point shot";
    EXPECT_GT(s->health, 0.0f);
    EXPECT_NE(s->model.FindNode("RUpperArm"), nullptr);
    Step(1.0f);
    Draw(eye, target);
    Grab("limb_off");
}

}  // namespace
