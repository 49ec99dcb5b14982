// The game screen as a player sees it: the HUD over the level while the
// player picks up rounds and the pieces of a soldier torn apart at his feet
// (the feed's notices, the parts panel filling and then building), and the
// page a level that cannot be loaded shows instead of play.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/debug/debug_pane.h"
#include "core/screens/screen_stack.h"
#include "gfx/models/model.h"
#include "physics/collision_pools.h"
#include "support/scratch_dir.h"
#include "support/tree_data.h"
#include "ui/menu/menu.h"
#include "ui/screens/game.h"
#include "visual/screen_frame.h"
#include "visual/visual_env.h"
#include "world/animation_registry.h"
#include "world/collision/body_part_hits.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world_records.h"

namespace fs = std::filesystem;

namespace {

bool Light(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The reason's colour on the failure page.
bool Salmon(const Rgb& p) { return p.r > 200 && p.g > 140 && p.g < 210 && p.b < 180 && p.r > p.b + 50; }

class GameScreenVisualTest : public VisualTest {
protected:
    static constexpr int kWidth = kScreenWidth, kHeight = kScreenHeight;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VisualTest::SetUp());
        // The game writes its caches under gen\ beside data\, which is read
        // in place.
        m_cwd = std::make_unique<ScopedWorkingDir>(m_scratch.Path());
        ASSERT_TRUE(m_cwd->Active());
        // As at the game's start-up: without a console every debug drawing
        // is on (the soldiers' bounding spheres over the picture).
        CreateDebugPane(m_scratch.File("dpane.history"));
        ASSERT_TRUE(UseAllTreeData({"levels"}));
        CreateCollisionPools();
        ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
        ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
        ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
        ASSERT_TRUE(AnimationRegistry::LoadList());
    }
    void TearDown() override {
        game.reset();
        ShutdownScreens();
        ResetScreenStackState();
        ReleaseWorldStartupData();
        DestroyDebugPane();
        m_cwd.reset();
        VisualTest::TearDown();
    }

    void Start(const std::string& level) {
        LevelDescriptor descriptor;
        descriptor.levelPath = level;
        descriptor.gameType = kGameTypeSlayer;
        descriptor.missionValue = 9000.0f;
        game = std::make_unique<CGame>(&descriptor);
    }
    template <class Done>
    void RunUntil(Done done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) game->Update(0.05f);
    }
    Frame Draw(const std::string& name) { return DrawScreenFrame(*game, kWidth, kHeight, name); }
    // Light pixels of the feed's lines, left of the screen's middle.
    int FeedText(const Frame& f) {
        const Widget* feed = game->GetUi().GetRegularMenu()->GetWidget(3);
        if (!feed) return 0;
        return Count(f, Rect{int(feed->GetX()), int(feed->GetY()) + 20, kWidth / 2, 60}, Light);
    }

    ScratchDir m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_cwd;
    std::unique_ptr<CGame> game;
};

TEST_F(GameScreenVisualTest, PickupFeedAndPartsPanel) {
    ASSERT_TRUE(HasTreeData({"models/characters/soldier.mbm", "models/weapons/mg.mbm"}));
    Start(CGame::kDefaultLevel);
    World& world = game->GetWorld();
    RunUntil([&] { return world.GetLocalPlayer() != nullptr; }, 100);
    Soldier* player = world.GetLocalPlayer();
    ASSERT_NE(nullptr, player);
    Weapon* carried = player->GetCurrentWeapon();
    ASSERT_NE(nullptr, carried);
    carried->reserve = 0;
    Weapon* lying = world.CreateWeapon(carried->GetKind(), 1);
    ASSERT_NE(nullptr, lying);
    world.AddDroppedWeapon(lying);
    {
        ScopedLock hold(world.lock);
        lying->SetPosition(&player->motion.position);
    }
    Soldier* donor = world.AddSoldier(player->type == 2 ? 1 : 2, player->side, &player->motion.position, 0.0f);
    ASSERT_NE(nullptr, donor);
    Attack blast;
    blast.position = donor->motion.position;
    blast.amount = 1.0e6f;
    donor->TakeDamage(blast);
    // A few pieces first: the panel shows them among the missing ones.
    for (const char* piece : {"LUpperArm", "RLowerLeg", "LLowerLeg"})
        DetachBodyPart(piece, Vector3{0.0f, 0.0f, 0.0f}, donor);
    auto spares = [&] {
        int held = 0;
        for (LooseBodyPart* part : player->spareParts) held += part ? 1 : 0;
        return held;
    };
    RunUntil([&] { return spares() == 4 && game->GetUi().IsPartsPanelShown(); }, 200);
    ASSERT_TRUE(game->GetUi().IsPartsPanelShown());
    // The pieces held slide in from the right for half a second: let them
    // arrive.
    for (int i = 0; i < 11; ++i) game->Update(0.05f);
    Frame f = Draw("collecting");
    ASSERT_TRUE(f.Valid());
    EXPECT_GT(FeedText(f), 40) << "the feed's notices";
    const Widget* parts = game->GetUi().GetRegularMenu()->FindWidgetByText("Parts");
    ASSERT_NE(nullptr, parts);
    EXPECT_GT(Count(f, Rect{int(parts->GetX()) - 60, int(parts->GetY()) - 70, 200, 60}, Light), 10) << "the caption";

    DetachAllBodyParts(donor);
    RunUntil([&] { return game->GetUi().IsPartsPanelComplete(); }, 200);
    ASSERT_TRUE(game->GetUi().IsPartsPanelComplete());
    game->Update(0.05f);
    f = Draw("building");
    ASSERT_TRUE(f.Valid());
    EXPECT_GT(Count(f, Rect{int(parts->GetX()) - 60, int(parts->GetY()) - 70, 200, 60}, Light), 10) << "Building";
}

TEST_F(GameScreenVisualTest, ALevelThatCannotBeLoaded) {
    {
        std::ofstream out("data/levels/notes.txt", std::ios::binary);
        out << "a shopping list\nnot a level\n";
    }
    Start("data\\levels\\notes.txt");
    ASSERT_NE(nullptr, game->GetLevelFailedPage());
    for (int i = 0; i < 10; ++i) game->Update(0.05f);
    const Frame f = Draw("level_failed");
    ASSERT_TRUE(f.Valid());
    EXPECT_GT(Count(f, Rect{0, kHeight * 44 / 100, kWidth, kHeight / 8}, Salmon), 30) << "the reason";
    EXPECT_GT(Count(f, Rect{kWidth / 4, kHeight * 30 / 100, kWidth / 2, kHeight / 8}, Light), 60) << "the level's name";
    EXPECT_GT(Count(f, Rect{kWidth * 36 / 100, kHeight * 66 / 100, 280, 36}, Light), 30) << "the button back";
}

}  // namespace
