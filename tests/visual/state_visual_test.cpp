// Vertex and index buffers, and the render states every drawing relies on:
// culling, depth test, colour write and stencil.
#include <algorithm>
#include <cstring>

#include "platform/renderer.h"
#include "visual/visual_env.h"

namespace {

// Draws boxes at fixed pixel positions and judges the result from one grabbed frame per test. The
// first test fills GPU buffers through scoped locks, binds them and draws a quad with indices and
// one without. The second sends immediate-mode boxes through changing render states. Those states
// outlast the box they were set for, so each step sets or restores what the next one needs, and
// checks wait until all drawing is done and grabbed.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kYellow{255, 255, 0};

// Copied byte for byte into vertex buffers, so field order must match ColouredFormat: three
// position floats, then the packed colour. 3 * 4 + 4 gives the 16 bytes asserted below, and sizeof
// is also passed as the stride.
struct ColouredVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(ColouredVertex) == 16, "vertex layout");

// The format is built on the first call and the same object is returned afterwards, so the
// reference stays valid after the call.
const VertexFormat& ColouredFormat() {
    static const VertexFormat format = {{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};
    return format;
}

// A pixel rectangle in immediate mode at depth z; clockwise on screen
// unless `anticlockwise`.
void Box(const Rect& r, uint32_t colour, float z = 0.0f, bool anticlockwise = false) {
    const float x0 = float(r.x), y0 = float(r.y), x1 = float(r.Right()), y1 = float(r.Bottom());
    // The fan starts at the top-left corner in both cases; visiting bottom-left before top-right
    // is what reverses the winding. Colour and depth are the same at all four corners.
    GfxBegin(kPrimitiveTriangleFan);
    GfxColorPacked(colour);
    GfxVertex3f(x0, y0, z);
    if (anticlockwise) {
        GfxVertex3f(x0, y1, z);
        GfxVertex3f(x1, y1, z);
        GfxVertex3f(x1, y0, z);
    } else {
        GfxVertex3f(x1, y0, z);
        GfxVertex3f(x1, y1, z);
        GfxVertex3f(x0, y1, z);
    }
    GfxEnd();
}

// The shared part of two rectangles. When they don't meet, the size is clamped to 0 instead of
// going negative, though x and y still hold the larger left and top.
Rect Overlap(const Rect& a, const Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.Right(), b.Right()), y1 = std::min(a.Bottom(), b.Bottom());
    return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

TEST_F(VisualTest, VertexAndIndexBuffers) {
    GfxSetEnabled(kRenderCapDepthTest, false);
    const Rect indexed{20, 20, 120, 80};
    const Rect listed{180, 20, 120, 80};

    // Four corners, two indexed triangles: top-left red, top-right green,
    // bottom-right blue, bottom-left white.
    VertexBuffer quad;
    ASSERT_TRUE(quad.Create(4, ColouredFormat(), sizeof(ColouredVertex), false, true));
    {
        // The inner braces end the lock before the buffer is bound and drawn.
        VertexBufferLock lock(&quad, false);
        ColouredVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        const float x0 = float(indexed.x), y0 = float(indexed.y);
        const float x1 = float(indexed.Right()), y1 = float(indexed.Bottom());
        const ColouredVertex corners[4] = {{x0, y0, 0, Packed(kRed)},
                                           {x1, y0, 0, Packed(kGreen)},
                                           {x1, y1, 0, Packed(kBlue)},
                                           {x0, y1, 0, Packed(kWhite)}};
        std::memcpy(v, corners, sizeof(corners));
    }
    IndexBuffer indices;
    ASSERT_TRUE(indices.Create(6, false, true));
    {
        IndexBufferLock lock(&indices, false);
        uint16_t* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        // Both triangles run clockwise and share the diagonal from corner 0 to corner 2, so four
        // vertices cover the whole quad.
        const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(p, order, sizeof(order));
    }
    quad.Bind();
    indices.Bind();
    GfxDrawIndexedTriangles(2);

    // Six vertices, two triangles without indices, all yellow.
    VertexBuffer triangles;
    // The flag after the stride and the lock's flag are both true here and both false for the
    // quad, so the two draws cover both settings.
    ASSERT_TRUE(triangles.Create(6, ColouredFormat(), sizeof(ColouredVertex), true, true));
    {
        VertexBufferLock lock(&triangles, true);
        ColouredVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        const float x0 = float(listed.x), y0 = float(listed.y);
        const float x1 = float(listed.Right()), y1 = float(listed.Bottom());
        const uint32_t c = Packed(kYellow);
        const ColouredVertex list[6] = {{x0, y0, 0, c}, {x1, y0, 0, c}, {x1, y1, 0, c},
                                        {x0, y0, 0, c}, {x1, y1, 0, c}, {x0, y1, 0, c}};
        std::memcpy(v, list, sizeof(list));
    }
    triangles.Bind();
    GfxDrawTriangles(2, 0);
    // Both bindings are dropped while the local buffers still exist.
    GfxUnbindVertexBuffer();
    GfxUnbindIndexBuffer();
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    const struct {
        int x, y;
        Rgb c;
        const char* name;
    } corners[] = {{indexed.x + 3, indexed.y + 3, kRed, "top-left"},
                   {indexed.Right() - 4, indexed.y + 3, kGreen, "top-right"},
                   {indexed.Right() - 4, indexed.Bottom() - 4, kBlue, "bottom-right"},
                   {indexed.x + 3, indexed.Bottom() - 4, kWhite, "bottom-left"}};
    // Samples sit 3 pixels inside each corner, where blending has already begun: green at the top
    // right falls from 255 to about 236, hence the wide tolerance of 40.
    for (const auto& c : corners)
        EXPECT_TRUE(Near(f.At(c.x, c.y), c.c, 40)) << "indexed quad " << c.name << " is " << ToString(f.At(c.x, c.y));
    // The blended quad has no single colour to match, so each inner pixel need only differ from
    // the background. Exactly 1.0 means one missed pixel fails, for example along the diagonal.
    EXPECT_EQ(1.0, Share(f, indexed.Inset(1), Differs(kBackground, 6))) << "holes in the indexed quad";
    EXPECT_EQ(1.0, Share(f, listed.Inset(1), NearTo(kYellow, 8))) << "triangle list " << ToString(Mean(f, listed));
    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight}, {indexed, listed}, 2));
}

