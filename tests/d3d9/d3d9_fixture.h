#pragma once
// A real Direct3D 9 device for the back end's tests: one shown 256 x 256
// window (under Wine: an X display, e.g. Xvfb) with the back end initialised
// on it, windowed. Each test starts inside a frame with the default render
// state, a 2D pixel projection and a black frame; the working folder is the
// source tree, so data/shaders is found.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/renderer.h"

struct PlatformWindow;

constexpr int kTestScreen = 256;

PlatformWindow* D3d9TestWindow();
Setup D3d9TestSetup();

// The back buffer as 0xAARRGGBB texels, row by row from the top (empty
// when it cannot be read).
std::vector<uint32_t> CaptureBackBuffer();
// One texel of the back buffer.
uint32_t ReadPixel(int x, int y);
// Level 0 of a render-target surface of a texture (face for cube maps, API
// order), or of the texture's own memory; empty when it cannot be read.
std::vector<uint32_t> CaptureTarget(const RenderTexture& target, int apiFace);

// The colour channels of a texel within a tolerance (alpha ignored).
bool Near(uint32_t texel, uint32_t rgb, int tolerance = 8);
std::string Hex(uint32_t value);

// A pixel rectangle in immediate mode with one packed colour and texture
// coordinates 0..1 (clockwise on screen, so the default cull mode keeps it).
void DrawRect(float x, float y, float w, float h, uint32_t colour);

// An 8 x 8 RGB checker of black and white texels with linear filtering.
bool MakeLinearChecker(Texture* checker);

class D3d9Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
