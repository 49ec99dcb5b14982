// The intro's timed curves and timeline, skipping it a phase at a time,
// and the title menu over its level: credits, options, the camera circling
// the level's player soldier, the campaign and quitting.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "core/input/typed_chars.h"
#include "core/screens/screen_stack.h"
#include "gfx/camera/spring_camera.h"
#include "screens_test_support.h"
#include "ui/menu/menu.h"
#include "ui/screens/title.h"
#include "ui/screens/title_intro.h"
#include "world/game_camera.h"

namespace {

constexpr int kDikEscape = 1;
constexpr int kDikSpace = 57;  // bound to jump by default

TEST(IntroCurvesTest, Table) {
    struct Case {
        const char* curve;
        float t, want;
    };
    // Samples lie at the ends and middles of the ramps and on the flat stretches. The first fade,
    // for example, falls from 1 to 0 in 0.65 s, so 0.325 s must give a half. The last turn value
    // is three times pi.
    const Case cases[] = {
        {"fade1", 0.0f, 1.0f},    {"fade1", 0.325f, 0.5f},  {"fade1", 0.65f, 0.0f},  {"fade1", 5.0f, 0.0f},
        {"fade1", 9.65f, 0.5f},   {"fade1", 12.0f, 1.0f},   {"fade2", 15.0f, 0.0f},  {"fade2", 15.65f, 0.5f},
        {"fade2", 17.0f, 1.0f},   {"swirl", 0.0f, 5.0f},    {"swirl", 3.0f, 2.0f},   {"swirl", 8.0f, 0.0f},
        {"swirl", 14.5f, 4.0f},   {"turn", 4.0f, 0.0f},     {"turn", 5.25f, 3.0625f}, {"turn", 12.0f, 9.42477f},
        {"alpha", 7.6f, 0.0f},    {"alpha", 8.1f, 0.5f},    {"alpha", 10.0f, 1.0f},  {"alpha", 12.0f, 0.5f},
        {"alpha", 13.0f, 0.0f},   {"speed", 0.0f, 1.0f},    {"speed", 8.0f, 0.36f},  {"speed", 10.0f, 0.0f},
        {"speed", 13.0f, 0.5f},   {"speed", 20.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const std::string curve = c.curve;
        // No curve in the table wants a negative value, so a misspelt curve name leaves -1 here
        // and fails.
        float got = -1.0f;
        if (curve == "fade1") got = IntroFade(true, c.t);
        if (curve == "fade2") got = IntroFade(false, c.t);
        if (curve == "swirl") got = IntroSwirl(c.t);
        if (curve == "turn") got = IntroTurn(c.t);
        if (curve == "alpha") got = IntroNameAlpha(c.t);
        if (curve == "speed") got = IntroCameraSpeed(c.t);
        EXPECT_NEAR(c.want, got, 1e-4f) << c.curve << " at " << c.t;
    }
    struct Velocity {
        float t;
        Vector3 want;
    };
    // The speed changes in steps over time; these five moments fall in five different stretches.
    for (const Velocity& v : {Velocity{0.2f, {0, 0, 0}}, Velocity{1.0f, {-2, -3, -1.5f}}, Velocity{2.0f, {-2, -1.5f, -0.5f}},
                              Velocity{3.5f, {-2, -0.5f, 0}}, Velocity{5.0f, {-1.25f, -0.5f, 2}}}) {
        const Vector3 got = IntroPianoCameraVelocity(v.t);
        EXPECT_NEAR(v.want.x, got.x, 1e-5f) << v.t;
        EXPECT_NEAR(v.want.y, got.y, 1e-5f) << v.t;
        EXPECT_NEAR(v.want.z, got.z, 1e-5f) << v.t;
    }
}

TEST(IntroCurvesTest, ColourMixesByteWise) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t want;
    };
    // Half of 0xFF is 127.5 and becomes 0x7F. In the last case the top byte is 255 * 0.75 =
    // 191.25, or 0xBF, and the next is 63.75, cut to 0x3F rather than rounded to 0x40. Two equal
    // colours must come back unchanged, with nothing lost to the cutting.
    const Case cases[] = {
        {0x00000000u, 0xFF000000u, 0.5f, 0x7F000000u},
        {0x00000000u, 0xFF000000u, 1.0f, 0xFF000000u},
        {0x10203040u, 0x10203040u, 0.3f, 0x10203040u},
        {0xFF0000FFu, 0x00FF00FFu, 0.25f, 0xBF3F00FFu},  // each byte truncated on its own
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, LerpPackedColour(c.a, c.b, c.t)) << std::hex << c.a << " " << c.b;
}

