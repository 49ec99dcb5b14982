// Text labels through the font atlases and the text shader, and rich text
// (colour, size and image spans, numbers, wrapping).
#include <algorithm>

#include "gfx/rich_text.h"
#include "gfx/text_label.h"
#include "visual/visual_env.h"

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kYellow{255, 255, 0};

// Text pixels of a colour: anti-aliased edges blend with the background, so
// the test asks for a clear lean towards the colour.
PixelTest Ink(const Rgb& c) {
    return [c](const Rgb& p) {
        const Rgb mixed{(c.r + kBackground.r) / 2, (c.g + kBackground.g) / 2, (c.b + kBackground.b) / 2};
        return Near(p, c, 90) || Near(p, mixed, 24);
    };
}

PixelTest Solid(const Rgb& c) { return NearTo(c, 70); }

Rect Grow(const Rect& r, int n) { return Rect{r.x - n, r.y - n, r.w + 2 * n, r.h + 2 * n}; }

Rect LabelBounds(TextLabel& label) {
    float l = 0, t = 0, r = 0, b = 0;
    label.GetBounds(&l, &t, &r, &b);
    return Rect{int(l), int(t), int(r - l + 0.999f), int(b - t + 0.999f)};
}

}  // namespace

TEST_F(VisualTest, TextLabels) {
    // One colour through the shared DrawText label.
    DrawText("HHHH", 20, 20, Packed(kRed), 32, g_UiFontFace);
    ASSERT_NE(nullptr, g_DrawTextLabel);
    const Rect hBox = LabelBounds(*g_DrawTextLabel);

    // Two colours in one label.
    TextLabel two;
    two.SetFont(g_UiFontFace);
    two.SetSize(32);
    two.SetPosition(20, 80);
    two.PushColour(Packed(kGreen));
    two.Append(TextLabel("EEE"));
    two.PushColour(Packed(kBlue));
    two.Append(TextLabel("EEE"));
    two.Draw();
    const Rect twoBox = LabelBounds(two);

    // Wrapped to 120 pixels.
    TextLabel wrapped;
    wrapped.SetFont(g_UiFontFace);
    wrapped.SetSize(20);
    wrapped.SetPosition(20, 150);
    wrapped.SetWrapWidth(120);
    wrapped.PushColourFloat(1, 1, 1, 1);
    wrapped.Append(TextLabel("alpha beta gamma delta epsilon"));
    wrapped.Draw();
    const Rect wrapBox = LabelBounds(wrapped);

    // The second face.
    DrawText("HHHH", 320, 20, Packed(kYellow), 32, "Transmetals");
    const Rect faceBox = LabelBounds(*g_DrawTextLabel);

    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    // HHHH: red ink inside the label's box, as four letters of two stems.
    ASSERT_FALSE(hBox.Empty()) << "DrawText label has no bounds";
    const Rect hInk = Bounds(f, Grow(hBox, 40), Ink(kRed));
    ASSERT_FALSE(hInk.Empty()) << "no red text drawn near " << ToString(hBox);
    EXPECT_EQ(0, CountOutside(f, Grow(hBox, 40), Grow(hBox, 3), Ink(kRed)))
        << "red ink outside the label box " << ToString(hBox) << "; ink spans " << ToString(hInk);
    EXPECT_GT(hInk.w, hBox.w / 2) << "ink " << ToString(hInk) << " in box " << ToString(hBox);
    EXPECT_GT(hInk.h, 12) << "ink " << ToString(hInk);
    const double cover = Share(f, hInk, Ink(kRed));
    EXPECT_GT(cover, 0.15) << "the glyphs are hollow";
    EXPECT_LT(cover, 0.8) << "a filled block instead of letters";
    EXPECT_EQ(8, RunsAlongRow(f, hInk.y + hInk.h / 4, hInk.x - 1, hInk.Right() + 1, Ink(kRed)))
        << "stems along the upper quarter of HHHH";

    // Green first, then blue, each of three letters.
    const Rect green = Bounds(f, Grow(twoBox, 10), Ink(kGreen));
    const Rect blue = Bounds(f, Grow(twoBox, 10), Ink(kBlue));
    ASSERT_FALSE(green.Empty()) << "no green text";
    ASSERT_FALSE(blue.Empty()) << "no blue text";
    EXPECT_LT(green.Right(), blue.x) << "green " << ToString(green) << " blue " << ToString(blue);
    EXPECT_EQ(3, RunsAlongRow(f, green.y + green.h / 2, green.x - 1, green.Right() + 1, Ink(kGreen)))
        << "three green stems";
    EXPECT_EQ(3, RunsAlongRow(f, blue.y + blue.h / 2, blue.x - 1, blue.Right() + 1, Ink(kBlue)))
        << "three blue stems";

    // The wrapped label breaks into several lines no wider than the wrap.
    const Rect whiteInk = Bounds(f, Grow(wrapBox, 10), Ink(kWhite));
    ASSERT_FALSE(whiteInk.Empty()) << "no wrapped text";
    EXPECT_LE(whiteInk.w, 124) << "wrapped ink " << ToString(whiteInk);
    EXPECT_GE(RowBands(f, Grow(wrapBox, 4), Ink(kWhite)), 3) << "lines of the wrapped label";

    // The other face draws too, with its own ink.
    const Rect yellowInk = Bounds(f, Grow(faceBox, 10), Ink(kYellow));
    EXPECT_FALSE(yellowInk.Empty()) << "nothing drawn in the Transmetals face";

    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight}, {hBox, twoBox, wrapBox, faceBox}, 3));
}

