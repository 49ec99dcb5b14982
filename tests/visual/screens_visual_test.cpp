// The intro, the title menu and the campaign pages as a 1024 x 768 display
// shows them, each drawn by its own screen into a picture that is saved:
// the piano scene, the logo with its name, the title over its sky with its
// soldier and trees, the profile boxes, a new profile's name and the
// mission tiles. The title runs as the game's loop runs it, every frame
// drawn, and is looked at once its world has caught up with the view.
#include <algorithm>
#include <memory>
#include <string>

#include "core/debug/debug_pane.h"
#include "core/debug/debug_states.h"
#include "core/profiles/profiles.h"
#include "core/screens/screen_stack.h"
#include "core/settings/settings.h"
#include "core/settings/user_folder.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "scene/trees/tree.h"
#include "support/scratch_dir.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_state.h"
#include "ui/screens/campaign.h"
#include "ui/screens/campaign_ids.h"
#include "ui/screens/title.h"
#include "ui/screens/title_intro.h"
#include "visual/screen_frame.h"
#include "visual/visual_env.h"
#include "visual/visual_level.h"
#include "world/world.h"

namespace {

bool IsLight(const Rgb& p) { return p.r > 170 && p.g > 170 && p.b > 170; }
bool IsDarkRed(const Rgb& p) { return p.r > 90 && p.r > p.g + 50 && p.r > p.b + 50; }
bool IsRed(const Rgb& p) { return p.r > p.g + 40 && p.r > p.b + 30; }
bool IsBlue(const Rgb& p) { return p.b > p.r + 30 && p.b > p.g + 20; }
bool NotBlack(const Rgb& p) { return Luma(p) > 30; }
bool IsGreen(const Rgb& p) { return p.g > p.r + 20 && p.g > p.b + 20; }
bool IsBrightGreen(const Rgb& p) { return IsGreen(p) && Luma(p) > 60; }
// A tree's crown at noon: darker than the grass.
bool IsCrown(const Rgb& p) { return IsGreen(p) && Luma(p) < 90; }
// Grass or sand, lit.
bool IsGround(const Rgb& p) { return IsGreen(p) || (p.r > p.b + 40 && p.g > p.b + 20 && Luma(p) > 60); }

Rect RectOf(const Widget& w) { return Rect{int(w.GetX()), int(w.GetY()), int(w.GetWidth()), int(w.GetHeight())}; }

class ScreensVisualTest : public VisualTest {
protected:
    static constexpr int kWidth = 1024, kHeight = 768;

    void SetUp() override {
        VisualTest::SetUp();
        SetUserFolderOverride(m_documents.Path());
        SetDefaultSettings();
        // The console's default states, as in the game (no debug drawing
        // over the title's level).
        CreateDebugPane(m_documents.File("dpane.history"));
        g_Profiles.clear();
        m_savedWidth = GfxGetSetup()->width;
        m_savedHeight = GfxGetSetup()->height;
        GfxGetSetup()->width = kWidth;
        GfxGetSetup()->height = kHeight;
        // The title level needs what the program makes at start-up.
        LoadWorldStartupData();
    }
    void TearDown() override {
        ShutdownScreens();
        ResetScreenStackState();
        GfxGetSetup()->width = m_savedWidth;
        GfxGetSetup()->height = m_savedHeight;
        g_Profiles.clear();
        ReleaseWorldStartupData();
        DestroyDebugPane();
        SetUserFolderOverride("");
        VisualTest::TearDown();
    }

    // Draws the screen into a 1024 x 768 picture and saves it.
    void Draw(CScreen& screen, const std::string& name) {
        m_frame = DrawScreenFrame(screen, kWidth, kHeight, name);
        ASSERT_TRUE(m_frame.Valid());
    }

    // The screens without a world draw nothing that their updates read.
    static void Run(CScreen& screen, float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds; t += step) screen.Update(step);
    }

    // The title as a player sees it at this moment: its world has caught
    // up with the view.
    void DrawTitle(CTitle& title, const std::string& name) {
        m_frame = DrawSettledScreenFrame(title, title.GetWorld(), kWidth, kHeight, name);
        ASSERT_TRUE(m_frame.Valid());
    }

    // Where a point of the title's level lands in its frame.
    static Vector3 OnScreen(const CTitle& title, const Vector3& p) {
        const SmoothCamera* camera = title.GetCameras().GetCamera(0);
        Vector3 at{-1.0f, -1.0f, 0.0f};
        if (!ProjectToScreen(*camera->GetPosition(), *camera->GetTarget(), p, kWidth, kHeight, &at))
            return Vector3{-1.0f, -1.0f, 0.0f};
        return at;
    }

