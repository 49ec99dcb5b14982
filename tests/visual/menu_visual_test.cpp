// Menu pages: a sample page with every kind of widget and a framed box on
// the screen, then the game's own layouts laid out for 1024 x 768 in a
// render texture, each saved as a frame to look at.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_kinds.h"
#include "visual/visual_env.h"

namespace {

// Every kind at 640 x 480 (positions as fractions of the display).
const char* const kSamplePage =
    "Heading\ncnt: 1\nh\n0\t100\t(0,0)\t(0,40)\t0\tWidgets\n"
    "Buttons\ncnt: 1\nh\n0\t2\t(0.32,0.22)\t(200,28)\t0\tCampaign\n"
    "Buttons3D\ncnt: 1\nh\n0\t3\t(0.32,0.30)\t(200,28)\t0\tOptions\n"
    "DropDowns\ncnt: 1\nh\n0\t4\t(0.78,0.22)\t(120,20)\t0\tKind\t3,Soldier,Vehicle,Tree\n"
    "TextBoxes\ncnt: 1\nh\n0\t5\t(0.32,0.40)\t(200,24)\t0\tPlayer One\n"
    "Sprites\ncnt: 1\nh\n0\t6\t(0.32,0.50)\t(1.00,1.00)\t0\t1,tab1.png\n"
    "Plain\ncnt: 1\nh\n0\t7\t(0.32,0.62)\t(200,20)\t0\tPlain text centred\n"
    "CheckBoxes\ncnt: 1\nh\n0\t8\t(0.32,0.69)\t(300,24)\t0\t\t3,Easy,Medium,Hard\n"
    "Sliders\ncnt: 1\nh\n0\t9\t(0.36,0.82)\t(200,16)\t0\t10\n";

const Rgb kWhite{255, 255, 255};

// Pixels that lean to a colour's hue: blue clearly above red and green.
bool Bluish(const Rgb& p) { return p.b > p.r + 30 && p.b > p.g + 20; }
bool Reddish(const Rgb& p) { return p.r > p.g + 40 && p.r > p.b + 30; }
bool Light(const Rgb& p) { return p.r > 180 && p.g > 180 && p.b > 180; }

Rect WidgetRect(const Widget& w) {
    return Rect{int(w.GetX()), int(w.GetY()), int(w.GetWidth()), int(w.GetHeight())};
}

// Fully open (the curtain in place, button bars grown in) and opaque.
void ShowOpen(Menu& menu) {
    menu.StartOpen();
    menu.Update(0.3f);
    SetMenuAlpha(1.0f);
}

}  // namespace

TEST_F(VisualTest, MenuPageWithEveryWidgetKind) {
    Menu menu;
    ASSERT_TRUE(menu.LoadFromText("sample", kSamplePage));
    ASSERT_EQ(9, menu.GetWidgetCount());
    ShowOpen(menu);
    Widget& button = *menu.GetWidget(2);
    button.HandleInput(button.GetX() + 5, button.GetY() + 5, false, 0, false);  // hovered
    Widget& list = *menu.GetWidget(4);
    list.HandleInput(list.GetX() + 5, list.GetY() + 5, true, 0, false);  // opened
    ASSERT_TRUE(list.IsActive());
    menu.GetWidget(8)->SetValue(1);
    menu.GetWidget(9)->SetValue(6);
    menu.Render();
    DrawFramedBox(440, 330, 630, 470, Packed(0, 191, 0));
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    // The curtain: the top bar across the top, the column on the left.
    EXPECT_GT(Share(f, Rect{250, 10, 300, 40}, Bluish), 0.5) << ToString(Mean(f, Rect{250, 10, 300, 40}));
    EXPECT_GT(Share(f, Rect{10, 200, 100, 200}, Bluish), 0.5) << ToString(Mean(f, Rect{10, 200, 100, 200}));
    // The heading's text on the top bar and its large initial on the medallion.
    EXPECT_GT(Count(f, Rect{180, 20, 200, 45}, Light), 30);
    EXPECT_GT(Count(f, Rect{50, 25, 80, 80}, Light), 60);
    // Buttons: red frames with light text.
    const Rect b2 = WidgetRect(button), b3 = WidgetRect(*menu.GetWidget(3));
    EXPECT_GT(Share(f, b2, Reddish), 0.3) << ToString(Mean(f, b2));
    EXPECT_GT(Share(f, b3, Reddish), 0.3) << ToString(Mean(f, b3));
    EXPECT_GT(Count(f, b2, Light), 20);
    // The open list: header and three rows below it, blue, with text.
    const Rect rows{int(list.GetX()), int(list.GetY()), int(list.GetWidth()), int(list.GetHeight()) * 4};
    EXPECT_GT(Share(f, rows, Bluish), 0.4) << ToString(Mean(f, rows));
    EXPECT_GT(Count(f, rows, Light), 40);
    // Its caption left of it.
    EXPECT_GT(Count(f, Rect{int(list.GetX()) - 70, int(list.GetY()), 60, 20}, Light), 10);
    // The text box and its text.
    const Rect box = WidgetRect(*menu.GetWidget(5));
    EXPECT_GT(Share(f, box, Bluish), 0.4);
    EXPECT_GT(Count(f, box, Light), 30);
    // The check boxes: blue boxes, a red mark on the second.
    const Widget& selector = *menu.GetWidget(8);
    const Rect options{int(selector.GetX()), int(selector.GetY()), 300, 24};
    EXPECT_GT(Count(f, options, Bluish), 60);
    EXPECT_GT(Count(f, options, Reddish), 8);
    EXPECT_GT(Count(f, options, Light), 40);
    // The slider's bar, handle and numbers.
    const Widget& slider = *menu.GetWidget(9);
    EXPECT_GT(Count(f, Rect{int(slider.GetX()), int(slider.GetY()), 200, 16}, [](const Rgb& p) {
                  return Luma(p) > Luma(kBackground) + 30;
              }), 400);
    // The framed box's green frame and faint fill.
    EXPECT_GT(Share(f, Rect{450, 331, 170, 2}, [](const Rgb& p) { return p.g > 150 && p.r < 100; }), 0.8);
    const Rgb fill = Mean(f, Rect{480, 370, 100, 60});
    EXPECT_GT(fill.g, kBackground.g + 10);
    EXPECT_LT(fill.g, 150);
}

