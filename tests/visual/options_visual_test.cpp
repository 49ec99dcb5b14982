// The options dialog's pages as a 1024 x 768 display shows them, drawn by
// the OptionsMenu itself (its page files, the per-user controls page made
// from the template in a scratch folder, the alternative-set switch), one
// saved frame per page.
#include <memory>
#include <string>

#include "core/input/control_bindings.h"
#include "core/profiles/profiles.h"
#include "core/settings/settings.h"
#include "core/settings/user_folder.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "support/scratch_dir.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_state.h"
#include "ui/options/options_ids.h"
#include "ui/options/options_menu.h"
#include "visual/visual_env.h"

namespace {

bool IsLight(const Rgb& p) { return p.r > 170 && p.g > 170 && p.b > 170; }
// Also the selectors' marks, drawn half transparent over their blue boxes.
bool IsRed(const Rgb& p) { return p.r > 100 && p.g < 70 && p.r > p.b + 30; }
bool IsButtonRed(const Rgb& p) { return p.r > p.g + 40 && p.r > p.b + 30; }
bool IsBlue(const Rgb& p) { return p.b > p.r + 30 && p.b > p.g + 20; }

Rect RectOf(const Widget& w) {
    return Rect{int(w.GetX()), int(w.GetY()), int(w.GetWidth()), int(w.GetHeight())};
}

class OptionsVisualTest : public VisualTest {
protected:
    static constexpr int kTarget = 1024;
    static constexpr int kWidth = 1024, kHeight = 768;

    void SetUp() override {
        VisualTest::SetUp();
        SetUserFolderOverride(m_documents.Path());
        SetDefaultSettings();
        g_Profiles.clear();
        g_ControlBindings = ControlBindings();
        ASSERT_TRUE(AddProfile("Visual"));
        // The pages lay themselves out for the display they are built on.
        m_display = std::make_unique<DisplayAs>(kWidth, kHeight);
        m_options = std::make_unique<OptionsMenu>();
    }
    void TearDown() override {
        m_options.reset();
        m_display.reset();
        g_Profiles.clear();
        g_ControlBindings = ControlBindings();
        SetUserFolderOverride("");
        VisualTest::TearDown();
    }

    // Pretends the display has another size while it lives.
    struct DisplayAs {
        DisplayAs(int width, int height) : width(GfxGetSetup()->width), height(GfxGetSetup()->height) {
            GfxGetSetup()->width = width;
            GfxGetSetup()->height = height;
        }
        ~DisplayAs() {
            GfxGetSetup()->width = width;
            GfxGetSetup()->height = height;
        }
        int width, height;
    };

    // Opens the options and goes to a page, fully open.
    void Show(int profileIndex, int page) {
        m_options->Open(profileIndex);
        m_options->Update(0.3f);
        if (page != OptionsMenu::kPageMain) {
            m_options->ShowPage(page);
            for (int i = 0; i < 3; ++i) m_options->Update(0.3f);
        }
        m_options->Update(0.3f);
        ASSERT_EQ(page, m_options->GetCurrentPage());
    }

    // Draws the current page into a 1024 x 768 picture and saves it.
    void Draw(const std::string& name) {
        RenderTexture target;
        ASSERT_TRUE(target.Create(kTarget, kTarget, false, true));
        ASSERT_TRUE(target.Begin(false, 0.1f, 100.0f, nullptr, kCubeFacePosX));
        SetOrtho2D(0, 0, kTarget, kTarget);
        GfxClear(Packed(kBackground), true, true, true, 0);
        SetMenuAlpha(1.0f);
        m_options->Render();
        m_frame = GrabTarget(kWidth, kHeight, name);
        target.End();
        SetFullScreenOrtho2D();
        ASSERT_TRUE(m_frame.Valid());
    }

    Widget& At(int id) {
        Widget* w = m_options->GetPage(m_options->GetCurrentPage())->GetWidget(id);
        if (!w) {
            ADD_FAILURE() << "no widget " << id;
            static std::unique_ptr<Menu> empty = std::make_unique<Menu>();
            static Widget* stand = empty->AddPlainText(0, 1, "", 0, 0, 1, 1, true);
            return *stand;
        }
        return *w;
    }

    // The heading on the top bar and its large initial; the red framed
    // buttons with their texts.
    void ExpectPageFrame(std::initializer_list<int> buttons) {
        EXPECT_GT(Share(m_frame, Rect{400, 10, 400, 50}, IsBlue), 0.5) << "the curtain's top bar";
        EXPECT_GT(Count(m_frame, Rect{180, 20, 260, 45}, IsLight), 60) << "the heading";
        EXPECT_GT(Count(m_frame, Rect{50, 25, 80, 80}, IsLight), 60) << "the heading's initial";
        for (int id : buttons) {
            const Rect r = RectOf(At(id));
            EXPECT_GT(Share(m_frame, r, IsButtonRed), 0.25) << id << " " << ToString(Mean(m_frame, r));
            EXPECT_GT(Count(m_frame, r, IsLight), 15) << id;
        }
    }