TEST_F(VisualTest, RichText) {
    DialogueLine spans;
    spans.SetDefaultSize(24);
    spans.SetWidth(600);
    const TextArgs spanArgs = {TextArg::Int('c', int(Packed(kRed))), TextArg::Int('i', 42),
                               TextArg::Int('c', int(Packed(kBlue)))};
    spans.SetFormat("%cRED%c %i %cBLUE%c", &spanArgs);
    spans.Draw(20, 40);

    DialogueLine sizes;
    sizes.SetDefaultSize(16);
    sizes.SetWidth(600);
    const TextArgs sizeArgs = {TextArg::Int('s', 48)};
    sizes.SetFormat("HH %sHH%s", &sizeArgs);
    sizes.Draw(20, 120);

    DialogueLine wrapped;
    wrapped.SetDefaultSize(20);
    wrapped.SetWidth(150);
    wrapped.SetFormat("one two three four five six seven eight", nullptr);
    wrapped.Draw(20, 200);

    DialogueLine image;
    image.SetDefaultSize(20);
    const TextArgs imageArgs = {TextArg::String('t', "data\\models\\props\\crate.png")};
    image.SetFormat("%t", &imageArgs);
    image.Draw(400, 200);

    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    // Red word, white number, blue word, left to right on one line.
    const Rect band{0, 10, kScreenWidth, 60};
    const Rect red = Bounds(f, band, Ink(kRed));
    const Rect number = Bounds(f, band, Solid(kWhite));
    const Rect blue = Bounds(f, band, Ink(kBlue));
    ASSERT_FALSE(red.Empty()) << "no red span";
    ASSERT_FALSE(number.Empty()) << "no %i number";
    ASSERT_FALSE(blue.Empty()) << "no blue span";
    EXPECT_LT(red.Right(), number.x) << "red " << ToString(red) << " number " << ToString(number);
    EXPECT_LT(number.Right(), blue.x) << "number " << ToString(number) << " blue " << ToString(blue);
    EXPECT_NEAR(40, red.y + red.h / 2, 10) << "the first line is centred on y = 40: " << ToString(red);

    // The %s span is taller than the default size before it.
    const Rect sizeInk = Bounds(f, Rect{0, 80, kScreenWidth, 90}, Solid(kWhite));
    ASSERT_FALSE(sizeInk.Empty()) << "no sized text";
    const int split = sizeInk.x + sizeInk.w / 4;
    const Rect small = Bounds(f, Rect{sizeInk.x, 80, split - sizeInk.x, 90}, Solid(kWhite));
    const Rect big = Bounds(f, Rect{split + 10, 80, sizeInk.Right() - split - 10, 90}, Solid(kWhite));
    ASSERT_FALSE(small.Empty());
    ASSERT_FALSE(big.Empty());
    EXPECT_GT(big.h, small.h * 2) << "small " << ToString(small) << " big " << ToString(big);

    // Wrapped: several lines, none wider than 150 pixels.
    EXPECT_GE(wrapped.GetLines().size(), 3u);
    const Rect wrapArea{10, 170, 300, 200};
    const Rect wrapInk = Bounds(f, wrapArea, Ink(kWhite));
    ASSERT_FALSE(wrapInk.Empty()) << "no wrapped text";
    EXPECT_LE(wrapInk.w, 154) << ToString(wrapInk);
    EXPECT_EQ(int(wrapped.GetLines().size()), RowBands(f, wrapArea, Ink(kWhite)));

    // The inline image at its pixel size, centred on the line.
    const auto brown = [](const Rgb& p) { return p.r > p.g && p.g > p.b && p.r - p.b > 30; };
    const Rect crate = Bounds(f, Rect{380, 150, 100, 100}, brown);
    ASSERT_FALSE(crate.Empty()) << "no %t image";
    EXPECT_NEAR(32, crate.w, 1);
    EXPECT_NEAR(32, crate.h, 1);
    EXPECT_NEAR(400, crate.x, 1);
    EXPECT_NEAR(200, crate.y + crate.h / 2, 2);

    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight},
                             {Rect{10, 10, 620, 60}, Rect{10, 80, 620, 90}, wrapArea, crate}, 2));
}

