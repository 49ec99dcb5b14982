#pragma once
// A real OpenGL context for the back end's tests: one shown 256 x 256 game
// window (X display required, e.g. Xvfb) with the back end initialised on
// it, windowed. Each test starts from the default render state, a 2D pixel
// projection and a cleared frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/renderer.h"

struct PlatformWindow;

constexpr int kTestScreen = 256;

// The window the environment made (null when it could not).
PlatformWindow* GlTestWindow();
// A windowed Setup of the test size.
Setup GlTestSetup();

// RGBA bytes of the back buffer's pixel at (x, y) measured from the top.
struct Rgba {
    uint8_t r, g, b, a;
};
Rgba ReadPixel(int x, int y);
// Stencil value at (x, y) measured from the top.
int ReadStencil(int x, int y);
bool Near(const Rgba& p, int r, int g, int b, int tolerance = 8);

// A pixel rectangle in immediate mode with one packed colour and texture
// coordinates 0..1 (clockwise on screen, so the default cull mode keeps it).
void DrawRect(float x, float y, float w, float h, uint32_t colour);

// The OpenGL error flag, cleared by reading.
unsigned TakeGlError();

// A vertex of position and packed colour, and its format.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
extern const VertexFormat kColourFormat;

// The corners of a pixel rectangle, clockwise on screen from the top left.
void WriteQuad(ColourVertex* v, float x, float y, float w, float h, uint32_t colour);
// Makes a 4-vertex and a 6-index buffer that draw the rectangle as two
// triangles, under the render lock as the pool rebuild does (so any thread
// may call it); false when a step failed.
bool FillQuad(VertexBuffer* vb, IndexBuffer* ib, float x, float y, float w, float h, uint32_t colour,
              bool dynamic = false);

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
