// The mouse cursor's picture held in a texture and drawn as a sprite.
#include <gtest/gtest.h>

#include <string>

#include "core/input/mouse.h"
#include "core_draw/core_drawing.h"
#include "core_draw/cursor_draw.h"
#include "input/input_test_support.h"
#include "support/null_renderer_fixture.h"
#include "support/source_tree.h"

namespace {

// The input fixture with the drawing the game hands in, before the mouse
// opens and takes its cursor picture.
class CursorDrawTest : public InputTest {
protected:
    void SetUp() override {
        InstallCoreDrawing();
        InputTest::SetUp();
    }
};

TEST_F(CursorDrawTest, DrawCursorDrawsTheSpriteCentredInTheCursorColour) {
    NullRendererScope device;
    ASSERT_TRUE(StartNullRenderer());

    // No image loaded: nothing drawn.
    InputDrawCursor();
    EXPECT_TRUE(NullGetDrawCalls().empty());

    const std::string image = SourceTreeFile("data/ui/target.png");
    ASSERT_FALSE(image.empty()) << "the build generates data/ui/target.png";
    InputSetCursorImage(image, 0.0f);
    InputSetCursorColor(0x80112233u);
    InputSetCursorSize(2.0f);
    InputSetCursorPosition(200, 100, true, true);
    InputDrawCursor();
    ASSERT_EQ(NullGetDrawCalls().size(), 1u);
    const NullDrawCall& call = NullGetDrawCalls()[0];
    ASSERT_FALSE(call.vertices.empty());
    float sumX = 0, sumY = 0;
    for (const NullVertex& v : call.vertices) {
        EXPECT_EQ(v.colour, 0x80112233u);
        sumX += v.position.x;
        sumY += v.position.y;
    }
    EXPECT_NEAR(sumX / call.vertices.size(), 200.0f, 0.01f);
    EXPECT_NEAR(sumY / call.vertices.size(), 100.0f, 0.01f);

    // A disabled mouse draws nothing.
    NullClearLog();
    InputReleaseMouse();
    InputDrawCursor();
    EXPECT_TRUE(NullGetDrawCalls().empty());
}

TEST_F(CursorDrawTest, WithoutACursorPictureTheMouseShowsNoSprite) {
    NullRendererScope device;
    ASSERT_TRUE(StartNullRenderer());
    const std::string image = SourceTreeFile("data/ui/target.png");
    ASSERT_FALSE(image.empty()) << "the build generates data/ui/target.png";
    struct Case {
        CursorImageMaker make;
        bool shown;
    };
    for (const Case& c : {Case{MakeCursorImageDraw, true}, Case{nullptr, false}}) {
        SetCursorImageMaker(c.make);
        // The mouse takes its picture when it opens.
        ASSERT_TRUE(InputInitMouse(nullptr, true));
        InputSetCursorImage(image, 2.0f);
        CursorSprite sprite;
        EXPECT_EQ(InputGetCursorSprite(&sprite), c.shown);
        // The cursor's state is kept either way.
        EXPECT_TRUE(InputIsCursorAnimated());
    }
}

}  // namespace