// Each glyph's quad shows its own atlas cell only: the cell above "o" holds
// "_" and the one above "w" holds "g", whose ink lies on the bottom edge of
// their cells, so a quad that samples across its cell's top edge shows a
// thin line over the letter. Zoomed in, a letter of the x-height must be one
// band of ink with clean background above it, at every size (point and
// filtered atlases) and at whole and fractional positions.
TEST_F(VisualTest, GlyphsShowNothingOfTheCellAbove) {
    struct Case {
        float size;
        float y;
    };
    const Case cases[] = {{16, 20}, {20, 20.5f}, {24, 20.3f}, {34, 20}, {40, 20.7f}, {48, 20},
                          {64, 120.5f}, {90, 120}, {130, 230.25f}, {160, 230}};
    const char* const letters[] = {"o", "w"};
    struct Drawn {
        Rect quad;
        float size;
        const char* letter;
    };
    std::vector<Drawn> drawn;
    float x = 10;
    float rowY = 0;
    for (const Case& c : cases) {
        if (c.y > rowY + 50) x = 10;
        rowY = c.y;
        for (const char* letter : letters) {
            DrawText(letter, x, c.y, Packed(kWhite), c.size, g_UiFontFace);
            drawn.push_back({Rect{int(x), int(c.y), int(c.size) + 1, int(c.size) + 1}, c.size, letter});
            x += c.size + 8;
        }
    }

    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());
    const PixelTest ink = Differs(kBackground, 16);
    for (const Drawn& d : drawn) {
        const Rect glyph = Bounds(f, d.quad, ink);
        ASSERT_FALSE(glyph.Empty()) << "\"" << d.letter << "\" at size " << d.size << " not drawn in "
                                    << ToString(d.quad);
        EXPECT_EQ(1, RowBands(f, d.quad, ink))
            << "\"" << d.letter << "\" at size " << d.size << ": marks apart from the letter in " << ToString(d.quad)
            << ", ink spans " << ToString(glyph);
        // A small letter: its top lies well below the top of its quad.
        EXPECT_GT(glyph.y - d.quad.y, int(d.size * 0.25f))
            << "\"" << d.letter << "\" at size " << d.size << ": ink reaches the top of its quad " << ToString(d.quad)
            << ": " << ToString(glyph);
    }
}