using TitleIntroTest = LevelScreensTest;

TEST_F(TitleIntroTest, WithoutInputItRunsTenThenSixteenSeconds) {
    // The screen stack owns the screen once it is pushed, so the test never deletes it. The intro
    // is still read after the title has been pushed on top.
    auto* intro = new CTitleIntro();
    PushScreen(intro);
    for (int i = 0; i < 99; ++i) StepScreen(*intro, 0.1f);  // 9.9 s
    EXPECT_TRUE(intro->IsFirstPhase());
    // The camera drifted for six seconds and then stood.
    EXPECT_NEAR(-6.5f, intro->GetCameraPosition().x, 0.4f);
    EXPECT_NEAR(-6.5f, intro->GetCameraPosition().y, 0.4f);
    EXPECT_NEAR(5.75f, intro->GetCameraPosition().z, 0.4f);
    // 9.9 + 0.15 passes the ten seconds. The 0.05 s left over is dropped: the second phase starts
    // at exactly zero.
    StepScreen(*intro, 0.15f, true);
    EXPECT_FALSE(intro->IsFirstPhase());
    EXPECT_FLOAT_EQ(0.0f, intro->GetPhaseTime());
    EXPECT_FLOAT_EQ(-15.0f, intro->GetCamera().GetPosition()->y) << "phase 2 starts from a snapped camera";
    // 158 steps make 15.8 s, just short of the sixteen, and the 0.3 s step further down goes over.
    for (int i = 0; i < 158; ++i) StepScreen(*intro, 0.1f, i % 20 == 0);
    EXPECT_FALSE(intro->IsTitlePushed());
    EXPECT_EQ("CTitleIntro", GetCurrentScreenName());
    StepScreen(*intro, 0.3f);
    EXPECT_TRUE(intro->IsTitlePushed());
    EXPECT_EQ("CTitle", GetCurrentScreenName());
}

TEST_F(TitleIntroTest, EachInputSkipsOnePhase) {
    struct Case {
        const char* name;
        void (*press)();
        void (*release)();
    };
    const Case cases[] = {
        {"a bound key", [] { SetKey(kDikSpace, true); }, [] { SetKey(kDikSpace, false); }},
        {"a typed character", [] { Type("x"); }, [] {}},
        // The left button is the fire action's: its press is one input and
        // its release another.
        {"a left click", [] { SetLeft(true); }, [] { SetLeft(false); }},
    };
    for (const Case& c : cases) {
        // Each case needs an intro still in its first phase, so the one from the case before is
        // removed.
        ShutdownScreens();
        auto* intro = new CTitleIntro();
        PushScreen(intro);
        StepScreen(*intro, 0.5f);
        c.press();
        StepScreen(*intro);
        EXPECT_FALSE(intro->IsFirstPhase()) << c.name;
        EXPECT_FALSE(intro->IsTitlePushed()) << c.name << ": one input skips one phase";
        // A character left waiting would be seen again in the next frame and skip the second phase
        // too.
        EXPECT_FALSE(InputHasTypedChar()) << c.name << ": a typed character is used up";
        c.release();
        StepScreen(*intro);
        // For the click, letting go has already skipped the second phase, so there is nothing left
        // to skip. The other cases go on and need a fresh input.
        if (intro->IsTitlePushed()) {
            EXPECT_STREQ("a left click", c.name) << "only a button release is an input of its own";
            continue;
        }
        Type("y");
        StepScreen(*intro);
        EXPECT_TRUE(intro->IsTitlePushed()) << c.name;
        EXPECT_EQ("CTitle", GetCurrentScreenName());
    }
}

