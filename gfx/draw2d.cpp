/*
 * Turns points, lines, rectangles and sprites into immediate-mode vertices. The textured functions
 * work out four corners, with AxisQuad or RotatedQuad, and four colours in the same clockwise
 * order, and EmitQuad sends both as one fan. Depth test and culling are changed through scope
 * guards that put the old state back when the drawing function returns. Texture stage 0 and the
 * shader program have no such guard, so what a draw sets there stays for the next one.
 */
#include "gfx/draw2d.h"

#include <cmath>

#include "platform/renderer.h"

namespace {

// The texel offset added to corners placed by the axis-aligned sprites.
constexpr float kTexelOffset = 0.005f;

uint32_t WhiteWithAlpha(float alpha) {
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    const uint32_t alphaByte = static_cast<uint32_t>(alpha * 255.0f) & 0xFF;
    return (alphaByte << 24) | 0xFFFFFFu;
}

// Switches the depth test off and puts it back as it was.
class DepthTestOff {
public:
    // The initialiser reads the switch before the body turns it off, so nested guards each put
    // back what they found.
    DepthTestOff() : m_wasOn(GfxIsEnabled(kRenderCapDepthTest)) { GfxSetEnabled(kRenderCapDepthTest, false); }
    ~DepthTestOff() { GfxSetEnabled(kRenderCapDepthTest, m_wasOn); }
    // A copy would restore the switch a second time, at the end of its own scope.
    DepthTestOff(const DepthTestOff&) = delete;
    DepthTestOff& operator=(const DepthTestOff&) = delete;

private:
    bool m_wasOn;
};

// The same kind of scope guard for culling. It keeps the whole mode, not a flag, so that whichever
// faces were culled before are culled again afterwards.
class CullingOff {
public:
    CullingOff() : m_mode(GfxGetCullMode()) { GfxSetCullMode(kCullNone); }
    ~CullingOff() { GfxSetCullMode(m_mode); }
    CullingOff(const CullingOff&) = delete;
    CullingOff& operator=(const CullingOff&) = delete;

private:
    CullMode m_mode;
};

// Clears what an earlier draw may have left bound, since the functions here do not put the texture
// stage or the program back.
void UntexturedFixedFunction() {
    GfxUnbindTexture(0);
    GfxUnbindShaderProgram();
}

void TexturedFixedFunction(Texture& texture) {
    // An empty handle unbinds the stage.
    if (texture.IsEmpty()) {
        GfxUnbindTexture(0);
    } else {
        texture.Bind(0);
    }
    GfxUnbindShaderProgram();
}

// A position in the plane only; EmitQuad supplies z = 0.
struct Corner {
    float x, y;
};

// One fan: top-left, top-right, bottom-right, bottom-left with the unit
// texture square.
void EmitQuad(const Corner corners[4], const uint32_t colours[4]) {
    // Entry i belongs to corners[i] and colours[i], so all three arrays have to keep the same
    // order around the quad.
    static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GfxBegin(kPrimitiveTriangleFan);
    for (int i = 0; i < 4; ++i) {
        GfxColorPacked(colours[i]);
        GfxTexCoord2f(kUv[i][0], kUv[i][1]);
        GfxVertex3f(corners[i].x, corners[i].y, 0.0f);
    }
    GfxEnd();
}

// The offset is added to all four edges, so the quad shifts without changing size: 10 to 42
// becomes 10.005 to 42.005.
void AxisQuad(float x1, float y1, float x2, float y2, Corner out[4]) {
    x1 += kTexelOffset;
    y1 += kTexelOffset;
    x2 += kTexelOffset;
    y2 += kTexelOffset;
    out[0] = {x1, y1};
    out[1] = {x2, y1};
    out[2] = {x2, y2};
    out[3] = {x1, y2};
}

// Turns the corners about the origin and only then moves them, which keeps (x, y) at the centre.
// With half sizes 10 and 5 and a quarter turn (c = 0, s = 1), the top-left corner (-10, -5)
// becomes (5, -10): clockwise where y runs down.
void RotatedQuad(float x, float y, float angle, float halfWidth, float halfHeight, Corner out[4]) {
    const Corner local[4] = {
        {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        Corner p = local[i];
        if (angle != 0.0f) p = {c * local[i].x - s * local[i].y, s * local[i].x + c * local[i].y};
        out[i] = {p.x + x, p.y + y};
    }
}

// The texture on stage 0, no program, depth test off while drawn.
void DrawTexturedQuad(const Corner corners[4], Texture& texture, const uint32_t colours[4]) {
    TexturedFixedFunction(texture);
    // Lives until the function returns, so the depth test comes back only after EmitQuad has ended
    // the fan.
    DepthTestOff depth;
    EmitQuad(corners, colours);
}

// Averages each byte on its own, so no sum carries into its neighbour and the order of the
// channels does not matter. Four bytes sum to at most 1020, which gives 255; the division rounds
// down, so 255, 255, 0, 0 gives 127.
uint32_t AverageColour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                             ((d >> shift) & 0xFF);
        out |= (sum / 4) << shift;
    }
    return out;
}

}  // namespace

