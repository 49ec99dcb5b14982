// The level editor on the null device over land01: picking under the
// cursor, placing every kind, dragging, turning, raising, areas through
// their states, deleting, the keys and fields, and saving through the
// editor's own path entry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ai/side_goals.h"
#include "core/math/quad.h"
#include "gfx/models/model.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "screens_test_support.h"
#include "support/scratch_dir.h"
#include "support/tree_data.h"
#include "ui/menu/menu.h"
#include "ui/screens/level_editor.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/level_file.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/collision/world_query_lists.h"
#include "physics/collision_body.h"

namespace fs = std::filesystem;

namespace {

// These are keyboard scan codes in the DirectInput numbering, the form Tap and SetKey take, not
// characters: the A key is 30 here, not 65.
constexpr int kKeyEscape = 1;
constexpr int kKey1 = 2;
constexpr int kKey2 = 3;
constexpr int kKeyTab = 15;
constexpr int kKeyA = 30;
constexpr int kKeyD = 32;
constexpr int kKeyM = 50;
constexpr int kKeyF1 = 59;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyUp = 200;
constexpr int kKeyRight = 205;
// The tests park the mouse here and aim by moving the camera instead, so whatever the camera
// targets is also what the cursor's ray meets.
constexpr int kCentreX = 512, kCentreY = 384;

// Each test gets a fresh editor inside its own scratch folder. The helpers below drive it as a
// user would, through mouse, keys and steps, and the tests then read the editor's and the world's
// state. A change of input shows only after a Step.
class LevelEditorTest : public ScreensTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp would only return from that function. The wrapper
        // makes it end this one too, so no editor is built on a half-prepared screen.
        ASSERT_NO_FATAL_FAILURE(ScreensTest::SetUp());
        // The editor saves levels and its camera lines: those folders are
        // copied, the rest read in place.
        m_cwd = std::make_unique<ScopedWorkingDir>(m_scratch.Path());
        ASSERT_TRUE(m_cwd->Active());
        ASSERT_TRUE(UseAllTreeData({"levels", "level editor"}));
        ASSERT_TRUE(HasTreeData({"models/land/greenvale.mbm", "level editor/select_sphere.mbm"}));
        // The pools and the four unit tables below are filled before the editor is constructed,
        // because its constructor already loads a level full of objects. TearDown takes them away
        // after the editor for the same reason.
        CreateModelNodePool();
        CreateCollisionPools();
        // The unit tables the program loads at start-up.
        SoldierTypeTable::Clear();
        WeaponTypeTable::Clear();
        GrenadeTypeTable::Clear();
        VehicleTypeTable::Clear();
        // The loads are chained with &&, so the first one that fails stops the rest and ends SetUp
        // before an editor exists. TearDown still runs then, and resetting the empty editor
        // pointer does no harm.
        ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt") &&
                    WeaponTypeTable::Load("data\\stats\\weapons.txt") &&
                    GrenadeTypeTable::Load("data\\stats\\grenades.txt") &&
                    VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
        MoveMouse(kCentreX, kCentreY);
        editor = std::make_unique<CLevelEditor>();
        // Every collision pass in every step, however busy the machine: a
        // dropped item then falls the same way each run.
        editor->GetWorld().collision.timed = false;
        // The opener is replaced so that no outside program starts. It records the path for the F1
        // test to read and returns true, as if the file had been opened.
        editor->SetTextFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        // The order is the reverse of SetUp: the editor goes first, while the tables, models and
        // pools its world was built on still exist. The working directory is restored before the
        // scratch folder is destroyed along with the fixture, as some systems cannot remove a
        // current directory.
        editor.reset();
        SoldierTypeTable::Clear();
        WeaponTypeTable::Clear();
        GrenadeTypeTable::Clear();
        VehicleTypeTable::Clear();
        ClearModelCache();
        DestroyCollisionPools();
        m_cwd.reset();
        ScreensTest::TearDown();
    }

    // The free camera looks at a ground point from the side, so the screen
    // centre's ray meets the ground there.
    Vector3 LookAtGround(float x, float y) {
        float z = 0.0f;
        // A fatal ASSERT cannot be used in a function that returns a value, so a point off the
        // terrain is reported here and the helper carries on with z at 0.
        EXPECT_TRUE(editor->GetWorld().terrain.GetHeightAt(x, y, &z, nullptr, nullptr));
        const Vector3 ground{x, y, z};
        // The camera stands 25 units back along x and 18 up, which gives a view about 36 degrees
        // below the horizontal. Both position and target are snapped, so it does not have to
        // travel there.
        editor->GetFreeCamera().SnapPosition(Vector3{x - 25.0f, y, z + 18.0f});
        editor->GetFreeCamera().SnapTarget(ground);
        MoveMouse(kCentreX, kCentreY);
        // The steps let the editor work out what is under the cursor before the caller reads it.
        // They also carry along an object that is being dragged, so tests call this helper to move
        // one.
        Step();
        Step();
        return ground;
    }
    void Step() { StepScreen(*editor); }
    void Tap(int dik) { TapScreenKey(*editor, dik); }
    // Press and release each get their own step, so the editor sees the button go down and come
    // up. Depending on the state, one click picks an object up, lets it go, or moves an area to
    // its next state.
    void Click() {
        SetLeft(true);
        Step();
        SetLeft(false);
        Step();
    }
    // The editor's kind chosen and key A pressed with the cursor on the ground.
    void PlaceKind(const char* name) {
        // A failure here leaves only this helper, not the test that called it. On success the new
        // object or area stays held by the editor, and callers fetch it with GetDragged or
        // GetArea.
        ASSERT_TRUE(editor->SetObjectKindByName(name)) << name;
        Tap(kKeyA);
    }

    // Members are destroyed from the bottom up, so m_scratch must stay above m_cwd: the folder
    // then outlives the working directory that points into it.
    ScratchDir m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_cwd;
    std::unique_ptr<CLevelEditor> editor;
    std::vector<std::string> opened;
};