TEST_F(TitleIntroTest, HeldKeyDoesNotSkipTwice) {
    auto* intro = new CTitleIntro();
    PushScreen(intro);
    SetKey(kDikSpace, true);
    // 1.5 s in all, far less than the first phase's ten, so it is the key and not the clock that
    // ends the phase.
    for (int i = 0; i < 30; ++i) StepScreen(*intro, 0.05f);
    EXPECT_FALSE(intro->IsFirstPhase());
    EXPECT_FALSE(intro->IsTitlePushed());
    SetKey(kDikSpace, false);
}

class TitleTest : public LevelScreensTest {
protected:
    // Returns the title with its main menu fully open and ready for clicks. The stack owns it, so
    // the pointer is dead after ShutdownScreens.
    CTitle* Open() {
        auto* title = new CTitle();
        PushScreen(title);
        SettleMenu(*title, *title->GetPageMenu(CTitle::kPageTitle));
        return title;
    }
};

TEST_F(TitleTest, CreditsOpenAtOnceAndCloseBack) {
    CTitle* title = Open();
    Menu& main = *title->GetPageMenu(CTitle::kPageTitle);
    Menu& credits = *title->GetPageMenu(CTitle::kPageCredits);
    // Widget 3 opens the credits. The page changes at once, while on the way back it changes only
    // when the credits menu has finished closing, hence the settling before each check.
    ClickWidgetOf(*title, main, 3);
    EXPECT_EQ(CTitle::kPageCredits, title->GetPage());
    EXPECT_TRUE(credits.IsOpening());
    SettleMenu(*title, credits);
    ClickWidgetOf(*title, credits, 1);
    EXPECT_EQ(CTitle::kPageCredits, title->GetPage()) << "the credits close first";
    SettleMenu(*title, credits);
    EXPECT_EQ(CTitle::kPageTitle, title->GetPage());
    // Escape backs out of the credits too.
    ClickWidgetOf(*title, main, 3);
    SettleMenu(*title, credits);
    TapScreenKey(*title, kDikEscape);
    SettleMenu(*title, credits);
    EXPECT_EQ(CTitle::kPageTitle, title->GetPage());
}

TEST_F(TitleTest, OptionsReplayTheMenuOpening) {
    CTitle* title = Open();
    Menu& main = *title->GetPageMenu(CTitle::kPageTitle);
    ClickWidgetOf(*title, main, 5);
    ASSERT_TRUE(title->IsOptionsOpen());
    EXPECT_EQ(-1, title->GetOptions().GetProfileIndex());
    // The main menu starts its opening over again although the options now lie over it.
    EXPECT_TRUE(main.IsOpening());
    Menu& optionsMain = *title->GetOptions().GetPage(OptionsMenu::kPageMain);
    SettleMenu(*title, optionsMain);
    ClickWidgetOf(*title, optionsMain, 1);  // Done
    // Closing takes several frames. The limit of 20, one second in all, makes options that never
    // close fail the test instead of hanging it.
    for (int i = 0; i < 20 && title->IsOptionsOpen(); ++i) StepScreen(*title, 0.05f, true);
    EXPECT_FALSE(title->IsOptionsOpen());
    EXPECT_EQ("CTitle", GetCurrentScreenName());
}