// The game's layouts as a 1024 x 768 display shows them.
class MenuLayoutVisualTest : public VisualTest {
protected:
    static constexpr int kTarget = 1024;
    static constexpr int kWidth = 1024, kHeight = 768;

    void Draw(const std::string& file, int group) {
        RenderTexture target;
        ASSERT_TRUE(target.Create(kTarget, kTarget, false, true));
        ASSERT_TRUE(target.Begin(false, 0.1f, 100.0f, nullptr, kCubeFacePosX));
        ::Setup* setup = GfxGetSetup();
        const int savedWidth = setup->width, savedHeight = setup->height;
        setup->width = kWidth;
        setup->height = kHeight;
        SetOrtho2D(0, 0, kTarget, kTarget);
        GfxClear(Packed(kBackground), true, true, true, 0);
        {
            Menu menu;
            const bool loaded = menu.Load("data\\menu\\" + file);
            if (group > 0) menu.ShowGroup(group, true);
            ShowOpen(menu);
            menu.Render();
            setup->width = savedWidth;
            setup->height = savedHeight;
            ASSERT_TRUE(loaded) << file;
            m_frame = GrabTarget(kWidth, kHeight, file.substr(0, file.size() - 4));
            m_heading = menu.GetSectionCount(kSectionHeading) > 0;
            for (Widget* w : menu.GetWidgets())
                if (!w->IsHidden() && w->GetKind() == kWidgetButton) m_buttons.push_back(WidgetRect(*w));
        }
        target.End();
        SetFullScreenOrtho2D();
        ASSERT_TRUE(m_frame.Valid());
    }

    // Every visible button shows its red frame and a text.
    void ExpectButtons() {
        EXPECT_FALSE(m_buttons.empty());
        for (const Rect& r : m_buttons) {
            EXPECT_GT(Share(m_frame, r, Reddish), 0.25) << ToString(r) << " " << ToString(Mean(m_frame, r));
            EXPECT_GT(Count(m_frame, r, Light), 15) << ToString(r);
        }
    }

    Frame m_frame;
    bool m_heading = false;
    std::vector<Rect> m_buttons;
};

TEST_F(MenuLayoutVisualTest, OptionsPage) {
    Draw("Options.txt", 1);
    EXPECT_TRUE(m_heading);
    EXPECT_GT(Share(m_frame, Rect{400, 10, 400, 50}, Bluish), 0.5);
    ExpectButtons();
}

TEST_F(MenuLayoutVisualTest, GraphicsPage) {
    Draw("GraphicSettings.txt", 0);
    ExpectButtons();
    // Eight rows of selectors with their labels.
    EXPECT_GE(RowBands(m_frame, Rect{450, 120, 560, 480}, Light), 8);
}

TEST_F(MenuLayoutVisualTest, ControlsPage) {
    Draw("ControlSettings_template.txt", 1);
    ExpectButtons();
}

TEST_F(MenuLayoutVisualTest, ProfilesPage) {
    Draw("Profile_template.txt", 1);
    ExpectButtons();
}

TEST_F(MenuLayoutVisualTest, MissionsPage) {
    Draw("Missions.txt", 1);
    ExpectButtons();
}

TEST_F(MenuLayoutVisualTest, PausePage) {
    Draw("CGameUI_Pause.txt", 0);
    ExpectButtons();
}

TEST_F(MenuLayoutVisualTest, TitleMenu) {
    Draw("CTitle.txt", 0);
    EXPECT_FALSE(m_heading);  // the title's world stays visible
    ExpectButtons();
}