    // The soldier the camera circles stands in the middle of the frame, on
    // his blob shadow. Below the menu his legs stand before the sand near
    // him; on both sides of them his shadow darkens it.
    void ExpectSoldierOverHisShadow(const CTitle& title, int menuBottom) {
        const Vector3 feet = OnScreen(title, title.OrbitCentre());
        ASSERT_GT(feet.y, menuBottom + 50.0f) << "his feet below the menu";
        const int x = static_cast<int>(feet.x), y = static_cast<int>(feet.y);
        const Rect legs{x - 20, menuBottom + 4, 40, y - 24 - (menuBottom + 4)};
        EXPECT_GT(Share(m_frame, legs, [](const Rgb& p) { return !IsGround(p); }), 0.4)
            << "his legs in " << ToString(legs);
        for (int side : {-1, 1}) {
            const Rect shadow{x + side * 60 - 20, y - 34, 40, 12}, ground{x + side * 380 - 40, y - 34, 80, 12};
            EXPECT_LT(Luma(Mean(m_frame, shadow)), 0.85 * Luma(Mean(m_frame, ground)))
                << "his shadow in " << ToString(shadow) << ", against the ground in " << ToString(ground);
        }
    }

    // The trees of the level whose feet stand in the frame, near enough to
    // tell; their dark crowns fill much of the band around the horizon.
    void ExpectTreesInView(CTitle& title) {
        int inView = 0;
        for (Tree* tree : title.GetWorld().trees) {
            const Vector3 at = OnScreen(title, *tree->GetPosition());
            if (at.z > 0.0f && at.z < 300.0f && Rect{0, 0, kWidth, kHeight}.Contains(int(at.x), int(at.y))) ++inView;
        }
        ASSERT_GE(inView, 10) << "trees in view";
        EXPECT_GT(Count(m_frame, Rect{0, 250, kWidth, 310}, IsCrown), 100 * inView) << inView << " trees in view";
    }

    // Culling leaves out only what is out of view: the same moment with
    // culling off, everything drawn, looks the same as the frame drawn last.
    void ExpectCullingHidesNothingInView(CTitle& title, const std::string& name) {
        const Frame culled = m_frame;
        g_DebugPane.load()->SetState(DebugState::Culling, false);
        DrawTitle(title, name + "_unculled");
        g_DebugPane.load()->SetState(DebugState::Culling, true);
        EXPECT_LT(CountDiffering(culled, m_frame, Rect{0, 0, kWidth, kHeight}, 40), kWidth * kHeight / 200)
            << "pixels that culling changed in " << name;
        m_frame = culled;
    }

    ScratchDir m_documents;
    Frame m_frame;
    int m_savedWidth = 0, m_savedHeight = 0;
};

TEST_F(ScreensVisualTest, IntroPianoThenLogo) {
    auto* intro = new CTitleIntro();
    PushScreen(intro);
    Run(*intro, 4.0f);
    Draw(*intro, "intro_piano");
    // The piano stands lit in the middle of a dark room.
    EXPECT_GT(Share(m_frame, Rect{312, 234, 400, 300}, NotBlack), 0.15) << "the piano";
    EXPECT_LT(Share(m_frame, Rect{0, 0, 1024, 60}, NotBlack), 0.5) << "the dark around it";
    Run(*intro, 6.5f);
    ASSERT_FALSE(intro->IsFirstPhase());
    Run(*intro, 2.0f);
    Draw(*intro, "intro_swirl");
    Run(*intro, 8.0f);  // t = 10: the logo whole, the name shown
    Draw(*intro, "intro_logo");
    EXPECT_GT(Count(m_frame, Rect{312, 184, 400, 400}, IsLight), 2000) << "the silver logo";
    EXPECT_GT(Count(m_frame, Rect{250, 600, 524, 110}, IsLight), 800) << "the name under it";
}