TEST_F(TitleTest, CameraCirclesThePlayerSoldierOrTheOrigin) {
    struct Case {
        const char* name;
        const char* level;  // written over data/levels/title.txt; null keeps the shipped one
        bool soldier;
        bool loads;
    };
    static const char kRemove[] = "";  // the file taken away
    // The order matters: the shipped level must come first, because the later cases overwrite or
    // remove the scratch copy and nothing puts it back.
    const Case cases[] = {
        {"the shipped level's player soldier", nullptr, true, true},
        {"a level without soldiers: the origin", "Terrain\ncnt: 1\nfilename\ndata\\models\\land\\greenvale.mbm\n", false,
         true},
        {"a file that is no level: a plain sky, the origin", "a note left here by mistake\n", false, false},
        {"no level file: the same", kRemove, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShutdownScreens();
        // Compares addresses, not text: the case is recognised by pointing at this very array.
        if (c.level == kRemove) {
            std::remove("data/levels/title.txt");
        } else if (c.level) {
            // The stream lives only in this block, so the file is written out and closed before
            // the title loads it.
            std::ofstream out("data/levels/title.txt", std::ios::binary | std::ios::trunc);
            out << c.level;
        }
        // Cleared just before loading, so that the last problem found below comes from this case.
        ClearDataProblems();
        CTitle* title = Open();
        const std::vector<std::string> problems = RecentDataProblems();
        // The emptiness check must come first, as back() needs an element. A find result of 0
        // means that the message begins with this text.
        const bool told = !problems.empty() && problems.back().find("title: data\\levels\\title.txt did not load") == 0;
        EXPECT_EQ(!c.loads, told) << "a clear message when the level could not be used";
        // The soldier was dropped from 50 up and falls to the ground.
        for (int i = 0; i < 60; ++i) StepScreen(*title, 0.05f, i % 10 == 0);
        const Vector3 centre = title->OrbitCentre();
        if (c.soldier) {
            EXPECT_LT(centre.z, 40.0f) << "the soldier fell";
            EXPECT_GT(centre.z, -40.0f) << "and stands on the ground";
        } else {
            EXPECT_EQ(0.0f, centre.x);
            EXPECT_EQ(0.0f, centre.y);
            EXPECT_EQ(0.0f, centre.z);
        }
        const float before = title->GetOrbitAngle();
        StepScreen(*title, 0.5f, true);
        const float angle = title->GetOrbitAngle();
        // 0.3 in half a second is 0.6 radians a second, a full circle in about 10.5 s.
        EXPECT_NEAR(before + 0.3f, angle, 1e-4f);
        // Read again after the step, because the goals below follow the soldier's latest place.
        const Vector3 p = title->OrbitCentre();
        const auto* camera = static_cast<const SpringCamera*>(title->GetCameras().GetCamera(0));
        // The goals are checked rather than the camera's present place, which a spring camera only
        // approaches over time. The goal lies on a circle of radius 4.2, 0.8 above the centre, and
        // the view aims 1.45 above it.
        EXPECT_NEAR(p.x + 4.2f * std::cos(angle), camera->GetPositionGoal().x, 1e-3f);
        EXPECT_NEAR(p.y + 4.2f * std::sin(angle), camera->GetPositionGoal().y, 1e-3f);
        EXPECT_NEAR(p.z + 0.8f, camera->GetPositionGoal().z, 1e-3f);
        EXPECT_NEAR(p.z + 1.45f, camera->GetTargetGoal().z, 1e-3f);
        EXPECT_EQ(&title->GetCameras(), g_GameCamera.cameras) << "the game camera has the title's pair";
    }
    ShutdownScreens();
    // The pair belonged to the title that is now destroyed, so a pointer left here would dangle.
    EXPECT_EQ(nullptr, g_GameCamera.cameras) << "no stale camera pair";
}

TEST_F(TitleTest, CampaignAndQuit) {
    CTitle* title = Open();
    ClickWidgetOf(*title, *title->GetPageMenu(CTitle::kPageTitle), 2);
    EXPECT_EQ("CCampaign", GetCurrentScreenName());
    // The campaign takes the title's place instead of lying on top of it.
    EXPECT_EQ(1u, g_ScreenStack.size());
    ShutdownScreens();
    // The first title is gone with the stack, so the pointer has to be set afresh before the next
    // click.
    title = Open();
    ClickWidgetOf(*title, *title->GetPageMenu(CTitle::kPageTitle), 4);
    EXPECT_TRUE(g_ScreenStack.empty()) << "quitting empties the stack";
}

}  // namespace
