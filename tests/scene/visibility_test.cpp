// The view frustum, point and sphere tests, model and part culling, and the
// "Visibility Updater" thread's passes over a world's lists.
#include <chrono>
#include <cmath>
#include <thread>

#include "gfx/camera/spring_camera.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "scene/scene_test_support.h"
#include "scene/visibility_updater.h"

namespace {

constexpr float kPi = 3.14159265f;

// The screens' projection: 45 degrees, 640 x 480, near 1, far 12500.
Matrix4 ScreenProjection() {
    Matrix4 p;
    BuildPerspectiveMatrix(&p, kPi / 4.0f, 480.0f / 640.0f, 1.0f, 12500.0f);
    return p;
}

// A frustum of one real plane; the other four hold everything.
Frustum OnePlane(const Plane& plane) {
    Frustum f;
    for (Plane& p : f.planes) p = Plane{0.0f, 0.0f, 0.0f, 1e9f};
    f.planes[2] = plane;
    return f;
}

// Waits until the thread has made at least `runs` runs of its passes.
bool WaitForRuns(const VisibilityUpdater& v, int runs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (v.GetRunCount() < runs) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until the thread has finished the round of its loop it is in.
bool WaitForNextLoop(const VisibilityUpdater& v) {
    const int loops = v.GetLoopCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (v.GetLoopCount() <= loops) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class VisibilityTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // At (0, 0, 10) looking along +x, z up.
        camera = std::make_unique<SpringCamera>(Vector3{0, 0, 10}, Vector3{100, 0, 10}, Vector3{0, 0, 1});
        camera->MakeCurrent(nullptr, false);
    }
    void TearDown() override {
        camera.reset();  // no current camera afterwards
        SceneTest::TearDown();
    }

    std::unique_ptr<SpringCamera> camera;
};

TEST(FrustumTests, SphereAgainstOnePlaneByItsSignedDistance) {
    // Inside is x > 0.
    const Frustum f = OnePlane(Plane{1.0f, 0.0f, 0.0f, 0.0f});
    struct Case {
        float x, radius;
        int expected;
    } const cases[] = {
        {5.0f, 1.0f, 0},      // wholly inside
        {1.0f, 1.0f, 0},      // s = radius: inside for this plane
        {0.99f, 1.0f, -1},    // crossing
        {0.0f, 1.0f, -1},
        {-1.0f, 1.0f, -1},    // s = -radius: still crossing
        {-1.01f, 1.0f, 1},    // outside
        {-50.0f, 10.0f, 1},
        {0.0f, 0.0f, 0},      // a point sphere on the plane is not crossing
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestSphereFrustum(Sphere{Vector3{c.x, 3.0f, -2.0f}, c.radius}, f), c.expected)
            << "x " << c.x << " radius " << c.radius;
}

TEST(FrustumTests, APointOnAPlaneIsOutside) {
    const Frustum f = OnePlane(Plane{0.0f, 0.0f, 1.0f, -2.0f});  // z > 2
    EXPECT_TRUE(IsPointOutsideFrustum(Vector3{7, 7, 2.0f}, f));
    EXPECT_TRUE(IsPointOutsideFrustum(Vector3{7, 7, 1.0f}, f));
    EXPECT_FALSE(IsPointOutsideFrustum(Vector3{7, 7, 2.001f}, f));
}

TEST(FrustumTests, ScreenFrustumAroundACameraLookingAlongX) {
    Frustum f;
    MakeFrustum(&f, ScreenProjection(), Vector3{0, 0, 10}, Vector3{100, 0, 10}, Vector3{0, 0, 1}, 12500.0f, 2.0f);
    for (const Plane& p : f.planes) EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1.0f, 1e-5f);
    // Half-angles at depth d from the apex (2 behind the camera): about
    // 0.55 d across and 0.414 d up and down.
    struct Case {
        Vector3 p;
        bool culled;
        const char* what;
    } const cases[] = {
        {{100, 0, 10}, false, "straight ahead"},
        {{-1, 0, 10}, false, "behind the camera, within the two units of the apex"},
        {{-2.5f, 0, 10}, true, "behind the apex"},
        {{12503, 0, 10}, false, "before the far plane at 12504"},
        {{12505, 0, 10}, true, "past the far plane"},
        {{100, 50, 10}, false, "to the side, within the view"},
        {{100, 62, 10}, true, "beyond the right edge"},
        {{100, -62, 10}, true, "beyond the left edge"},
        {{100, 0, 48}, false, "above, within the view"},
        {{100, 0, 56}, true, "above the top edge"},
        {{100, 0, -36}, true, "below the bottom edge"},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPointOutsideFrustum(c.p, f), c.culled) << c.what;
    // The planes face inward: the point ahead is inside each of them.
    for (const Plane& p : f.planes) EXPECT_GT(p.a * 100 + p.b * 0 + p.c * 10 + p.d, 0.0f);
}

