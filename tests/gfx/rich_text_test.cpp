// Rich text: argument collection, line layout with break candidates, the
// span codes when drawn, and the formatter that reads argument tokens.

#include <gtest/gtest.h>

#include "gfx/rich_text.h"
#include "gfx/shared_ui.h"
#include "gfx_test_support.h"
#include "support/scratch_dir.h"

namespace {

class RichTextTest : public NullDeviceTest {
protected:
    void SetUp() override {
        NullDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(AddUiFont());
        CreateSharedUiObjects();
    }
    void TearDown() override {
        DestroySharedUiObjects();
        NullDeviceTest::TearDown();
    }
    static float Width(const std::string& text, float size = 16.0f) {
        return MeasureTextWidth(text, size, g_UiFontFace);
    }
    // The colour of the first glyph of the last DrawText.
    static uint32_t LastDrawnColour() {
        VertexBufferLock lock(&g_DrawTextLabel->GetVertexBuffer(), false);
        TextVertex* v = nullptr;
        return lock.GetPointer(&v) && v ? v[0].colour : 0;
    }
};

TEST_F(RichTextTest, ArgumentsAreCollectedInCodeOrder) {
    DialogueLine line;
    const TextArgs args = {TextArg::Int('c', 11), TextArg::Int('s', 20), TextArg::String('f', "Transmetals"),
                           TextArg::Int('i', 7), TextArg::String('t', "data\\ui\\x.png"), TextArg::Int('c', 12)};
    line.SetFormat("%c%s%fA%f%s%c %i %t %u %c%x", &args);
    EXPECT_EQ(line.GetFormat(), "%c%s%fA%f%s%c %i %t %u %c%x");
    EXPECT_EQ(line.GetColours(), (std::vector<int>{11, 12}));
    EXPECT_EQ(line.GetSizes(), (std::vector<int>{20}));
    EXPECT_EQ(line.GetFaces(), (std::vector<std::string>{"Transmetals"}));
    EXPECT_EQ(line.GetIntegers(), (std::vector<int>{7}));
    EXPECT_EQ(line.GetImages(), (std::vector<std::string>{"data\\ui\\x.png"}));
    EXPECT_TRUE(line.GetSoldierTypes().empty());  // %u takes none from the formatter's kind of list

    // The same format again: nothing is laid out again.
    const int layouts = line.GetLayoutCount();
    line.SetFormat("%c%s%fA%f%s%c %i %t %u %c%x", &args);
    EXPECT_EQ(line.GetLayoutCount(), layouts);

    line.SetWidth(0.0f);
    EXPECT_EQ(line.GetWidth(), 420.0f);
    line.SetWidth(-5.0f);
    EXPECT_EQ(line.GetWidth(), 420.0f);
    line.SetWidth(200.0f);
    EXPECT_EQ(line.GetWidth(), 200.0f);
}

TEST_F(RichTextTest, SoldierTypeIndicesAreRangeChecked) {
    // A %u takes an argument only when it was collected for 'u'; an index
    // outside the table shows nothing.
    DialogueLine line;
    const TextArgs args = {TextArg::Int('u', 5), TextArg::Int('u', -1)};
    line.SetFormat("%u%u", &args);
    EXPECT_EQ(line.GetSoldierTypes(), (std::vector<int>{5, -1}));
    std::string name = "unchanged";
    EXPECT_FALSE(RichTextSoldierTypeName(5, &name));
    EXPECT_FALSE(RichTextSoldierTypeName(-1, &name));
    EXPECT_EQ(name, "unchanged");
    line.Draw(0, 0);
    EXPECT_TRUE(NullGetDrawCalls().empty());
}

// The names a %u shows come from the lookup handed in (the world's soldier
// table in the game); the index is passed through as it stands.
bool TwoTestNames(int index, std::string* name) {
    if (index != 0 && index != 1) return false;
    *name = index == 0 ? "Scout" : "Medic";
    return true;
}

TEST_F(RichTextTest, SoldierTypeNamesComeFromTheHandedInLookup) {
    std::string name = "unchanged";
    SetRichTextSoldierTypeNames(nullptr);
    EXPECT_FALSE(RichTextSoldierTypeName(0, &name));
    EXPECT_EQ(name, "unchanged");

    SetRichTextSoldierTypeNames(&TwoTestNames);
    EXPECT_TRUE(RichTextSoldierTypeName(1, &name));
    EXPECT_EQ(name, "Medic");
    EXPECT_FALSE(RichTextSoldierTypeName(2, &name));
    DialogueLine line;
    const TextArgs args = {TextArg::Int('u', 0)};
    line.SetFormat("%u", &args);
    line.Draw(0, 0);
    EXPECT_FALSE(NullGetDrawCalls().empty());  // the name is drawn
    SetRichTextSoldierTypeNames(nullptr);
}

TEST_F(RichTextTest, FormatterTakesOneTokenPerOpeningCode) {
    DialogueLine line;
    TextFormatter(&line).Format("%cRed%c %s%i%s kills %t %u", "-16776961 24  5 data\\ui\\kill.png 3");
    EXPECT_EQ(line.GetColours(), (std::vector<int>{-16776961}));
    EXPECT_EQ(line.GetSizes(), (std::vector<int>{24}));
    EXPECT_EQ(line.GetIntegers(), (std::vector<int>{5}));
    EXPECT_EQ(line.GetImages(), (std::vector<std::string>{"data\\ui\\kill.png"}));
    EXPECT_TRUE(line.GetSoldierTypes().empty());

    // Fewer tokens than codes: the later codes get nothing, and the line
    // still lays out and draws.
    DialogueLine shortLine;
    TextFormatter(&shortLine).Format("%c%i %i %f%t", "255");
    EXPECT_EQ(shortLine.GetColours(), (std::vector<int>{255}));
    EXPECT_TRUE(shortLine.GetIntegers().empty());
    EXPECT_TRUE(shortLine.GetFaces().empty());
    shortLine.Draw(0, 0);
    ASSERT_EQ(shortLine.GetLines().size(), 1u);
    EXPECT_EQ(shortLine.GetLines()[0], "%c%i %i %f%t");
}

TEST_F(RichTextTest, WordsAndItemsThatDoNotFitMoveToTheNextLine) {
    DialogueLine words;
    words.SetWidth(Width("hello wor"));
    words.SetFormat("hello world", nullptr);
    ASSERT_EQ(words.GetLines().size(), 2u);
    EXPECT_EQ(words.GetLines()[0], "hello ");  // the space stays behind
    EXPECT_EQ(words.GetLines()[1], "world");
    EXPECT_EQ(words.GetLineHeights(), (std::vector<int>{16, 16}));

    DialogueLine number;
    number.SetWidth(Width("ab ") + Width("12345") - 1.0f);
    const TextArgs args = {TextArg::Int('i', 12345)};
    number.SetFormat("ab %i", &args);
    ASSERT_EQ(number.GetLines().size(), 2u);
    EXPECT_EQ(number.GetLines()[0], "ab ");
    EXPECT_EQ(number.GetLines()[1], "%i");

    DialogueLine fits;
    fits.SetWidth(Width("ab 12345") + 1.0f);
    fits.SetFormat("ab %i", &args);
    EXPECT_EQ(fits.GetLines().size(), 1u);

    // A wrap right at the last space leaves no empty last line.
    DialogueLine trailing;
    trailing.SetWidth(Width("ab") + 1.0f);
    trailing.SetFormat("ab ", nullptr);
    EXPECT_EQ(trailing.GetLines(), (std::vector<std::string>{"ab "}));
    EXPECT_EQ(trailing.GetLineHeights().size(), 1u);
}

TEST_F(RichTextTest, SizeSpansSetLineHeights) {
    const TextArgs args = {TextArg::Int('s', 30)};
    DialogueLine line;
    line.SetWidth(Width("big wo", 30.0f));
    line.SetFormat("%sbig words%s", &args);
    EXPECT_EQ(line.GetLines(), (std::vector<std::string>{"%sbig ", "words%s"}));
    EXPECT_EQ(line.GetLineHeights(), (std::vector<int>{30, 30}));

    // Outside the span the default size measures the text.
    DialogueLine plain;
    plain.SetWidth(Width("big wo", 30.0f));
    plain.SetFormat("big words", nullptr);
    EXPECT_EQ(plain.GetLines().size(), 1u);
    EXPECT_EQ(plain.GetLineHeights(), (std::vector<int>{16}));
    plain.SetDefaultSize(24);
    plain.SetFormat("big  words", nullptr);
    EXPECT_EQ(plain.GetLineHeights()[0], 24);
}

TEST_F(RichTextTest, ColourSpansAlternateOpeningAndClosing) {
    DialogueLine line;
    const TextArgs args = {TextArg::Int('c', static_cast<int>(0xFF0000FFu)), TextArg::Int('c', static_cast<int>(0xFF00FF00u))};
    line.SetFormat("%ca%cb%cc", &args);
    line.Draw(10, 100);
    EXPECT_EQ(NullGetDrawCalls().size(), 3u);
    EXPECT_EQ(LastDrawnColour(), 0xFF00FF00u);  // the third %c opens with the second colour

    DialogueLine closed;
    closed.SetFormat("%ca%cb", &args);
    closed.Draw(10, 100);
    EXPECT_EQ(LastDrawnColour(), 0xFFFFFFFFu);  // after the closing code: white
}

TEST_F(RichTextTest, LinesAreStackedByHalfHeights) {
    DialogueLine line;
    line.SetWidth(Width("one two") - 1.0f);
    line.SetFormat("one two", nullptr);
    ASSERT_EQ(line.GetLines().size(), 2u);
    line.Draw(50, 100);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    // The bottom-right corner of the run's first glyph, one glyph side below
    // and right of the run's corner: its top is centre - height / 2 + the
    // texel offset (the second centre is 100 + 16/2 + 16/2).
    VertexBufferLock lock(&g_DrawTextLabel->GetVertexBuffer(), false);
    TextVertex* v = nullptr;
    ASSERT_TRUE(lock.GetPointer(&v));
    EXPECT_FLOAT_EQ(v[5].y, 116.0f - 8.0f + 0.005f + 16.0f);
    EXPECT_FLOAT_EQ(v[5].x, 50.005f + 16.0f);
}

TEST_F(RichTextTest, InlineImagesAreLoadedIntoTheSharedTextureAndDrawn) {
    ScratchDir scratch;
    ScopedWorkingDir inScratch(scratch.Path());
    ASSERT_TRUE(inScratch.Active());
    ASSERT_TRUE(WriteWholeFile("pic.png", MakePng(32, 8, 8, 6, std::string(32 * 8 * 4, '\x40'))));

    DialogueLine line;
    const TextArgs args = {TextArg::String('t', "pic.png")};
    line.SetWidth(Width("ab") + 31.0f);  // the 32-wide image does not fit after "ab"
    line.SetFormat("ab%t", &args);
    ASSERT_EQ(line.GetLines(), (std::vector<std::string>{"ab", "%t"}));
    EXPECT_EQ(line.GetLineHeights()[1], 8);
    EXPECT_EQ(g_SharedTexture->GetWidth(), 32);

    NullClearLog();
    line.Draw(0, 40);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    const NullDrawCall& sprite = calls[1];
    EXPECT_EQ(sprite.kind, NullDrawKind::Immediate);
    ASSERT_EQ(sprite.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(sprite.vertices[0].position.x, 0.0f);   // centred at pen + 16
    EXPECT_FLOAT_EQ(sprite.vertices[2].position.x, 32.0f);
    EXPECT_FLOAT_EQ(sprite.vertices[0].position.y, 40.0f + 16 / 2 + 8 / 2 - 4.0f);

    // Names from data files never leave the game's folders.
    DialogueLine escape;
    const TextArgs bad = {TextArg::String('t', "..\\pic.png")};
    g_SharedTexture->Release();
    escape.SetFormat("%t", &bad);
    EXPECT_EQ(g_SharedTexture->GetWidth(), 0);
}

}  // namespace