    // A selector's boxes and option texts along its row.
    void ExpectSelector(int id) {
        const Widget& w = At(id);
        const Rect row{int(w.GetX()), int(w.GetY()), 420, int(w.GetHeight())};
        EXPECT_GT(Count(m_frame, row, IsBlue), 40) << id;
        EXPECT_GT(Count(m_frame, row, IsLight), 40) << id;
        EXPECT_GT(Count(m_frame, row, IsRed), 6) << id << ": the mark";
    }

    ScratchDir m_documents;
    std::unique_ptr<DisplayAs> m_display;
    std::unique_ptr<OptionsMenu> m_options;
    Frame m_frame;
};

TEST_F(OptionsVisualTest, MainPageWithAProfile) {
    Show(0, OptionsMenu::kPageMain);
    Draw("main");
    ExpectPageFrame({kIdBack, kIdGamePage, kIdGraphicsPage, kIdSoundPage, kIdControlsPage});
}

TEST_F(OptionsVisualTest, MainPageWithoutAProfile) {
    Show(-1, OptionsMenu::kPageMain);
    Draw("main_no_profile");
    ExpectPageFrame({kIdBack, kIdGamePage, kIdGraphicsPage, kIdSoundPage});
    EXPECT_LT(Share(m_frame, RectOf(At(kIdControlsPage)), IsButtonRed), 0.05) << "no Controls button";
    const Widget& note = At(6);
    EXPECT_GT(Count(m_frame, Rect{int(note.GetX()), int(note.GetY() - 12), int(note.GetWidth()), 24}, IsLight), 60)
        << "the note that stands in for it";
}

TEST_F(OptionsVisualTest, GamePage) {
    g_Settings.difficulty = 1;
    m_options = std::make_unique<OptionsMenu>();
    Show(0, OptionsMenu::kPageGame);
    Draw("game");
    ExpectPageFrame({kIdBack});
    for (int id : {kIdDifficulty, kIdMusic, kIdSoundEffects}) ExpectSelector(id);
}

TEST_F(OptionsVisualTest, GraphicsPage) {
    Show(0, OptionsMenu::kPageGraphics);
    Draw("graphics");
    ExpectPageFrame({kIdBack});
    for (int id = kIdDetail; id <= kIdTreeBillboards; ++id) ExpectSelector(id);
    // The refused options (sky 0, shadow 2) show red boxes.
    const Widget& sky = At(kIdSky);
    EXPECT_GT(Count(m_frame, Rect{int(sky.GetX()), int(sky.GetY()), 24, int(sky.GetHeight())}, IsRed), 20);
    // The row labels left of the selectors.
    EXPECT_GE(RowBands(m_frame, Rect{195, 140, 230, 440}, IsLight), 8);
}

TEST_F(OptionsVisualTest, SoundPage) {
    Show(0, OptionsMenu::kPageSound);
    Draw("sound");
    ExpectPageFrame({kIdBack});
    EXPECT_GE(RowBands(m_frame, Rect{200, 250, 614, 80}, IsLight), 2) << "its two lines of text";
}

TEST_F(OptionsVisualTest, ControlsPageCapturingWithTheAlternativeSet) {
    g_ControlBindings.joystickPresent = true;  // shows the Joystick button
    Show(0, OptionsMenu::kPageControls);
    m_options->ToggleAlternativeSet();
    // A capture's prompt on the Fire row, as after a click on it.
    m_options->GetPage(OptionsMenu::kPageControls)->GetWidget(304)->SetText("Select Control");
    Draw("controls");
    ExpectPageFrame({kIdBack, kIdKeyboardMode, kIdJoystickMode, 103, 113, 123, 126, kIdControlDefaults});
    // Each binding label shows text right of its button.
    for (int id : {303, 304, 313, 323, 326}) {
        const Widget& label = At(id);
        const Rect r{int(label.GetX()), int(label.GetY() - label.GetHeight() / 2), int(label.GetWidth()),
                     int(label.GetHeight()) + 2};
        EXPECT_GT(Count(m_frame, r, IsLight), 40) << id << ": " << label.GetText();
    }
    // The slider and the inversion selector.
    const Widget& slider = At(kIdSensitivity);
    EXPECT_GT(Count(m_frame, RectOf(slider), [](const Rgb& p) { return Luma(p) > Luma(kBackground) + 40; }), 300);
    ExpectSelector(kIdInversion);
    // The switch's box and words at (250, 718), the red tick in its box.
    EXPECT_GT(Count(m_frame, Rect{274, 718, 180, 18}, IsLight), 150) << "Change first input";
    EXPECT_GT(Count(m_frame, Rect{252, 718, 16, 14}, IsLight), 20) << "the box";
    EXPECT_GT(Count(m_frame, Rect{254, 716, 13, 12}, IsRed), 6) << "the tick";
}

TEST_F(OptionsVisualTest, ControlsPageWithoutTheAlternativeSet) {
    Show(0, OptionsMenu::kPageControls);
    Draw("controls_keyboard");
    EXPECT_LT(Share(m_frame, RectOf(At(kIdJoystickMode)), IsButtonRed), 0.05) << "no joystick, no button";
    EXPECT_EQ(0, Count(m_frame, Rect{254, 716, 13, 12}, IsRed)) << "no tick";
    EXPECT_GT(Count(m_frame, Rect{274, 718, 180, 18}, IsLight), 150);
}

}  // namespace
