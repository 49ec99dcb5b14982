/*
 * Follows the shared texture, text label and model from creation to destruction, and tests the
 * text functions that work through the label. Measuring and drawing before creation must be
 * harmless, giving a width of 0 and no draw call. Tests that need glyphs add the font before
 * creating the objects, then check sizes, recorded draw calls and the label's vertices.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/models/model.h"
#include "gfx/shared_ui.h"
#include "gfx/text_label.h"
#include "support/null_renderer_fixture.h"
#include "support/source_tree.h"

namespace {

class SharedUiTest : public NullRendererTest {
protected:
    // The shared objects go before the base class takes down the renderer they were made with.
    // This also runs after a test that has already destroyed them, so destroying twice has to
    // work.
    void TearDown() override {
        DestroySharedUiObjects();
        NullRendererTest::TearDown();
    }
};

// Colours of the text vertices the shared label built.
std::vector<uint32_t> LabelColours() {
    std::vector<uint32_t> colours;
    TextLabel& label = *g_SharedTextLabel;
    VertexBufferLock lock(&label.GetVertexBuffer(), false);
    TextVertex* vertices = nullptr;
    // A failed lock gives an empty list, which the callers catch by asserting the vertex count
    // before they look at colours.
    if (!lock.GetPointer(&vertices) || !vertices) return colours;
    for (int i = 0; i < label.GetVertexCount(); ++i) colours.push_back(vertices[i].colour);
    return colours;
}

}  // namespace

TEST_F(SharedUiTest, CreateAndDestroy) {
    EXPECT_EQ(MeasureTextWidth("abc", 16, "MicroMieps"), 0.0f);  // nothing to measure with yet
    DrawTextAt("abc", 0, 0, 0xFFFFFFFFu, 16, "MicroMieps");       // nothing happens
    EXPECT_TRUE(NullGetDrawCalls().empty());

    CreateSharedUiObjects();
    ASSERT_NE(g_SharedTexture, nullptr);
    ASSERT_NE(g_SharedTextLabel, nullptr);
    ASSERT_NE(g_SharedModel, nullptr);
    EXPECT_EQ(GetSharedModel(), g_SharedModel);
    EXPECT_EQ(g_SharedModel->GetRootNode(), nullptr);  // empty: drawing it draws nothing
    EXPECT_EQ(g_SharedTextLabel->GetBuiltText(), "");
    DestroySharedUiObjects();
    EXPECT_EQ(g_SharedTexture, nullptr);
    EXPECT_EQ(g_SharedTextLabel, nullptr);
    EXPECT_EQ(g_SharedModel, nullptr);
}

TEST_F(SharedUiTest, MeasureThroughTheSharedLabel) {
    ASSERT_TRUE(AddUiFont()) << "the build generates the fonts";
    CreateSharedUiObjects();
    const float one = MeasureTextWidth("Korrin", 16, "MicroMieps");
    const float two = MeasureTextWidth("KorrinKorrin", 16, "MicroMieps");
    EXPECT_GT(one, 0.0f);
    // Twice the text must be about twice as wide; the tolerance of 1.0 leaves room for small
    // differences where the copies join.
    EXPECT_NEAR(two, 2 * one, 1.0f);
    EXPECT_GT(MeasureTextWidth("Korrin", 32, "MicroMieps"), one);
    const float line = MeasureTextHeight("Korrin", 16, "MicroMieps");
    EXPECT_GT(line, 0.0f);
    EXPECT_NEAR(MeasureTextHeight("a\nb", 16, "MicroMieps"), 2 * line, 0.01f);
    // No wrap width: a long line stays one line.
    EXPECT_NEAR(MeasureTextHeight(std::string(400, 'w'), 16, "MicroMieps"), line, 0.01f);
}

TEST_F(SharedUiTest, DrawTextAtUsesItsOwnColourEachTime) {
    ASSERT_TRUE(AddUiFont()) << "the build generates the fonts";
    CreateSharedUiObjects();
    DrawTextAt("red", 10, 20, 0xFFFF0000u, 16, "MicroMieps");
    ASSERT_EQ(NullGetDrawCalls().size(), 1u);
    EXPECT_EQ(NullGetDrawCalls()[0].primitiveCount, 6);  // two triangles a character
    std::vector<uint32_t> colours = LabelColours();
    // Triangles share no vertices, so each character takes 2 * 3 = 6 and "red" takes 18.
    ASSERT_EQ(colours.size(), 18u);
    for (uint32_t c : colours) EXPECT_EQ(c, 0xFFFF0000u);

    DrawTextAt("blue", 10, 40, 0xFF0000FFu, 16, "MicroMieps");
    ASSERT_EQ(NullGetDrawCalls().size(), 2u);
    colours = LabelColours();
    // Four characters give 4 * 6 = 24 vertices. A total of 42 would mean that the second text was
    // added to the first instead of replacing it.
    ASSERT_EQ(colours.size(), 24u);
    for (uint32_t c : colours) EXPECT_EQ(c, 0xFF0000FFu);
    EXPECT_EQ(g_SharedTextLabel->GetX(), 10.0f);
    EXPECT_EQ(g_SharedTextLabel->GetY(), 40.0f);
}
