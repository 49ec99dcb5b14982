/*
 * Moves the corners of a global triangle with the keyboard and shows how a box clips it. Update
 * changes only x and y, so the corners keep their z. Render draws the triangle and the box's
 * square as lines, then clips a copy and lays the resulting pieces over them. The helpers only
 * emit vertices, so they must run between GfxBegin and GfxEnd.
 */
#include "ui/screens/test_geo.h"

#include <vector>

#include "core/input/keyboard.h"
#include "core/math/clip.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "ui/screens/test_screen_view.h"

// All three corners start inside the box, so at first the clip keeps the whole triangle.
Triangle g_TestTriangle{Vector3{-5.0f, 0.0f, 0.0f}, Vector3{5.0f, -5.0f, 0.0f}, Vector3{-5.0f, 5.0f, 0.0f}};

namespace {

constexpr float kCornerSpeed = 5.0f;
const AxisBox kTestBox{{-10.0f, -10.0f, -1000.0f}, {10.0f, 10.0f, 1000.0f}};

// Per corner, the keys for -x, +x, -y, +y (DirectInput key codes).
constexpr int kCornerKeys[3][4] = {
    {30, 32, 17, 31},  // A D W S
    {33, 35, 20, 34},  // F H T G
    {36, 38, 23, 37},  // J L I K
};

// Test space to screen pixels: the box's square covers (300, 200)-(500, 400).
void Vertex(const Vector3& p) { GfxVertex3f(400.0f + 10.0f * p.x, 300.0f + 10.0f * p.y, 10.0f * p.z); }

void Edge(const Vector3& a, const Vector3& b) {
    Vertex(a);
    Vertex(b);
}

void Outline(const Triangle& t) {
    Edge(t.p0, t.p1);
    Edge(t.p1, t.p2);
    Edge(t.p2, t.p0);
}

void Fill(const Triangle& t) {
    Vertex(t.p0);
    Vertex(t.p1);
    Vertex(t.p2);
}

}  // namespace

void CTestGeo::Update(float dt) {
    Vector3* corners[3] = {&g_TestTriangle.p0, &g_TestTriangle.p1, &g_TestTriangle.p2};
    // Scaled by dt for a steady speed: a 0.02 second frame moves a corner 0.1 units, or one pixel
    // once drawn.
    const float step = kCornerSpeed * dt;
    for (int i = 0; i < 3; ++i) {
        const int* keys = kCornerKeys[i];
        if (InputIsKeyDown(keys[0])) corners[i]->x -= step;
        if (InputIsKeyDown(keys[1])) corners[i]->x += step;
        if (InputIsKeyDown(keys[2])) corners[i]->y -= step;
        if (InputIsKeyDown(keys[3])) corners[i]->y += step;
    }
}

void CTestGeo::Render() {
    SetTestScreenPerspective(1.0f, 400.0f);
    ClearTestScreen();
    GfxUnbindShaderProgram();
    GfxUnbindTexture(0);
    // Replaces the perspective set above, since Vertex gives pixel positions: corner (5, -5) lands
    // at (450, 250).
    SetFullScreenOrtho2D();

    const Triangle triangle = g_TestTriangle;
    GfxBegin(kPrimitiveLines);
    GfxColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    Outline(triangle);
    GfxColor4f(0.0f, 1.0f, 1.0f, 1.0f);
    const Vector3 square[4] = {{kTestBox.min.x, kTestBox.min.y, 0.0f},
                               {kTestBox.max.x, kTestBox.min.y, 0.0f},
                               {kTestBox.max.x, kTestBox.max.y, 0.0f},
                               {kTestBox.min.x, kTestBox.max.y, 0.0f}};
    // The remainder closes the square: edge 3 runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i) Edge(square[i], square[(i + 1) % 4]);
    GfxEnd();

    // A clip that keeps everything leaves the list empty: the whole
    // triangle is the result then.
    std::vector<Triangle> pieces;
    const bool kept = ClipTriangleToBox(triangle, kTestBox, &pieces);
    // Only a kept triangle is put in whole; an empty list with kept false must draw nothing.
    if (kept && pieces.empty()) pieces.push_back(triangle);
    GfxBegin(kPrimitiveTriangles);
    GfxColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    for (const Triangle& piece : pieces) Fill(piece);
    GfxEnd();
    GfxBegin(kPrimitiveLines);
    GfxColor4f(1.0f, 0.0f, 1.0f, 0.5f);
    // Outlining each piece makes the cuts between them visible.
    for (const Triangle& piece : pieces) Outline(piece);
    GfxEnd();
}
