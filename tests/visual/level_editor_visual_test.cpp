// The level editor over land01 as a 1024 x 768 display shows it: a bunker
// placed under the cursor inside the red selection sphere, dragged to
// another spot and raised, a crate placed and deleted, the level saved;
// then the game screen plays the saved level with the bunker where the
// editor left it.
#include <cmath>
#include <memory>
#include <string>

#include "core/debug/debug_pane.h"
#include "core/input/mouse.h"
#include "core/screens/screen_stack.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "physics/collision_pools.h"
#include "support/scratch_dir.h"
#include "support/tree_data.h"
#include "ui/menu/menu_state.h"
#include "ui/screens/game.h"
#include "ui/screens/level_editor.h"
#include "visual/screen_frame.h"
#include "visual/visual_env.h"
#include "world/generic_object.h"
#include "world/unit_type_tables.h"

namespace {

// The scene is drawn dim here: the red sphere over dark ground is still
// clearly red, the ground clearly not black.
bool IsSelectionRed(const Rgb& p) { return p.r >= 12 && p.r > 2 * p.g && p.r > 2 * p.b; }
bool NotBlack(const Rgb& p) { return Luma(p) > 6; }

class LevelEditorVisualTest : public VisualTest {
protected:
    // The window's own size: the 3D pass draws into its full viewport.
    static constexpr int kWidth = kScreenWidth, kHeight = kScreenHeight;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VisualTest::SetUp());
        // The editor saves levels and its camera lines under data\: those
        // folders are copied into a scratch folder, the rest read in place.
        m_cwd = std::make_unique<ScopedWorkingDir>(m_scratch.Path());
        ASSERT_TRUE(m_cwd->Active());
        ASSERT_TRUE(UseAllTreeData({"levels", "level editor"}));
        ASSERT_TRUE(HasTreeData({"level editor/select_sphere.mbm", "models/objects/bunker.mbm"}));
        // The console's default states, as in the game (no debug drawing).
        CreateDebugPane(m_scratch.File("dpane.history"));
        CreateCollisionPools();
        // The unit tables the program loads at start-up.
        ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
        ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    }
    void TearDown() override {
        ShutdownScreens();
        ResetScreenStackState();
        ReleaseWorldStartupData();
        DestroyDebugPane();
        m_cwd.reset();
        VisualTest::TearDown();
    }

    void Draw(CScreen& screen, const std::string& name) {
        m_frame = DrawScreenFrame(screen, kWidth, kHeight, name);
        ASSERT_TRUE(m_frame.Valid());
    }
    static void Run(CScreen& screen, int frames) {
        for (int i = 0; i < frames; ++i) screen.Update(0.05f);
    }
    // The free camera looks at a ground point from the south-west.
    static Vector3 Look(CLevelEditor& editor, float x, float y) {
        float z = 0.0f;
        editor.GetWorld().terrain.GetHeightAt(x, y, &z, nullptr, nullptr);
        editor.GetFreeCamera().SnapPosition(Vector3{x - 22.0f, y - 10.0f, z + 14.0f});
        editor.GetFreeCamera().SnapTarget(Vector3{x, y, z});
        return Vector3{x, y, z};
    }

    ScratchDir m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_cwd;
    Frame m_frame;
};

TEST_F(LevelEditorVisualTest, PlaceDragRaiseDeleteSaveAndPlay) {
    Vector3 placedAt;
    {
        CLevelEditor editor;
        editor.SetTextFileOpener([](const std::string&) { return true; });
        // The editor's world starts its day at midnight: edited at noon.
        editor.GetWorld().phase = 0.5f;
        InputSetCursorPosition(kWidth / 2, kHeight / 2, true, true);
        Look(editor, -150.0f, 40.0f);
        Run(editor, 3);
        ASSERT_TRUE(editor.SetObjectKindByName("Generic"));
        editor.SetTypeByName("bunker");
        editor.PlaceObject();
        auto* bunker = static_cast<GenericObject*>(editor.GetDragged());
        ASSERT_NE(bunker, nullptr);
        Run(editor, 2);
        Draw(editor, "placed");
        EXPECT_GT(Count(m_frame, Rect{0, 60, kWidth, kHeight - 60}, IsSelectionRed), 800) << "the selection sphere";
        EXPECT_GT(Count(m_frame, Rect{0, 0, kWidth, kHeight}, NotBlack), kWidth * kHeight / 4) << "the battlefield";

        // Dragged toward the upper right of the view: it follows the cursor.
        InputSetCursorPosition(kWidth / 2 + 80, kHeight / 2 - 40, true, true);
        Run(editor, 2);
        const Vector3 dragged = *bunker->GetPosition();
        EXPECT_GT(std::hypot(dragged.x - -150.0f, dragged.y - 40.0f), 3.0f) << "moved with the cursor";
        Draw(editor, "dragged");
        // Raised two units (what eight frames of the Up arrow do).
        Vector3 raised = dragged;
        raised.z += 2.0f;
        editor.HandleMenuEvent(CLevelEditor::kIdFollowCursor);  // off: it stays
        bunker->SetPosition(&raised);
        Run(editor, 1);
        Draw(editor, "raised");
        placedAt = *bunker->GetPosition();

        // A crate placed (which lets the bunker go where it stands) and
        // deleted again.
        InputSetCursorPosition(kWidth / 2 - 100, kHeight / 2 + 40, true, true);
        Run(editor, 2);
        EXPECT_FLOAT_EQ(bunker->GetPosition()->x, placedAt.x);
        EXPECT_FLOAT_EQ(bunker->GetPosition()->z, placedAt.z);
        editor.HandleMenuEvent(CLevelEditor::kIdFollowCursor);
        editor.SetTypeByName("crate");
        const size_t objects = editor.GetWorld().genericObjects.size();
        editor.PlaceObject();
        EXPECT_EQ(editor.GetWorld().genericObjects.size(), objects + 1);
        editor.DeleteSelection();
        EXPECT_EQ(editor.GetWorld().genericObjects.size(), objects);
        Run(editor, 1);
        Draw(editor, "deleted");
        EXPECT_LT(Count(m_frame, Rect{0, 60, kWidth, kHeight - 60}, IsSelectionRed), 100) << "nothing selected";
        ASSERT_TRUE(editor.SaveLevel("data\\levels\\edited.txt")) << editor.GetStatus();
    }

    LevelDescriptor descriptor;
    descriptor.levelPath = "data\\levels\\edited.txt";
    CGame game(&descriptor);
    bool found = false;
    for (GenericObject* object : game.GetWorld().genericObjects)
        found = found || (object->modelPath == "data\\models\\objects\\bunker.mbm" &&
                          std::hypot(object->GetPosition()->x - placedAt.x, object->GetPosition()->y - placedAt.y) < 0.01f &&
                          std::fabs(object->GetPosition()->z - placedAt.z) < 0.01f);
    EXPECT_TRUE(found) << "the saved bunker in the game's world";
    // Saved for a look at noon; how bright the game's own scene is here is
    // the game screen's matter.
    game.GetWorld().phase = 0.5f;
    Run(game, 2);
    Draw(game, "game");
}

}  // namespace