TEST_F(VisibilityTest, SlotsAreAddedPoppedAndBuiltFromTheCurrentCamera) {
    VisibilityUpdater v(nullptr);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v.AddFrustum(), i);
    EXPECT_EQ(v.GetFrustumCount(), 7);
    const Matrix4 projection = ScreenProjection();
    v.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    Frustum built, expected;
    ASSERT_TRUE(v.GetFrustum(0, &built));
    MakeFrustum(&expected, projection, Vector3{0, 0, 10}, Vector3{100, 0, 10}, Vector3{0, 0, 1}, 12500.0f, 2.0f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(built.planes[i].a, expected.planes[i].a);
        EXPECT_FLOAT_EQ(built.planes[i].d, expected.planes[i].d);
    }
    // A slot that does not exist is ignored; tests against it cull nothing.
    v.BuildFrustum(&projection, 12500.0f, 2.0f, 9);
    const int missing = 9;
    EXPECT_FALSE(v.IsPointCulled(Vector3{-500, 0, 0}, &missing));
    EXPECT_EQ(v.TestSphere(Sphere{Vector3{-500, 0, 0}, 1.0f}, &missing), 0);
    // Without a current camera the slot keeps its planes.
    camera.reset();
    v.BuildFrustum(&projection, 100.0f, 0.0f, 0);
    Frustum kept;
    ASSERT_TRUE(v.GetFrustum(0, &kept));
    EXPECT_FLOAT_EQ(kept.planes[4].d, built.planes[4].d);
    for (int i = 6; i > 0; --i) EXPECT_TRUE(v.PopFrustum());
    EXPECT_FALSE(v.PopFrustum());
    EXPECT_FALSE(v.PopFrustum());
    EXPECT_EQ(v.GetFrustumCount(), 0);
}

TEST_F(VisibilityTest, TestsUseTheCurrentSlotOrTheOneGiven) {
    VisibilityUpdater v(nullptr);
    v.AddFrustum();
    v.AddFrustum();
    const Matrix4 projection = ScreenProjection();
    v.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    // Slot 1 looks the other way.
    camera->SetTarget(Vector3{-100, 0, 10}, true);
    v.BuildFrustum(&projection, 12500.0f, 2.0f, 1);
    const Vector3 ahead{100, 0, 10}, behind{-100, 0, 10};
    const int one = 1;
    EXPECT_FALSE(v.IsPointCulled(ahead));
    EXPECT_TRUE(v.IsPointCulled(behind));
    EXPECT_TRUE(v.IsPointCulled(ahead, &one));
    EXPECT_FALSE(v.IsPointCulled(behind, &one));
    v.SetCurrentSlot(1);
    EXPECT_EQ(v.TestSphere(Sphere{ahead, 5.0f}), 1);
    EXPECT_EQ(v.TestSphere(Sphere{behind, 5.0f}), 0);
    EXPECT_EQ(v.TestSphere(Sphere{Vector3{0, 0, 10}, 5.0f}), -1);
}

TEST_F(VisibilityTest, WithCullingOffEverythingIsInside) {
    ScopedDebugPane pane(m_scratch->File("dpane.history"));
    VisibilityUpdater v(nullptr);
    v.AddFrustum();
    const Matrix4 projection = ScreenProjection();
    v.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    EXPECT_TRUE(v.IsPointCulled(Vector3{-100, 0, 10}));
    pane.Set(DebugState::Culling, false);
    EXPECT_FALSE(v.IsPointCulled(Vector3{-100, 0, 10}));
    EXPECT_EQ(v.TestSphere(Sphere{Vector3{-1000, 0, 10}, 1.0f}), 0);
    EXPECT_EQ(v.TestSphere(Sphere{Vector3{0, 0, 10}, 1.0f}), 0);
}

// A model of a root and two children, a body around it and one part per
// node, placed by the test through the spheres.
class CulledObject {
public:
    CulledObject() {
        model.CreateEmpty(false);
        root = model.GetRootNode();
        left = AllocModelNode();
        right = AllocModelNode();
        root->AddChild(left);
        root->AddChild(right);
        rootPart.node = root;
        leftPart.node = left;
        rightPart.node = right;
        rootPart.children = {&leftPart, &rightPart};
        body.root = &rootPart;  // not enabled: the body frees nothing
    }
    ~CulledObject() { body.root = nullptr; }

    void PlaceBody(const Vector3& c, float r) {
        body.sphereCentre = c;
        body.sphereRadius = r;
    }
    static void Place(CollisionPart& part, const Vector3& c, float r) {
        part.sphereCentre = c;
        part.sphereRadius = r;
    }
    void SetAllVisible(bool v) { root->SetVisible(v); }
    std::string Flags() const {
        return std::string(root->IsVisible() ? "1" : "0") + (left->IsVisible() ? "1" : "0") +
               (right->IsVisible() ? "1" : "0");
    }