TEST_F(ScreensVisualTest, TitleMenu) {
    auto* title = new CTitle();
    PushScreen(title);
    title->Enter();
    // The level's day starts at midnight: a dark sky over dark ground.
    RunScreenFrames(*title, 1.0f, 0.05f);
    DrawTitle(*title, "title_night");
    EXPECT_LT(Luma(Mean(m_frame, Rect{0, 0, 1024, 90})), 40) << "the night sky";
    // The trees, near ones as models and far ones as billboards, stand as
    // dark as the ground under it: no crown glows green.
    EXPECT_LT(Count(m_frame, Rect{0, 384, 1024, 384}, IsBrightGreen), 200) << "crowns glowing in the night";
    ExpectCullingHidesNothingInView(*title, "title_night");
    // Noon comes 25 seconds in.
    RunScreenFrames(*title, 24.0f, 0.25f);
    DrawTitle(*title, "title");
    // The name in metal letters with its dark red border, centred at
    // (512, 154).
    EXPECT_GT(Count(m_frame, Rect{272, 100, 480, 110}, IsLight), 4000) << "the title letters";
    EXPECT_GT(Count(m_frame, Rect{250, 90, 524, 130}, IsDarkRed), 400) << "their border";
    // The whole frame holds the level: sky above, grass or sand below,
    // wherever the circling camera looks by now.
    EXPECT_GT(Share(m_frame, Rect{0, 0, 1024, 90}, IsBlue), 0.5) << "the sky";
    EXPECT_GT(Share(m_frame, Rect{0, 660, 1024, 100}, IsGround), 0.3) << "the ground";
    int menuBottom = 0;
    for (int id : {2, 3, 4, 5}) {
        const Rect r = RectOf(*title->GetPageMenu(CTitle::kPageTitle)->GetWidget(id));
        EXPECT_GT(Share(m_frame, r, IsRed), 0.25) << "button " << id;
        EXPECT_GT(Count(m_frame, r, IsLight), 15) << "button " << id;
        menuBottom = std::max(menuBottom, r.Bottom());
    }
    ExpectSoldierOverHisShadow(*title, menuBottom);
    ExpectTreesInView(*title);
    ExpectCullingHidesNothingInView(*title, "title");
}

TEST_F(ScreensVisualTest, CampaignPages) {
    ASSERT_TRUE(AddProfile("Rook"));
    ASSERT_TRUE(AddProfile("Sable"));
    g_Profiles[0].playTime = 3 * 3600 + 25 * 60 + 7;
    auto* campaign = new CCampaign(CCampaign::kPageProfiles, -1, 0);
    PushScreen(campaign);
    Run(*campaign, 0.5f);
    Draw(*campaign, "campaign_profiles");
    Menu& profiles = *campaign->GetPageMenu(CCampaign::kPageProfiles);
    for (int i = 0; i < 2; ++i) {
        const Rect box = RectOf(*profiles.GetWidget(kIdProfileBoxBase + i));
        EXPECT_GT(Count(m_frame, box, IsRed), 300) << "profile box " << i;
        EXPECT_GT(Count(m_frame, box.Inset(20), IsLight), 200) << "its name, level and play time";
    }
    EXPECT_GT(Share(m_frame, Rect{400, 10, 400, 50}, IsBlue), 0.5) << "the curtain's top bar";

    // A new profile's name being typed.
    profiles.ShowGroup(CCampaign::kModeNewName, true);
    profiles.GetWidget(kIdNewName)->SetText("Kestrel");
    Run(*campaign, 0.3f);
    Draw(*campaign, "campaign_new_name");

    // The missions page: the first mission open, the others closed.
    campaign->SelectProfile(0);
    campaign->ShowPage(CCampaign::kPageMissions);
    Run(*campaign, 0.5f);
    Draw(*campaign, "campaign_missions");
    const auto& missions = campaign->GetMissions(0);
    ASSERT_GE(missions.size(), 2u);
    // A closed mission shows the same grey tile with a question mark; an
    // open one its own picture.
    const Rgb closed = Mean(m_frame, RectOf(*missions[1].tile).Inset(4));
    EXPECT_GT(Share(m_frame, RectOf(*missions[0].tile).Inset(4), Differs(closed, 30)), 0.5) << "the open mission";
    EXPECT_LT(Share(m_frame, RectOf(*missions[1].tile).Inset(4), Differs(closed, 30)), 0.25) << "a closed one";
    EXPECT_GT(Count(m_frame, Rect{0, 768 - 256, 400, 256}, IsBlue), 2000) << "the profile header's panel";

    // Every mission open, then the Slayer and Flag lists.
    for (auto& list : g_Profiles[0].missions)
        for (MissionProgress& m : list) m.unlocked = true;
    Draw(*campaign, "campaign_missions_open");
    for (size_t i = 1; i < missions.size(); ++i)
        EXPECT_GT(Share(m_frame, RectOf(*missions[i].tile).Inset(4), Differs(closed, 30)), 0.25) << "mission " << i;
}

}  // namespace
