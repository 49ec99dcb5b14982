/*
 * Drives screens and their menus frame by frame, on top of the options fixture. Each test starts
 * and ends with an empty screen stack. LevelScreensTest adds a scratch copy of the data tree as
 * working directory, plus the pools that worlds need, and takes them down in an order that lets
 * screens go first.
 */
#include "screens_test_support.h"

#include "core/screens/screen_stack.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_debug_draw.h"
#include "physics/collision_pools.h"
#include "support/tree_data.h"
#include "ui/menu/menu.h"
#include "world/animation_registry.h"
#include "world/unit_type_tables.h"

void ScreensTest::SetUp() {
    OptionsTest::SetUp();
    ShutdownScreens();
    ResetScreenStackState();
}

// Screens are closed while the menu images and settings of the base fixture are still there.
void ScreensTest::TearDown() {
    ShutdownScreens();
    ResetScreenStackState();
    OptionsTest::TearDown();
}

void ScreensTest::StepScreen(CScreen& screen, float dt, bool draw) {
    Frame();
    screen.Update(dt);
    if (draw) screen.Render();
}

// Stops after 2 s at the latest. A closed menu may still report closing, hence the extra test; the
// last frame draws the settled state.
void ScreensTest::SettleMenu(CScreen& screen, Menu& menu) {
    for (int i = 0; i < 40 && (menu.IsOpening() || (menu.IsClosing() && !menu.IsClosed())); ++i)
        StepScreen(screen, 0.05f, true);
    StepScreen(screen, 0.016f, true);
}

void ScreensTest::ClickWidgetOf(CScreen& screen, Menu& menu, int id) {
    Widget* w = menu.GetWidget(id);
    ASSERT_NE(nullptr, w) << "widget " << id;
    MoveMouse(static_cast<int>(w->GetX() + w->GetWidth() / 2), static_cast<int>(w->GetY() + w->GetHeight() / 2));
    // One frame with the mouse in place before the button goes down.
    StepScreen(screen);
    SetLeft(true);
    StepScreen(screen);
    SetLeft(false);
    StepScreen(screen);
}

void ScreensTest::TapScreenKey(CScreen& screen, int dik) {
    SetKey(dik, true);
    StepScreen(screen);
    SetKey(dik, false);
    StepScreen(screen);
}

// Names run A, B, C and so on, so they differ from each other.
void ScreensTest::AddProfiles(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(AddProfile(std::string(1, static_cast<char>('A' + i))));
}

void LevelScreensTest::SetUp() {
    // Ends this set-up too if the base's failed.
    ASSERT_NO_FATAL_FAILURE(ScreensTest::SetUp());
    m_cwd = std::make_unique<ScopedWorkingDir>(m_scratch.Path());
    ASSERT_TRUE(m_cwd->Active());
    ASSERT_TRUE(UseAllTreeData({"levels"}));
    CreateModelNodePool();
    CreateCollisionPools();
}

// Paths are relative to the scratch folder entered in SetUp. Loading stops at the first failure;
// TearDown clears whatever was loaded.
bool LevelScreensTest::LoadUnitTables() {
    return SoldierTypeTable::Load("data\\stats\\soldiers.txt") && WeaponTypeTable::Load("data\\stats\\weapons.txt") &&
           GrenadeTypeTable::Load("data\\stats\\grenades.txt") && VehicleTypeTable::Load("data\\stats\\vehicles.txt") &&
           ProjectileTypeTable::Load("data\\stats\\projectiles.txt") && AnimationRegistry::LoadList();
}

void LevelScreensTest::TearDown() {
    // The screens (and the worlds they hold) go before the pools.
    ShutdownScreens();
    SoldierTypeTable::Clear();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    ProjectileTypeTable::Clear();
    AnimationRegistry::ClearList();
    // The debug drawing's sphere model goes with the cache, as at the
    // program's shutdown: a later test's drawing must not find it stale.
    ReleaseCollisionDrawResources();
    ClearModelCache();
    DestroyCollisionPools();
    // Leaves the scratch folder before the fixture's members, and the folder with them, are
    // destroyed.
    m_cwd.reset();
    ScreensTest::TearDown();
}