TEST_F(VisualTest, CullDepthColourWriteAndStencil) {
    // Culling: back (anticlockwise) faces dropped by default; none with
    // culling off; clockwise ones with front culling.
    const Rect culledBack{20, 20, 60, 60}, keptNone{100, 20, 60, 60}, culledFront{180, 20, 60, 60};
    GfxSetEnabled(kRenderCapDepthTest, false);
    GfxSetCullMode(kCullBack);
    Box(culledBack, Packed(kRed), 0.0f, true);
    GfxSetCullMode(kCullNone);
    Box(keptNone, Packed(kGreen), 0.0f, true);
    GfxSetCullMode(kCullFront);
    Box(culledFront, Packed(kRed), 0.0f, false);
    // The boxes below are clockwise and would vanish if front culling stayed on.
    GfxSetCullMode(kCullBack);

    // Depth: the near green box hides the far red one before it and the far
    // blue one after it.
    const Rect far1{20, 120, 100, 60}, nearBox{70, 150, 100, 60}, far2{120, 170, 100, 60};
    GfxSetEnabled(kRenderCapDepthTest, true);
    // Without depth writes the near box would leave no depth behind, and the blue box drawn last
    // would paint over it.
    GfxSetEnabled(kRenderCapDepthWrite, true);
    // The larger z is the nearer one here: -0.2 must win over -0.8. The two far boxes only touch
    // at x = 120, so their equal depths never compete.
    Box(far1, Packed(kRed), -0.8f);
    Box(nearBox, Packed(kGreen), -0.2f);
    Box(far2, Packed(kBlue), -0.8f);
    GfxSetEnabled(kRenderCapDepthTest, false);

    // Colour write off: nothing.
    const Rect unwritten{280, 20, 60, 60};
    GfxSetEnabled(kRenderCapColourWrite, false);
    Box(unwritten, Packed(kWhite));
    GfxSetEnabled(kRenderCapColourWrite, true);

    // Stencil: a mask written without colour, then a larger box drawn only
    // where the mask is.
    const Rect mask{400, 140, 80, 60}, cover{370, 120, 160, 110};
    const bool stencil = GfxHasStencil();
    if (stencil) {
        GfxSetEnabled(kRenderCapStencil, true);
        // Each pixel of the mask box passes and stores the reference value 1, while colour write
        // is off so the box itself stays unseen.
        GfxSetStencilFunc(kCompareAlways, 1);
        GfxSetStencilOps(false, kStencilKeep, kStencilKeep, kStencilReplace);
        GfxSetEnabled(kRenderCapColourWrite, false);
        Box(mask, Packed(kWhite));
        GfxSetEnabled(kRenderCapColourWrite, true);
        GfxSetStencilFunc(kCompareEqual, 1);
        // Keeping the stencil on all outcomes stops the cover box from altering the mask it is
        // tested against.
        GfxSetStencilOps(false, kStencilKeep, kStencilKeep, kStencilKeep);
        Box(cover, Packed(kYellow));
        GfxSetEnabled(kRenderCapStencil, false);
    }
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    EXPECT_EQ(0, Count(f, culledBack, Differs(kBackground, 6))) << "an anticlockwise box survived back culling";
    EXPECT_GT(Share(f, keptNone.Inset(1), NearTo(kGreen, 8)), 0.99) << "culling off dropped a box";
    EXPECT_EQ(0, Count(f, culledFront, Differs(kBackground, 6))) << "a clockwise box survived front culling";

    // The strip of the red box left of the near box: x from 22 to 68, two pixels short of the near
    // box at 70.
    const Rect redOnly{far1.x + 2, far1.y + 2, nearBox.x - far1.x - 4, far1.h - 4};
    EXPECT_GT(Share(f, redOnly, NearTo(kRed, 8)), 0.99) << "far box " << ToString(Mean(f, redOnly));
    // The overlap is 50 x 30 at (70, 150); the inset keeps edge pixels out of the share.
    EXPECT_GT(Share(f, Overlap(far1, nearBox).Inset(2), NearTo(kGreen, 8)), 0.99)
        << "the near box drawn second must cover the far one: " << ToString(Mean(f, Overlap(far1, nearBox)));
    EXPECT_GT(Share(f, Overlap(nearBox, far2).Inset(2), NearTo(kGreen, 8)), 0.99)
        << "the far box drawn last must stay hidden: " << ToString(Mean(f, Overlap(nearBox, far2)));
    // The mirror case on the right: the near box ends at x = 170, so the strip runs from 172 to
    // 218.
    const Rect blueOnly{nearBox.Right() + 2, far2.y + 2, far2.Right() - nearBox.Right() - 4, far2.h - 4};
    EXPECT_GT(Share(f, blueOnly, NearTo(kBlue, 8)), 0.99) << "far box " << ToString(Mean(f, blueOnly));

    EXPECT_EQ(0, Count(f, unwritten, Differs(kBackground, 6))) << "drawn with colour write off";

    if (stencil) {
        EXPECT_GT(Share(f, mask.Inset(1), NearTo(kYellow, 8)), 0.99) << "inside the stencil mask";
        // The mask is grown by one pixel on each side, to 82 x 62 at (399, 139), so an edge
        // rounded outwards doesn't count as a leak.
        EXPECT_EQ(0, CountOutside(f, cover, Rect{mask.x - 1, mask.y - 1, mask.w + 2, mask.h + 2}, Differs(kBackground, 6)))
            << "drawn outside the stencil mask";
    } else {
        ADD_FAILURE() << "the device has no stencil buffer";
    }
    // The culled boxes, the unwritten box and the cover are left out of the list, since none of
    // them may show outside the listed areas.
    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight}, {keptNone, far1, nearBox, far2, mask}, 2));
}