    Model model;
    ModelNode* root;
    ModelNode* left;
    ModelNode* right;
    CollisionPart rootPart, leftPart, rightPart;
    CollisionBody body;
};

TEST_F(VisibilityTest, ModelsAreSettledByTheBodySphereOrPartByPart) {
    VisibilityUpdater v(nullptr);
    v.AddFrustum();
    const Matrix4 projection = ScreenProjection();
    v.BuildFrustum(&projection, 12500.0f, 2.0f, 0);

    const Vector3 ahead{100, 0, 10}, behind{-100, 0, 10};
    struct Case {
        const char* what;
        Vector3 body;
        float bodyRadius;
        Vector3 rootPart, leftPart, rightPart;
        bool hideRight;
        int force;  // -1: none
        int result;
        const char* flags;  // root, left, right
    } const cases[] = {
        {"wholly inside", ahead, 5, behind, behind, behind, false, -1, 1, "111"},
        {"wholly outside", behind, 5, ahead, ahead, ahead, false, -1, 0, "000"},
        {"crossing: part by part", Vector3{0, 0, 10}, 20, ahead, ahead, behind, false, -1, 1, "110"},
        {"a hidden node: part by part", ahead, 5, ahead, ahead, ahead, true, -1, 1, "110"},
        {"forced off", ahead, 5, ahead, ahead, ahead, false, 0, 0, "000"},
        {"forced on", behind, 5, behind, behind, behind, false, 1, 1, "111"},
    };
    for (const Case& c : cases) {
        CulledObject o;
        o.PlaceBody(c.body, c.bodyRadius);
        CulledObject::Place(o.rootPart, c.rootPart, 1.0f);
        CulledObject::Place(o.leftPart, c.leftPart, 1.0f);
        CulledObject::Place(o.rightPart, c.rightPart, 1.0f);
        o.right->SetHidden(c.hideRight);
        o.SetAllVisible(c.result == 0);  // the opposite of the outcome
        const uint8_t force = static_cast<uint8_t>(c.force);
        EXPECT_EQ(v.CullModel(&o.body, &o.model, c.force >= 0 ? &force : nullptr), c.result) << c.what;
        EXPECT_EQ(o.Flags(), c.flags) << c.what;
    }
}