// Height is left out on purpose: an object's origin or an area's marker may sit above the ground
// point it is compared with.
float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(LevelEditorTest, StartsOnLand01WithTheModelListsAndFrozenUnits) {
    World& world = editor->GetWorld();
    // Everything up to the first Step below is the state the constructor leaves, so these values
    // are the editor's defaults.
    EXPECT_EQ(world.levelFile, "data\\levels\\land01.txt");
    EXPECT_EQ(world.descriptor.missionIndex, 3);
    EXPECT_FALSE(world.unitsActive);
    EXPECT_EQ(editor->GetName(), "CLevelEditor");
    EXPECT_EQ(editor->GetModelList(CLevelEditor::kPlaceSoldier),
              (std::vector<std::string>{"Machine Gun", "Rocket Launcher", "Flame Thrower", "Sword", "Grenade Launcher"}));
    EXPECT_EQ(editor->GetGenericModel(), "data\\models\\objects\\crate.mbm");
    EXPECT_EQ(editor->GetTerrainModel(), "data\\models\\land\\greenvale.mbm");
    EXPECT_EQ(editor->GetWeaponKind(), 1);
    EXPECT_EQ(editor->GetGoalMinimum(), 1);
    ASSERT_NE(editor->GetMenu(), nullptr);
    EXPECT_EQ(editor->GetMenu()->GetWidget(CLevelEditor::kIdTypeList)->GetText(), "Machine Gun");
    EXPECT_FALSE(editor->GetMenu()->GetWidget(CLevelEditor::kIdSide)->IsHidden());
    // The addresses are compared, not the contents: the editor must use the very camera set the
    // global game camera points at, not a copy of it.
    EXPECT_EQ(&editor->GetCameras(), g_GameCamera.cameras);
    EXPECT_NEAR(editor->GetFreeCamera().GetPosition()->x, -16.66f, 1e-3f);
    Step();
    StepScreen(*editor, 0.016f, true);
}

// The collision body a query tests for an object the editor placed.
CollisionBody* PlacedBody(void* placed, int hitKind) {
    // A void pointer carries no type, so the hit kind has to match what was really placed. The
    // default serves generic objects and control points, which share one hit kind; a further kind
    // needs its own case before it is passed in.
    switch (hitKind) {
        case kHitSoldier: return QueryBodyOf(static_cast<Soldier*>(placed));
        case kHitWeapon: return QueryBodyOf(static_cast<Weapon*>(placed));
        case kHitVehicle: return QueryBodyOf(static_cast<Vehicle*>(placed));
        default: return QueryBodyOf(static_cast<GenericObject*>(placed));
    }
}

