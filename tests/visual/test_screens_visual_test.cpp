// The developer test screens as a 1024 x 768 display shows them: the
// clipping screen with a triangle inside, across and outside its box, the
// piano with its normal lines from the screen's own camera and from further
// back, and the particle screen's axes with a trail emitter started as G
// starts it.
#include <memory>
#include <string>

#include "core/screens/screen_stack.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model_startup.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "physics/collision_pools.h"
#include "scene/particles/particle_manager.h"
#include "ui/screens/test_geo.h"
#include "ui/screens/test_normal.h"
#include "ui/screens/test_particles.h"
#include "visual/visual_env.h"

namespace {

bool IsYellow(const Rgb& p) { return p.r > 180 && p.g > 180 && p.b < 90; }
bool IsCyan(const Rgb& p) { return p.g > 180 && p.b > 180 && p.r < 90; }
bool IsMagentaish(const Rgb& p) { return p.r > 90 && p.b > 90 && p.g < p.r - 40; }
bool IsGreyFill(const Rgb& p) { return p.r > 30 && p.r < 90 && std::abs(p.r - p.g) < 8 && std::abs(p.r - p.b) < 8; }
bool IsWhite(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool IsRed(const Rgb& p) { return p.r > 150 && p.g < 80 && p.b < 80; }
bool IsGreen(const Rgb& p) { return p.g > 150 && p.r < 80 && p.b < 80; }
bool IsBlue(const Rgb& p) { return p.b > 150 && p.r < 80 && p.g < 80; }
bool NotBlack(const Rgb& p) { return Luma(p) > 24; }

class TestScreensVisualTest : public VisualTest {
protected:
    static constexpr int kTarget = 1024;
    static constexpr int kWidth = 1024, kHeight = 768;

    void SetUp() override {
        VisualTest::SetUp();
        m_savedWidth = GfxGetSetup()->width;
        m_savedHeight = GfxGetSetup()->height;
        GfxGetSetup()->width = kWidth;
        GfxGetSetup()->height = kHeight;
        m_savedTriangle = g_TestTriangle;
    }
    void TearDown() override {
        g_TestTriangle = m_savedTriangle;
        GfxGetSetup()->width = m_savedWidth;
        GfxGetSetup()->height = m_savedHeight;
        VisualTest::TearDown();
    }

    // Draws into a 1024 x 768 picture (of a power-of-two target), saves it.
    // extra draws after the screen, in the screen's transforms.
    template <class Extra>
    void Draw(CScreen& screen, const std::string& name, Extra extra) {
        RenderTexture target;
        ASSERT_TRUE(target.Create(kTarget, kTarget, false, true));
        ASSERT_TRUE(target.Begin(false, 0.1f, 100.0f, nullptr, kCubeFacePosX));
        screen.Render();
        extra();
        m_frame = GrabTarget(kWidth, kHeight, name);
        target.End();
        SetFullScreenOrtho2D();
        ASSERT_TRUE(m_frame.Valid());
    }
    void Draw(CScreen& screen, const std::string& name) {
        Draw(screen, name, [] {});
    }

    Frame m_frame;
    Triangle m_savedTriangle;
    int m_savedWidth = 0, m_savedHeight = 0;
};

TEST_F(TestScreensVisualTest, ClippingScreen) {
    struct Case {
        const char* name;
        Triangle triangle;
        bool filled;
        bool keptWhole;
    };
    const Case cases[] = {
        {"geo_inside", Triangle{{-5, 0, 0}, {5, -5, 0}, {-5, 5, 0}}, true, true},
        {"geo_across", Triangle{{-4, -16, 0}, {18, 2, 0}, {-6, 14, 0}}, true, false},
        {"geo_outside", Triangle{{14, 14, 0}, {30, 16, 0}, {16, 28, 0}}, false, false},
    };
    CTestGeo screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TestTriangle = c.triangle;
        Draw(screen, c.name);
        const Rect box{300, 200, 201, 201};
        // The cyan square of the box, its edges on x = 300 and 500 (the
        // kept part's outline covers some of them).
        EXPECT_GT(Count(m_frame, Rect{298, 200, 5, 200}, IsCyan), 60) << "left edge";
        EXPECT_GT(Count(m_frame, Rect{498, 200, 5, 200}, IsCyan), 60) << "right edge";
        // The yellow outline shows where the magenta one does not cover it.
        if (!c.keptWhole) {
            EXPECT_GT(Count(m_frame, Rect{0, 0, 1024, 768}, IsYellow), 60) << "the triangle's outline";
        }
        const int fill = Count(m_frame, box.Inset(4), IsGreyFill);
        const int outline = Count(m_frame, box.Inset(2), IsMagentaish);
        if (c.filled) {
            EXPECT_GT(fill, 800) << "the kept part, filled translucent white";
            EXPECT_GT(outline, 60) << "and outlined";
        } else {
            EXPECT_EQ(0, fill);
            EXPECT_EQ(0, outline);
        }
        // Nothing drawn outside the box but the yellow outline.
        EXPECT_EQ(0, CountOutside(m_frame, Rect{0, 0, 1024, 768}, box.Inset(-3), IsGreyFill)) << "fill stays inside";
    }
}

TEST_F(TestScreensVisualTest, NormalLinesOfThePiano) {
    auto screen = std::make_unique<CTestNormal>();
    ASSERT_GT(screen->GetNormalLines().size(), 1000u) << "the piano loaded";
    Draw(*screen, "normal_start");
    EXPECT_GT(Share(m_frame, Rect{0, 0, 1024, 768}, NotBlack), 0.05) << "the piano from its own camera";

    // Backed off to see it whole: the developer flies here with the keys.
    DebugCamera& camera = screen->GetCamera();
    camera.SetPosition(Vector3{60, -70, 105}, true);
    camera.SetTarget(Vector3{0, 20, 70}, true);
    Draw(*screen, "normal_whole");
    const int white = Count(m_frame, Rect{0, 0, 1024, 768}, IsWhite);
    EXPECT_GT(white, 1500) << "white normal lines";
    EXPECT_GT(Share(m_frame, Rect{312, 184, 400, 400}, NotBlack), 0.2) << "the piano in the middle";
}

TEST_F(TestScreensVisualTest, ParticleScreenAxesAndTrail) {
    CreateCollisionPools();
    {
        auto screen = std::make_unique<CTestParticles>();
        screen->Update(0.016f);
        Draw(*screen, "particles_axes");
        // From (10, 0, 1) toward the origin: x points at the viewer, y
        // runs sideways, z straight up from the middle.
        EXPECT_GT(Count(m_frame, Rect{0, 0, 1024, 768}, IsRed), 20) << "the x axis";
        EXPECT_GT(Count(m_frame, Rect{0, 300, 1024, 200}, IsGreen), 100) << "the y axis, sideways";
        EXPECT_GT(Count(m_frame, Rect{490, 0, 44, 420}, IsBlue), 100) << "the z axis, up";

        screen->SpawnEmitter();
        ParticleManager& particles = *screen->GetWorld().GetParticleManager();
        ASSERT_EQ(1u, particles.trails.size());
        for (int i = 0; i < 30; ++i) screen->Update(0.02f);
        // The screen draws only its axes; the emitter's puffs are drawn
        // here, as the scene pass would, to show it runs.
        Draw(*screen, "particles_trail", [&] { particles.Render(); });
        EXPECT_FALSE(particles.trails.front().live.empty()) << "puffs in flight";
        EXPECT_GT(Count(m_frame, Rect{312, 234, 400, 300}, [](const Rgb& p) { return p.r > 120 && p.r > p.b + 40; }),
                  200)
            << "flame puffs at the origin";
    }
    ClearModelCache();
    DestroyCollisionPools();
}

}  // namespace
