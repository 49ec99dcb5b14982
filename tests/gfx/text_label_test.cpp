// Text labels: line breaking, bounds, colours and the glyph quads they build.
#include <cstring>

#include <gtest/gtest.h>

#include "gfx/font_atlas.h"
#include "gfx/text_label.h"
#include "gfx_test_support.h"

namespace {

class TextLabelTest : public NullDeviceTest {
protected:
    // Size 10, fixed pitch 0.5: every character advances 5 pixels.
    static TextLabel Fixed(const std::string& text, int wrap = 0) {
        TextLabel label(text);
        label.SetSize(10.0f);
        label.SetFixedPitch(true, 0.5f);
        label.SetWrapWidth(wrap);
        return label;
    }
    static std::vector<std::string> Lines(TextLabel& label, bool withColours = false) {
        std::vector<std::string> lines;
        int start = 0;
        for (int guard = 0; guard < 100; ++guard) {
            int consumed = 0;
            float width = 0;
            std::string line;
            const bool more = label.NextLine(start, &consumed, &line, &width, withColours);
            if (more || !line.empty()) lines.push_back(line);
            start += consumed;
            if (!more) break;
        }
        return lines;
    }
    static void Bounds(TextLabel& label, float* w, float* h) {
        float l, t, r, b;
        label.GetBounds(&l, &t, &r, &b);
        *w = r - l;
        *h = b - t;
    }
    // The vertices of the label's last build.
    static std::vector<TextVertex> Vertices(TextLabel& label) {
        std::vector<TextVertex> out(static_cast<size_t>(label.GetVertexCount()));
        VertexBufferLock lock(&label.GetVertexBuffer(), false);
        TextVertex* p = nullptr;
        if (lock.GetPointer(&p) && p) std::memcpy(out.data(), p, out.size() * sizeof(TextVertex));
        return out;
    }
};

TEST_F(TextLabelTest, LineBreaking) {
    const struct {
        const char* name;
        const char* text;
        int wrap;
        std::vector<std::string> lines;
        float width, height;
    } cases[] = {
        {"newline only", "ab\ncd", 0, {"ab", "cd"}, 10, 20},
        {"trailing newline adds no line", "abc\n", 0, {"abc"}, 15, 10},
        {"empty line between", "ab\n\ncd", 0, {"ab", "", "cd"}, 10, 30},
        {"long word broken inside", "abcdef", 12, {"ab", "cd", "ef"}, 12, 30},
        {"wrap keeps the space", "ab cd", 17, {"ab ", "cd"}, 17, 20},
        {"the first character always fits", "ab", 3, {"a", "b"}, 3, 20},
        {"control characters are skipped", "a\tb\rc", 0, {"abc"}, 15, 10},
        {"no wrap below the width", "abc", 16, {"abc"}, 15, 10},
        {"empty text", "", 0, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLabel label = Fixed(c.text, c.wrap);
        EXPECT_EQ(Lines(label), c.lines);
        float w, h;
        Bounds(label, &w, &h);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
    }
}

TEST_F(TextLabelTest, BoundsStartAtThePositionAndSurviveNoAtlas) {
    TextLabel label = Fixed("abcd");
    label.SetPosition(100, 50);
    float l, t, r, b;
    label.GetBounds(&l, &t, &r, &b);
    EXPECT_EQ(l, 100);
    EXPECT_EQ(t, 50);
    EXPECT_EQ(r, 120);
    EXPECT_EQ(b, 60);
    label.SetSize(1.9f);  // no atlas for this size
    label.GetBounds(&l, &t, &r, &b);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(b, 50);
    int consumed = -1;
    float width = -1;
    std::string line = "x";
    EXPECT_FALSE(label.NextLine(1, &consumed, &line, &width, false));
    EXPECT_EQ(consumed, 3);
    EXPECT_TRUE(line.empty());
}

TEST_F(TextLabelTest, ProportionalAdvanceScalesTheMeasuredWidths) {
    ASSERT_TRUE(AddUiFont());
    TextLabel label("W");
    label.SetFont("MicroMieps");
    label.SetSize(12.0f);
    float w, h;
    Bounds(label, &w, &h);
    FontAtlas* atlas = label.GetAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->glyphHeight, 12);
    EXPECT_FLOAT_EQ(w, static_cast<float>(atlas->widths['W']));  // widths / 12 x 12
    EXPECT_FLOAT_EQ(h, 12.0f);
    label.SetSize(50.0f);  // cell 64: widths / 64 x 50
    Bounds(label, &w, &h);
    ASSERT_EQ(label.GetAtlas()->glyphHeight, 64);
    EXPECT_FLOAT_EQ(w, label.GetAtlas()->widths['W'] / 64.0f * 50.0f);
}

TEST_F(TextLabelTest, ColourEntries) {
    TextLabel label = Fixed("");
    label.PushColour(0xFF0000FFu);
    label.Append(TextLabel("ab"));
    label.PushColour(0xFF00FF00u);
    label.PushColour(0xFFFF0000u);  // a second push at the same length replaces the first
    label.Append(TextLabel("cd"));
    ASSERT_EQ(label.GetColours().size(), 2u);
    EXPECT_EQ(label.GetColours()[0].position, 0);
    EXPECT_EQ(label.GetColours()[1].position, 2);
    EXPECT_EQ(label.GetColours()[1].colour, 0xFFFF0000u);
    EXPECT_EQ(label.GetText(), "abcd");

    // The colours land in the glyph quads, and carry across lines.
    label.SetWrapWidth(12);
    label.Draw();
    const std::vector<TextVertex> v = Vertices(label);
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    EXPECT_EQ(v[11].colour, 0xFF0000FFu);
    EXPECT_EQ(v[12].colour, 0xFFFF0000u);
    EXPECT_EQ(v[23].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(v[17].y, 20.005f);  // "cd" on the second line (bottom-right corner)

    // A label without entries draws in light grey.
    TextLabel plain = Fixed("x");
    plain.Draw();
    EXPECT_EQ(Vertices(plain)[0].colour, TextLabel::kDefaultColour);
}

TEST_F(TextLabelTest, AppendMergesAColourAtTheSeam) {
    TextLabel a = Fixed("");
    a.PushColour(1);
    a.Append(TextLabel("ab"));
    a.PushColour(2);  // at position 2
    TextLabel b = Fixed("");
    b.PushColour(3);
    b.Append(TextLabel("cd"));
    a.Append(b);
    ASSERT_EQ(a.GetColours().size(), 2u);
    EXPECT_EQ(a.GetColours()[1].position, 2);
    EXPECT_EQ(a.GetColours()[1].colour, 3u);

    TextLabel sum = Fixed("x") + b;
    EXPECT_EQ(sum.GetText(), "xcd");
    ASSERT_EQ(sum.GetColours().size(), 1u);
    EXPECT_EQ(sum.GetColours()[0].position, 1);

    // Setting the text keeps only an entry at position 0.
    a.SetText("new");
    ASSERT_EQ(a.GetColours().size(), 1u);
    EXPECT_EQ(a.GetColours()[0].colour, 1u);
    sum.SetText("other");
    EXPECT_TRUE(sum.GetColours().empty());

    // Copies keep the style and the colours.
    TextLabel copy(a);
    EXPECT_EQ(copy.GetColours().size(), 1u);
    EXPECT_EQ(copy.GetSize(), 10.0f);
    EXPECT_TRUE(copy.IsFixedPitch());
}

TEST_F(TextLabelTest, QuadsAreLineHeightSquaresFromTheAtlasGrid) {
    TextLabel label = Fixed(std::string(1, static_cast<char>(200)) + "A");
    label.SetPosition(20, 30);
    label.Draw();
    const std::vector<TextVertex> v = Vertices(label);
    ASSERT_EQ(v.size(), 12u);
    // Size 10 uses 16-texel cells: half a texel is 1/512 of the atlas and
    // 10/32 of a pixel. The top and left edges leave out that half texel of
    // the cell (its empty border), so a filtered atlas never blends in the
    // cells above and to the left; position and texture coordinate move
    // alike, so the cell keeps its place and scale.
    const float halfTexel = 1.0f / 512.0f, halfPixel = 10.0f / 32.0f;
    // Code 200: column 8, row 12.
    EXPECT_FLOAT_EQ(v[0].u, 8.0f / 16.0f + halfTexel);
    EXPECT_FLOAT_EQ(v[0].v, 12.0f / 16.0f + halfTexel);
    EXPECT_FLOAT_EQ(v[5].u, 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(v[5].v, 13.0f / 16.0f);
    // Top-left, top-right, bottom-left; bottom-left, top-right, bottom-right.
    EXPECT_FLOAT_EQ(v[0].x, 20.005f + halfPixel);
    EXPECT_FLOAT_EQ(v[0].y, 30.005f + halfPixel);
    EXPECT_FLOAT_EQ(v[1].x, 30.005f);
    EXPECT_FLOAT_EQ(v[1].y, 30.005f + halfPixel);
    EXPECT_FLOAT_EQ(v[1].u, 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(v[1].v, 12.0f / 16.0f + halfTexel);
    EXPECT_FLOAT_EQ(v[2].x, 20.005f + halfPixel);
    EXPECT_FLOAT_EQ(v[2].y, 40.005f);
    EXPECT_FLOAT_EQ(v[2].u, 8.0f / 16.0f + halfTexel);
    EXPECT_FLOAT_EQ(v[5].x, 30.005f);
    EXPECT_FLOAT_EQ(v[5].y, 40.005f);
    // One scale over the whole quad: a pixel is 1/160 of the atlas.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].u - 8.0f / 16.0f, (v[i].x - 20.005f) / 160.0f, 1e-6f) << "vertex " << i;
        EXPECT_NEAR(v[i].v - 12.0f / 16.0f, (v[i].y - 30.005f) / 160.0f, 1e-6f) << "vertex " << i;
    }
    // 'A' (65: column 1, row 4) starts one advance later.
    EXPECT_FLOAT_EQ(v[6].x, 25.005f + halfPixel);
    EXPECT_FLOAT_EQ(v[6].u, 1.0f / 16.0f + halfTexel);
    EXPECT_FLOAT_EQ(v[6].v, 4.0f / 16.0f + halfTexel);

    ASSERT_EQ(NullGetDrawCalls().size(), 1u);
    const NullDrawCall& call = NullGetDrawCalls().back();
    EXPECT_EQ(call.kind, NullDrawKind::Triangles);
    EXPECT_EQ(call.primitiveCount, 4);
    EXPECT_EQ(call.cullMode, kCullNone);
    EXPECT_EQ(call.textures[0], NullGetBoundTexture(0));
    EXPECT_NE(call.textures[0], nullptr);
    // The text shader is in use when its file loaded (it does from the
    // source tree), else the fixed-function pipeline.
    ASSERT_NE(g_TextShader, nullptr);
    EXPECT_EQ(call.program, g_TextShader->IsLoaded() ? g_TextShader : nullptr);
    ASSERT_NE(call.vertexBuffer, nullptr);
    ASSERT_NE(label.GetVertexBuffer().GetFormat(), nullptr);
    EXPECT_EQ(label.GetVertexBuffer().GetStride(), 20);
    EXPECT_EQ(label.GetVertexBuffer().GetVertexCount(), 12 + 192);
}

TEST_F(TextLabelTest, BufferFailuresLeaveNoVerticesAndRetry) {
    TextLabel label = Fixed("abc");
    NullGetFaults().vertexBufferCreate = true;
    GfxSetCullMode(kCullBack);
    label.Draw();
    EXPECT_EQ(label.GetVertexCount(), 0);
    EXPECT_TRUE(NullGetDrawCalls().empty());
    // Nothing was built, but the draw's states are set all the same.
    EXPECT_EQ(GfxGetCullMode(), kCullNone);
    EXPECT_NE(NullGetBoundTexture(0), nullptr) << "the atlas on stage 0";
    NullGetFaults().vertexBufferCreate = false;
    label.Draw();
    EXPECT_EQ(label.GetVertexCount(), 18);
    EXPECT_EQ(NullGetDrawCalls().size(), 1u);
    TextLabel empty = Fixed("");
    empty.Draw();
    EXPECT_EQ(NullGetDrawCalls().size(), 1u);
}

TEST_F(TextLabelTest, DrawTextDrawsOnceInItsColour) {
    DrawText("hi", 5, 6, 0xFF112233u, 16.0f, "");
    ASSERT_NE(g_DrawTextLabel, nullptr);
    ASSERT_EQ(NullGetDrawCalls().size(), 1u);
    EXPECT_EQ(NullGetDrawCalls()[0].primitiveCount, 4);
    EXPECT_TRUE(g_DrawTextLabel->GetVertexBuffer().IsDynamic());
    const std::vector<TextVertex> v = Vertices(*g_DrawTextLabel);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFF112233u);
    EXPECT_FLOAT_EQ(v[5].x, 5.005f + 16.0f);  // bottom-right corner
    EXPECT_FLOAT_EQ(v[5].y, 6.005f + 16.0f);
    DrawText("x", 0, 0, 0xFF445566u, 16.0f, "");
    EXPECT_EQ(Vertices(*g_DrawTextLabel)[0].colour, 0xFF445566u);
    // The shared label goes with the shutdown callbacks.
    GfxShutdown();
    EXPECT_EQ(g_DrawTextLabel, nullptr);
}

}  // namespace