// The object under the cursor is picked with its hit kind, the ground
// under it becomes the ray point; picked up again it follows the cursor
// and is deleted.
TEST_F(LevelEditorTest, PickingFindsTheObjectUnderTheCursor) {
    World& world = editor->GetWorld();
    const Vector3 ground = LookAtGround(-150.0f, 40.0f);
    EXPECT_EQ(editor->GetHoveredKind(), kHitTerrain);
    EXPECT_LT(Horizontal(editor->GetRayPoint(), ground), 0.5f);

    // The hit kind says how the cursor sees an object and the count says which world list holds
    // it. They need not pair up by name: a control point is hit as a generic object but counted in
    // controlPoints.
    const struct {
        const char* kind;
        int hitKind;
        std::function<size_t(World&)> count;
    } cases[] = {{"Soldier", kHitSoldier, [](World& w) { return w.soldiers.size(); }},
                 {"Generic", kHitGenericObject, [](World& w) { return w.genericObjects.size(); }},
                 {"Weapon", kHitWeapon, [](World& w) { return w.groundWeapons.size(); }},
                 {"Vehicle", kHitVehicle, [](World& w) { return w.vehicles.size(); }},
                 {"ControlPoint", kHitGenericObject, [](World& w) { return w.controlPoints.size(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The round before left the camera close to its object and the mouse 120 pixels above the
        // centre. This puts both back before the next kind is placed.
        LookAtGround(-150.0f, 40.0f);
        PlaceKind(c.kind);
        void* placed = editor->GetDragged();
        ASSERT_NE(placed, nullptr);
        Click();  // let go where it stands
        EXPECT_EQ(editor->GetDragged(), nullptr);
        Step();
        // The cursor on the middle of its collision body (a vehicle's
        // sphere reaches the ground under its hull: on the hull's box).
        CollisionBody* body = PlacedBody(placed, c.hitKind);
        ASSERT_NE(body, nullptr);
        Vector3 centre = body->sphereCentre;
        OrientedBox hull;
        if (c.hitKind == kHitVehicle) {
            ASSERT_TRUE(static_cast<Vehicle*>(placed)->GetHullBox(&hull));
            centre = hull.centre;
        }
        // The mouse is still at the screen centre, so aiming the camera at the body's middle sends
        // the cursor's ray through it. From 8 units away and 3 up the object is near and seen from
        // slightly above.
        editor->GetFreeCamera().SnapPosition(Vector3{centre.x - 8.0f, centre.y, centre.z + 3.0f});
        editor->GetFreeCamera().SnapTarget(centre);
        Step();
        EXPECT_EQ(editor->GetHovered(), placed);
        EXPECT_EQ(editor->GetHoveredKind(), c.hitKind);
        // Picked up again by a click on it, it follows the cursor.
        Click();
        EXPECT_EQ(editor->GetDragged(), placed);
        EXPECT_EQ(editor->GetDraggedKind(), c.hitKind);
        const PositionedObject* object = EditorObject(placed, c.hitKind);
        ASSERT_NE(object, nullptr);
        const Vector3 grabbed = *object->GetPosition();
        // Moving the cursor from 384 up to 264 makes its ray meet the ground farther away. The
        // object has to travel more than 2 units, well beyond any small settling.
        MoveMouse(kCentreX, kCentreY - 120);
        Step();
        EXPECT_GT(Horizontal(*object->GetPosition(), grabbed), 2.0f) << "dragged with the cursor";
        // The count is taken just before the delete, so the drop of exactly one belongs to this
        // object alone.
        const size_t before = c.count(world);
        editor->DeleteSelection();
        EXPECT_EQ(editor->GetDragged(), nullptr);
        EXPECT_EQ(c.count(world), before - 1) << "deleted";
    }
}

TEST_F(LevelEditorTest, DeletingKeepsTheLocalPlayer) {
    World& world = editor->GetWorld();
    Soldier* player = world.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    const size_t soldiers = world.soldiers.size();
    Step();
    const Vector3 centre = QueryBodyOf(player)->sphereCentre;
    editor->GetFreeCamera().SnapPosition(Vector3{centre.x - 8.0f, centre.y, centre.z + 3.0f});
    editor->GetFreeCamera().SnapTarget(centre);
    Step();
    ASSERT_EQ(editor->GetHovered(), player);
    Click();
    ASSERT_EQ(editor->GetDragged(), player);
    // The player can be picked up like any soldier, and only the delete is refused. The soldier
    // count and the local player pointer must both come through unchanged.
    editor->DeleteSelection();
    EXPECT_EQ(world.soldiers.size(), soldiers);
    EXPECT_EQ(world.GetLocalPlayer(), player);
}

TEST_F(LevelEditorTest, KeyAPlacesEveryKindAsTheTableSays) {
    World& world = editor->GetWorld();
    // The side applies to what is placed from here on. The soldier, flag and control point rows
    // check it on the object, and the goal row by counting side 1's objectives.
    ASSERT_TRUE(editor->SetSide("1"));
    // Each row is either an object or an area: objects have a draggedKind and areaKind 0, areas
    // the other way round. A flag is dragged as a weapon although it is counted in the flags list.
    const struct {
        const char* kind;
        int draggedKind;
        int areaKind;
        std::function<size_t(World&)> count;
    } cases[] = {
        {"Generic", kHitGenericObject, 0, [](World& w) { return w.genericObjects.size(); }},
        {"Vehicle", kHitVehicle, 0, [](World& w) { return w.vehicles.size(); }},
        {"Grenade", kHitGrenade, 0, [](World& w) { return w.groundGrenades.size(); }},
        {"Weapon", kHitWeapon, 0, [](World& w) { return w.groundWeapons.size(); }},
        {"Flag", kHitWeapon, 0, [](World& w) { return w.flags.size(); }},
        {"ControlPoint", kHitGenericObject, 0, [](World& w) { return w.controlPoints.size(); }},
        {"Goal", 0, kAreaGoal, [](World& w) { return SideObjectivesOf(w, 1)->size(); }},
        {"Water", 0, kAreaWater, [](World& w) { return w.waterQuads.size(); }},
        {"Grass", 0, kAreaGrass, [](World& w) { return w.grassAreas.size(); }},
        {"Tree", 0, kAreaTree, [](World& w) { return w.treeAreas.size(); }},
        // Last: a placed soldier stays and would pick up the items after it.
        {"Soldier", kHitSoldier, 0, [](World& w) { return w.soldiers.size(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Vector3 ground = LookAtGround(-150.0f, 40.0f);
        const size_t before = c.count(world);
        // Both sides' goals are summed before placing. In the soldier row, which runs last, the
        // sum includes the goal placed by the Goal row, so losing that one would show.
        const size_t goals = SideObjectivesOf(world, 0)->size() + SideObjectivesOf(world, 1)->size();
        PlaceKind(c.kind);
        EXPECT_EQ(c.count(world), before + 1);
        EXPECT_EQ(editor->GetDraggedKind(), c.draggedKind);
        EXPECT_EQ(editor->GetArea().kind, c.areaKind);
        if (c.areaKind) {
            EXPECT_EQ(editor->GetAreaState(), 1);
        } else {
            const PositionedObject* object = EditorObject(editor->GetDragged(), editor->GetDraggedKind());
            ASSERT_NE(object, nullptr);
            EXPECT_LT(Horizontal(*object->GetPosition(), ground), 0.6f);
        }
        if (c.draggedKind == kHitSoldier) {
            EXPECT_EQ(static_cast<Soldier*>(editor->GetDragged())->side, 1);
            EXPECT_EQ(SideObjectivesOf(world, 0)->size() + SideObjectivesOf(world, 1)->size(), goals)
                << "the goals stay when the bots are set up again";
        }
        if (std::string(c.kind) == "Flag") { EXPECT_EQ(world.flags.back()->flagSide, 1); }
        if (std::string(c.kind) == "ControlPoint") { EXPECT_EQ(world.controlPoints.back()->ownerSide, 1); }
        if (c.areaKind) {
            // A new area is in state 1: the first click takes it to state 2, the second lets it
            // go. Areas are left in the world, while the objects other than the soldier are
            // deleted.
            Click();
            Click();  // sized, then released
        } else if (c.draggedKind != kHitSoldier) {
            editor->DeleteSelection();  // out of the next one's way
            EXPECT_EQ(c.count(world), before);
        }
    }
}

TEST_F(LevelEditorTest, ADraggedObjectTurnsRisesFollowsAndGoesBackOnEscape) {
    const Vector3 ground = LookAtGround(-150.0f, 40.0f);
    PlaceKind("Generic");
    auto* object = static_cast<GenericObject*>(editor->GetDragged());
    ASSERT_NE(object, nullptr);
    const Vector3 start = *object->GetPosition();

    // The values are the change for one step. Shift makes both movements four times as large: 0.1
    // becomes 0.4 for the height and 0.02 becomes 0.08 for the yaw.
    const struct {
        const char* what;
        std::vector<int> keys;
        float dz, dyaw;
    } cases[] = {
        {"Up", {kKeyUp}, 0.1f, 0.0f},
        {"Shift Up", {kKeyLeftShift, kKeyUp}, 0.4f, 0.0f},
        {"Right", {kKeyRight}, 0.0f, 0.02f},
        {"Shift Right", {kKeyLeftShift, kKeyRight}, 0.0f, 0.08f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case measures from where the last one ended. The two raises add up to 0.5, and that
        // height holds through the turns, because every step in the loop has an arrow held and so
        // does not pull the object back to the cursor.
        const Vector3 before = *object->GetPosition();
        const float yawBefore = object->GetYaw();
        for (int key : c.keys) SetKey(key, true);
        Step();
        for (int key : c.keys) SetKey(key, false);
        EXPECT_NEAR(object->GetPosition()->z - before.z, c.dz, 1e-4f);
        EXPECT_NEAR(object->GetYaw() - yawBefore, c.dyaw, 1e-4f);
    }
    // With no arrow held it follows the cursor to the ground again.
    Step();
    EXPECT_LT(std::fabs(object->GetPosition()->z - ground.z), 0.6f);
    // Moving the view moves the ground point under the cursor, and the held object goes along.
    // This also gives Escape a real distance to undo.
    const Vector3 elsewhere = LookAtGround(-140.0f, 50.0f);
    EXPECT_LT(Horizontal(*object->GetPosition(), elsewhere), 1.0f);
    Tap(kKeyEscape);
    EXPECT_EQ(editor->GetDragged(), nullptr);
    EXPECT_LT(Horizontal(*object->GetPosition(), start), 1e-3f) << "back where it was grabbed";
}

TEST_F(LevelEditorTest, AreasGoThroughTheirStatesAndAreDeleted) {
    World& world = editor->GetWorld();
    const struct {
        const char* kind;
    } cases[] = {{"Water"}, {"Grass"}, {"Goal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Vector3 ground = LookAtGround(-150.0f, 40.0f);
        PlaceKind(c.kind);
        // This is a copy, so its kind and record stay at hand after the editor lets the area go.
        // The later checks use it to recognise the same area and to ask whether the world still
        // lists it.
        const EditorArea placed = editor->GetArea();
        ASSERT_TRUE(placed.IsSet());
        Step();
        // State 1: it follows the cursor, a unit above the ground.
        const Vector3 at = EditorAreaPosition(placed);
        EXPECT_LT(Horizontal(at, ground), 0.6f);
        EXPECT_NEAR(at.z, editor->GetRayPoint().z + 1.0f, 0.05f);
        Click();
        EXPECT_EQ(editor->GetAreaState(), 2);
        // State 2: sized toward the cursor.
        const Vector3 corner = LookAtGround(-142.0f, 46.0f);
        // A goal is a circle, so sizing sets its radius to the distance from its middle to the
        // cursor: 8 along x and 6 along y give 10. Water and grass have corners, and the first one
        // follows the cursor instead.
        if (placed.kind == kAreaGoal) {
            EXPECT_NEAR(static_cast<SideObjective*>(placed.record)->radius, Horizontal(corner, at), 0.3f);
        } else {
            EXPECT_LT(Horizontal(EditorAreaCorners(placed)[0], corner), 0.6f);
        }
        Click();
        EXPECT_FALSE(editor->GetArea().IsSet()) << "the click from state 2 lets it go";
        // Picked again from above: state 3, then deleted with D.
        LookAtGround(-150.0f, 40.0f);
        // The view is almost straight down, 40 up and only 2 aside, so the ray meets the area
        // close to its middle. Picking an existing area gives state 3, not the 1 of a newly placed
        // one.
        editor->GetFreeCamera().SnapPosition(Vector3{at.x - 2.0f, at.y, at.z + 40.0f});
        editor->GetFreeCamera().SnapTarget(Vector3{at.x, at.y, at.z});
        Step();
        Click();
        ASSERT_TRUE(editor->GetArea().IsSet());
        EXPECT_EQ(editor->GetArea().record, placed.record);
        EXPECT_EQ(editor->GetAreaState(), 3);
        Tap(kKeyD);
        EXPECT_FALSE(EditorAreaListed(world, placed));
        EXPECT_FALSE(editor->GetArea().IsSet());
    }
}

TEST_F(LevelEditorTest, KeysToggleModesAndPlayRespectsScripts) {
    World& world = editor->GetWorld();
    Tap(kKeyM);
    EXPECT_FALSE(editor->IsMenuShown());
    Tap(kKeyM);
    EXPECT_TRUE(editor->IsMenuShown());
    Tap(kKeyTab);
    // Tab walks through three pages and wraps: 0 to 1 here, then two more presses go through 2
    // back to 0. The menu's group number is not the page number, as page 1 shows group 2.
    EXPECT_EQ(editor->GetTab(), 1);
    EXPECT_EQ(editor->GetMenu()->GetShownGroup(), 2);
    Tap(kKeyTab);
    Tap(kKeyTab);
    EXPECT_EQ(editor->GetTab(), 0);

    // File type Scripts: 1 sets play, the units stay frozen.
    ASSERT_TRUE(world.soldiers.size() > 1);
    Tap(kKeyTab);
    Tap(kKeyTab);  // the files page
    // Value 1 is Scripts and 0, used further down, is Levels. The value is put into the list
    // first, and the editor's file type is read after the click on it.
    editor->GetMenu()->GetWidget(CLevelEditor::kIdFileType)->SetValue(1);
    ClickWidgetOf(*editor, *editor->GetMenu(), CLevelEditor::kIdFileType);  // opens the list
    EXPECT_EQ(editor->GetFileType(), 1);
    ClickWidgetOf(*editor, *editor->GetMenu(), CLevelEditor::kIdFileType);  // closes it
    // From the files page, number 2, this Tab wraps round to page 0 before the play keys are
    // tried.
    Tap(kKeyTab);
    Tap(kKey1);
    EXPECT_TRUE(editor->IsPlay());
    EXPECT_FALSE(world.unitsActive);
    Tap(kKey1);
    EXPECT_FALSE(editor->IsPlay());
    // Levels: play runs the units.
    Tap(kKeyTab);
    Tap(kKeyTab);
    editor->GetMenu()->GetWidget(CLevelEditor::kIdFileType)->SetValue(0);
    ClickWidgetOf(*editor, *editor->GetMenu(), CLevelEditor::kIdFileType);
    EXPECT_EQ(editor->GetFileType(), 0);
    ClickWidgetOf(*editor, *editor->GetMenu(), CLevelEditor::kIdFileType);
    Tap(kKeyTab);
    Tap(kKey2);
    EXPECT_TRUE(editor->IsPlayerControl());
    Tap(kKey1);
    EXPECT_TRUE(editor->IsPlay());
    EXPECT_TRUE(world.unitsActive);
    // A is not for play mode.
    const size_t soldiers = world.soldiers.size();
    // Key A would place a soldier or another kind while editing; here the count must not move
    // while play is on.
    Tap(kKeyA);
    EXPECT_EQ(world.soldiers.size(), soldiers);
    Tap(kKey2);
    EXPECT_FALSE(editor->IsPlayerControl());
}

TEST_F(LevelEditorTest, FieldValuesAreCheckedAgainstSidesAndTables) {
    // For each setter the accepted values come before the refused ones. The getters after the loop
    // therefore show that a refusal keeps the last good value: 15, 255 and 0.25. The text "nan"
    // and "inf" must be refused although number parsers commonly accept them.
    const struct {
        bool (CLevelEditor::*set)(const std::string&);
        const char* text;
        bool accepted;
    } cases[] = {
        {&CLevelEditor::SetSide, "3", true},           {&CLevelEditor::SetSide, "15", true},
        {&CLevelEditor::SetSide, "16", false},         {&CLevelEditor::SetSide, "-1", false},
        {&CLevelEditor::SetSide, "two", false},        {&CLevelEditor::SetGoalMinimum, "255", true},
        {&CLevelEditor::SetGoalMinimum, "256", false}, {&CLevelEditor::SetGoalMinimum, "2x", false},
        {&CLevelEditor::SetAreaDensity, "0.25", true}, {&CLevelEditor::SetAreaDensity, "-0.5", false},
        {&CLevelEditor::SetAreaDensity, "nan", false}, {&CLevelEditor::SetAreaDensity, "inf", false},
    };
    for (const auto& c : cases) EXPECT_EQ((editor.get()->*c.set)(c.text), c.accepted) << c.text;
    EXPECT_EQ(editor->GetSide(), 15);
    EXPECT_EQ(editor->GetGoalMinimum(), 255);
    EXPECT_FLOAT_EQ(editor->GetAreaDensity(), 0.25f);

    EXPECT_TRUE(editor->SetWeaponKind(0));
    // Count() is the first index past the end of the table, so this and -1 test both edges of the
    // valid range.
    EXPECT_FALSE(editor->SetWeaponKind(WeaponTypeTable::Count()));
    EXPECT_FALSE(editor->SetWeaponKind(-1));
    EXPECT_EQ(editor->GetWeaponKind(), 0);

    // A goal for a side without soldiers is refused, not placed.
    LookAtGround(-150.0f, 40.0f);
    ASSERT_TRUE(editor->SetSide("5"));
    ASSERT_TRUE(editor->SetObjectKindByName("Goal"));
    editor->PlaceObject();
    EXPECT_FALSE(editor->GetArea().IsSet());
    EXPECT_NE(editor->GetStatus().find("no soldiers"), std::string::npos);

    // Names match with their exact case, and an unknown one gives type 0. The row "sword" follows
    // Grenade Launcher, type 4, so its 0 shows that the type is reset rather than kept.
    const struct {
        const char* name;
        int type;
    } soldiers[] = {{"Machine Gun", 0}, {"Rocket Launcher", 1}, {"Flame Thrower", 2},
                    {"Sword", 3},       {"Grenade Launcher", 4}, {"sword", 0}, {"", 0}};
    ASSERT_TRUE(editor->SetObjectKindByName("Soldier"));
    for (const auto& s : soldiers) {
        editor->SetTypeByName(s.name);
        EXPECT_EQ(editor->GetSoldierType(), s.type) << s.name;
    }
    EXPECT_FALSE(editor->SetObjectKindByName("Boat"));
    EXPECT_EQ(editor->GetObjectKind(), CLevelEditor::kPlaceSoldier);
}

TEST_F(LevelEditorTest, ModelListsKeepSpacesAndRefuseClimbingNames) {
    std::ofstream("data/level editor/models.txt", std::ios::trunc)
        << "TerrainModels\ncnt: 3\nname\ngreen vale\t(ignored)\n..\\..\\etc\nfrontier,x\n"
           "SoldierModels\ncnt: 1\nname\nSword\n";
    editor->LoadModelLists();
    EXPECT_EQ(editor->GetModelList(CLevelEditor::kPlaceTerrain), (std::vector<std::string>{"green vale", "frontier"}));
    EXPECT_TRUE(editor->GetModelList(CLevelEditor::kPlaceGeneric).empty());
    EXPECT_EQ(editor->GetModelList(CLevelEditor::kPlaceSoldier), std::vector<std::string>{"Sword"});
}

// Place, drag, raise and delete, then save through the path entry: the
// saved level loads with the change.
TEST_F(LevelEditorTest, EditedLevelSavedThroughThePathEntryLoadsWithTheChange) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows file dialog waits for a user; the path entry page is the other systems'";
#endif
    World& world = editor->GetWorld();
    LookAtGround(-150.0f, 40.0f);
    PlaceKind("Generic");
    auto* crate = static_cast<GenericObject*>(editor->GetDragged());
    LookAtGround(-146.0f, 44.0f);
    // Follow cursor off, so the raised crate stays up when let go.
    editor->HandleMenuEvent(CLevelEditor::kIdFollowCursor);
    EXPECT_FALSE(editor->IsFollowCursor());
    const float ground = crate->GetPosition()->z;
    // Five steps of 0.1 with the key held raise the crate by 0.5. Click then runs two steps
    // without an arrow, which would bring it down to the ground if it still followed the cursor.
    for (int i = 0; i < 5; ++i) {
        SetKey(kKeyUp, true);
        Step();
    }
    SetKey(kKeyUp, false);
    Click();
    EXPECT_EQ(editor->GetDragged(), nullptr);
    const Vector3 placedAt = *crate->GetPosition();
    EXPECT_NEAR(placedAt.z - ground, 0.5f, 1e-3f);
    editor->HandleMenuEvent(CLevelEditor::kIdFollowCursor);
    // The level's first placed object goes: picked on its middle, deleted with D.
    GenericObject* first = world.genericObjects.front();
    ASSERT_FALSE(first->scattered);
    // Position and model are copied while the object exists; after the delete the pointer must not
    // be read.
    const Vector3 firstAt = *first->GetPosition();
    const std::string firstModel = first->modelPath;
    // Half a metre above its origin, on the ground under its middle: the
    // middle of what shows of every object the levels place (crates and
    // barrels reach down into the ground, so their spheres sit lower).
    const Vector3 centre{firstAt.x, firstAt.y, firstAt.z + 0.5f};
    editor->GetFreeCamera().SnapPosition(Vector3{centre.x - 6.0f, centre.y, centre.z + 8.0f});
    editor->GetFreeCamera().SnapTarget(centre);
    Step();
    EXPECT_EQ(editor->GetHovered(), first) << "kind " << editor->GetHoveredKind() << " " << first->modelPath;
    Click();
    ASSERT_EQ(editor->GetDragged(), first);
    Tap(kKeyD);
    // Objects are compared by model and place, not by pointer, because a level read from a file is
    // checked against one edited in memory. The lambda walks the world's current list on each
    // call, so it serves before and after the load.
    auto placedLike = [&](const std::string& model, const Vector3& at) {
        for (GenericObject* object : world.genericObjects)
            if (object->modelPath == model && Horizontal(*object->GetPosition(), at) < 0.01f &&
                std::fabs(object->GetPosition()->z - at.z) < 0.01f)
                return true;
        return false;
    };
    EXPECT_FALSE(placedLike(firstModel, firstAt));

    // Mode 1 is the save entry and -1 means that no entry is open. The path is typed with forward
    // slashes, and the status shows it with the backslashes used for paths elsewhere.
    editor->FileDialog(1);
    ASSERT_EQ(editor->GetPathEntryMode(), 1);
    editor->GetMenu()->GetWidget(CLevelEditor::kIdPathEntry)->SetText("data/levels/edited.txt");
    ClickWidgetOf(*editor, *editor->GetMenu(), CLevelEditor::kIdPathOk);
    EXPECT_EQ(editor->GetPathEntryMode(), -1);
    EXPECT_EQ(editor->GetStatus(), "Saved data\\levels\\edited.txt");

    ASSERT_TRUE(editor->LoadLevelFile("data\\levels\\edited.txt"));
    EXPECT_EQ(editor->GetLevelName(), "data\\levels\\edited.txt");
    EXPECT_TRUE(placedLike("data\\models\\objects\\crate.mbm", placedAt))
        << "the raised crate at " << placedAt.x << "," << placedAt.y << "," << placedAt.z;
    EXPECT_FALSE(placedLike(firstModel, firstAt)) << "the deleted object stays deleted";

    // Paths that leave data\ are refused; a cancelled entry does nothing.
    editor->FileDialog(1);
    editor->GetMenu()->GetWidget(CLevelEditor::kIdPathEntry)->SetText("../escape.txt");
    // This calls what finishes the entry directly, with true for accept and false for cancel. The
    // refused path would land beside the scratch folder, so the check below looks there.
    editor->FinishPathEntry(true);
    EXPECT_NE(editor->GetStatus().find("not a file under data"), std::string::npos);
    EXPECT_FALSE(fs::exists("../escape.txt"));
    editor->FileDialog(0);
    editor->FinishPathEntry(false);
    EXPECT_EQ(editor->GetLevelName(), "data\\levels\\edited.txt");
    // A failed load must leave the current level's name in place, just as the cancelled entry
    // does.
    EXPECT_FALSE(editor->LoadLevelFile("data\\levels\\missing.txt"));
    EXPECT_EQ(editor->GetLevelName(), "data\\levels\\edited.txt");
}

TEST_F(LevelEditorTest, F1WritesTheCameraAsScriptLinesAndOpensThem) {
    editor->GetFreeCamera().SnapPosition(Vector3{1.0f, 2.0f, 3.0f});
    editor->GetFreeCamera().SnapTarget(Vector3{11.0f, 2.0f, 3.0f});
    Tap(kKeyF1);
    std::ifstream in("data/level editor/spew_cam.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The expected text is 152 characters long: 51 for each of the first two parts and 50 for the
    // last line. Both sides are cut to 150, so all but the closing bracket and line end of the
    // third camera line is compared.
    EXPECT_EQ(text.substr(0, 150),
              std::string("LG_Camera(\"SetPosition\",1.00, 2.00, 3.00, \"false\")\n"
                          "LG_Camera(\"SetTarget\",11.00, 2.00, 3.00, \"false\")\n\n"
                          "LG_Camera(\"SetPosition\",1.00, 2.00, 3.00, \"true\")\n")
                  .substr(0, 150));
    EXPECT_NE(text.find("\nRay Pt: ,"), std::string::npos);
    // One key press must open the file exactly once. The path is then searched for the file name
    // only, so the folder part may be written in any form.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("spew_cam.txt"), std::string::npos);
}

}  // namespace