TEST_F(VisibilityTest, ThePassesWalkTheWorldsListsAndPublishTheirCounts) {
    ScopedDebugPane pane(m_scratch->File("dpane.history"));
    FakeWorld world;
    // The objects outlive the updater, whose thread walks them.
    CollisionBody treeBodies[3];
    std::atomic<uint8_t> culled[3];
    CulledObject soldier, vehicle, weapon;
    CulledObject scrapModels[3];
    CollisionInstance scrapShapes[3];
    VisibilityUpdater v(&world);
    // The updater starts dirty: its first run walks the empty lists. Switched
    // off, it may still be in a round that read it on: once the thread has
    // gone round again, nothing runs until it is switched on.
    ASSERT_TRUE(WaitForRuns(v, 1)) << "the thread never made its first run";
    v.SetEnabled(false);
    ASSERT_TRUE(WaitForNextLoop(v)) << "the thread stopped going round";
    for (int i = 0; i < 7; ++i) v.AddFrustum();
    const Matrix4 projection = ScreenProjection();
    v.BuildFrustum(&projection, 12500.0f, 2.0f, 0);

    // Whatever changes the lists holds the world lock.
    ScopedLock setup(world.GetLock());
    // Trees: two ahead, one behind.
    const Vector3 treeAt[3] = {{200, 10, 10}, {300, -20, 10}, {-300, 0, 10}};
    for (int i = 0; i < 3; ++i) {
        treeBodies[i].sphereCentre = treeAt[i];
        treeBodies[i].sphereRadius = 8.0f;
        culled[i] = 7;
        world.trees.push_back(CullTree{&treeBodies[i], &culled[i]});
    }
    // A soldier ahead, a vehicle behind, a weapon crossing.
    soldier.PlaceBody(Vector3{50, 0, 10}, 2);
    vehicle.PlaceBody(Vector3{-50, 0, 10}, 2);
    weapon.PlaceBody(Vector3{0, 0, 10}, 30);
    CulledObject::Place(weapon.rootPart, Vector3{20, 0, 10}, 1);
    CulledObject::Place(weapon.leftPart, Vector3{20, 0, 10}, 1);
    CulledObject::Place(weapon.rightPart, Vector3{-20, 0, 10}, 1);
    for (CulledObject* o : {&soldier, &vehicle, &weapon}) o->SetAllVisible(o == &vehicle);
    world.models[static_cast<int>(CullModelList::Soldiers)].push_back({&soldier.body, &soldier.model});
    world.models[static_cast<int>(CullModelList::Vehicles)].push_back({&vehicle.body, &vehicle.model});
    world.models[static_cast<int>(CullModelList::Weapons)].push_back({&weapon.body, &weapon.model});
    // Scraps: one ahead, one ahead but hidden, one behind; only the scrap's
    // own node changes, not its children.
    const Vector3 scrapAt[3] = {{40, 0, 10}, {40, 5, 10}, {-40, 0, 10}};
    for (int i = 0; i < 3; ++i) {
        scrapShapes[i].sphereCentre = scrapAt[i];
        scrapShapes[i].sphereRadius = 1.0f;
        scrapModels[i].SetAllVisible(i == 2);
        world.scraps[static_cast<int>(CullScrapList::Vehicles)].push_back({scrapModels[i].root, &scrapShapes[i]});
    }
    scrapModels[1].root->SetHidden(true);
    setup.Unlock();

    // Disabled: no run however dirty.
    v.MarkDirty();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(v.GetRunCount(), 1);
    EXPECT_EQ(culled[0].load(), 7);

    v.SetEnabled(true);
    v.MarkDirty();
    ASSERT_TRUE(WaitForRuns(v, 2)) << "the thread never ran its passes";
    EXPECT_FALSE(v.IsDirty());
    EXPECT_EQ(culled[0].load(), 0);
    EXPECT_EQ(culled[1].load(), 0);
    EXPECT_EQ(culled[2].load(), 1);
    EXPECT_EQ(soldier.Flags(), "111");
    EXPECT_EQ(vehicle.Flags(), "000");
    EXPECT_EQ(weapon.Flags(), "110");
    EXPECT_EQ(scrapModels[0].Flags(), "100");
    EXPECT_EQ(scrapModels[1].Flags(), "000");
    EXPECT_EQ(scrapModels[2].Flags(), "011");
    EXPECT_EQ(pane.HookInt("visibletreecount"), 2);
    EXPECT_EQ(pane.HookInt("visiblesoldiercount"), 1);
    EXPECT_EQ(pane.HookInt("visiblevehiclecount"), 0);
    EXPECT_EQ(pane.HookInt("visibleweaponcount"), 1);
    EXPECT_EQ(pane.HookInt("visiblev_scrapcount"), 1);
    EXPECT_EQ(pane.HookInt("visibles_scrapcount"), 0);
    EXPECT_EQ(pane.HookInt("visibleo_scrapcount"), 0);
    EXPECT_EQ(pane.HookInt("visibleobjectcount"), 0);
    EXPECT_EQ(pane.HookInt("visiblegrenadecount"), 0);

    // No further run without a request.
    const int runs = v.GetRunCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(v.GetRunCount(), runs);
    v.SetEnabled(false);
}

// The main thread rebuilds the frustum and moves objects under the world
// lock while the thread culls: the thread sanitizer run checks the sharing.
TEST_F(VisibilityTest, FrustumRebuildsAndListChangesRaceNothing) {
    FakeWorld world;
    CollisionBody bodies[8];
    std::atomic<uint8_t> culled[8];
    for (int i = 0; i < 8; ++i) {
        bodies[i].sphereCentre = Vector3{float(i * 40 - 150), 0, 10};
        bodies[i].sphereRadius = 3.0f;
        culled[i] = 0;
    }
    CulledObject soldier;
    soldier.PlaceBody(Vector3{0, 0, 10}, 30);
    VisibilityUpdater v(&world);
    v.AddFrustum();
    const Matrix4 projection = ScreenProjection();
    {
        ScopedLock setup(world.GetLock());
        world.models[0].push_back({&soldier.body, &soldier.model});
    }
    int before = v.GetRunCount();
    for (int frame = 0; frame < 40; ++frame) {
        camera->SetTarget(Vector3{100.0f * std::cos(frame * 0.3f), 100.0f * std::sin(frame * 0.3f), 10}, true);
        v.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
        {
            ScopedLock lock(world.GetLock());
            world.trees.clear();
            for (int i = 0; i < 8; ++i)
                if ((i + frame) % 3) world.trees.push_back(CullTree{&bodies[i], &culled[i]});
            CulledObject::Place(soldier.leftPart, Vector3{float(frame), 0, 10}, 1);
        }
        v.MarkDirty();
        // The drawing side reads the flags without a lock.
        int shown = 0;
        for (int i = 0; i < 8; ++i) shown += culled[i].load(std::memory_order_relaxed) ? 0 : 1;
        shown += soldier.left->IsVisible() ? 1 : 0;
        EXPECT_LE(shown, 9);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_TRUE(WaitForRuns(v, before + 1));
}

}  // namespace