void DrawPoint2D(float x, float y, uint32_t colour) {
    UntexturedFixedFunction();
    DepthTestOff depth;
    GfxBegin(kPrimitivePoints);
    GfxColorPacked(colour);
    GfxVertex3f(x, y, 0.0f);
    GfxEnd();
}

// Has no DepthTestOff, unlike DrawPoint2D: the depth state in force decides whether the point
// shows.
void DrawPoint3D(float x, float y, float z, uint32_t colour) {
    UntexturedFixedFunction();
    GfxBegin(kPrimitivePoints);
    GfxColorPacked(colour);
    GfxVertex3f(x, y, z);
    GfxEnd();
}

void DrawLine2D(float x1, float y1, uint32_t colour1, float x2, float y2, uint32_t colour2) {
    UntexturedFixedFunction();
    DepthTestOff depth;
    GfxBegin(kPrimitiveLines);
    GfxColorPacked(colour1);
    GfxVertex3f(x1, y1, 0.0f);
    GfxColorPacked(colour2);
    GfxVertex3f(x2, y2, 0.0f);
    GfxEnd();
}

void DrawGradientRect(float x, float y, float width, float height, uint32_t topLeft,
                      uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight) {
    UntexturedFixedFunction();
    DepthTestOff depth;
    // The centre vertex splits the rectangle into four triangles that meet in the average colour.
    // With two triangles the blend would depend on which diagonal divides them.
    const uint32_t centre = AverageColour(topLeft, topRight, bottomLeft, bottomRight);
    GfxBegin(kPrimitiveTriangleFan);
    GfxColorPacked(centre);
    GfxVertex3f(x + width * 0.5f, y + height * 0.5f, 0.0f);
    GfxColorPacked(topLeft);
    GfxVertex3f(x, y, 0.0f);
    GfxColorPacked(topRight);
    GfxVertex3f(x + width, y, 0.0f);
    // The fan runs round the edge, so bottom right comes before bottom left, the reverse of the
    // parameter order.
    GfxColorPacked(bottomRight);
    GfxVertex3f(x + width, y + height, 0.0f);
    GfxColorPacked(bottomLeft);
    GfxVertex3f(x, y + height, 0.0f);
    // Repeats the first corner to close the fan; without it the left-hand triangle would be
    // missing.
    GfxColorPacked(topLeft);
    GfxVertex3f(x, y, 0.0f);
    GfxEnd();
}

void DrawSprite(float x, float y, Texture& texture, float alpha) {
    const float w = static_cast<float>(texture.GetWidth());
    const float h = static_cast<float>(texture.GetHeight());
    const uint32_t colour = WhiteWithAlpha(alpha);
    const uint32_t colours[4] = {colour, colour, colour, colour};
    Corner corners[4];
    AxisQuad(x, y, x + w, y + h, corners);
    DrawTexturedQuad(corners, texture, colours);
}

void DrawSpriteRotated(float x, float y, float angle, float scale, Texture& texture, float alpha) {
    const uint32_t colour = WhiteWithAlpha(alpha);
    DrawSpriteRotatedColoured(x, y, angle, scale, scale, texture, colour, colour, colour, colour);
}

void DrawSpriteRotatedColoured(float x, float y, float angle, float scaleX, float scaleY,
                               Texture& texture, uint32_t topLeft, uint32_t topRight,
                               uint32_t bottomRight, uint32_t bottomLeft) {
    // Half sizes, because RotatedQuad spreads the corners to both sides of the centre: a 64-texel
    // width at scale 0.5 gives 16.
    const float hw = static_cast<float>(texture.GetWidth()) * 0.5f * scaleX;
    const float hh = static_cast<float>(texture.GetHeight()) * 0.5f * scaleY;
    const uint32_t colours[4] = {topLeft, topRight, bottomRight, bottomLeft};
    Corner corners[4];
    RotatedQuad(x, y, angle, hw, hh, corners);
    DrawTexturedQuad(corners, texture, colours);
}

void DrawTexturedRect(float x1, float y1, float x2, float y2, Texture& texture, float alpha) {
    const uint32_t colour = WhiteWithAlpha(alpha);
    DrawTexturedRectColoured(x1, y1, x2, y2, texture, colour, colour, colour, colour);
}

void DrawTexturedRectColoured(float x1, float y1, float x2, float y2, Texture& texture,
                              uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                              uint32_t bottomLeft) {
    const uint32_t colours[4] = {topLeft, topRight, bottomRight, bottomLeft};
    Corner corners[4];
    AxisQuad(x1, y1, x2, y2, corners);
    // Swapping x1 with x2, or y1 with y2, mirrors the image and reverses the winding, so culling
    // could drop the quad.
    CullingOff culling;
    DrawTexturedQuad(corners, texture, colours);
}

void DrawRenderTextureSprite(float x, float y, RenderTexture& target, float alpha) {
    const float w = static_cast<float>(target.GetWidth());
    const float h = static_cast<float>(target.GetHeight());
    const uint32_t colour = WhiteWithAlpha(alpha);
    const uint32_t colours[4] = {colour, colour, colour, colour};
    Corner corners[4];
    AxisQuad(x, y, x + w, y + h, corners);
    // Binds the target and calls EmitQuad directly, because DrawTexturedQuad would unbind the
    // caller's program and switch the depth test off.
    target.Bind(0);
    EmitQuad(corners, colours);
}
