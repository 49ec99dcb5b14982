#pragma once
// The visual tests' device: one shown game window, windowed, with the
// linked back end initialised on it, the game's fonts added, the image
// decoder, the model node pool, the shared UI objects (text measuring) and a
// mouse (for the cursor sprite). Each
// test draws one frame: SetUp begins it from the default render state in
// the 2D pixel projection, cleared to the background colour; Grab reads the
// back buffer before TearDown presents it.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "visual/frame.h"

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// Clear colour of every frame: nothing drawn leaves exactly this.
const Rgb kBackground{32, 48, 64};

// A colour in the linked back end's byte order.
uint32_t Packed(const Rgb& c, int alpha = 255);
uint32_t Packed(int r, int g, int b, int alpha = 255);

// The Windows program runs under Wine (whose Direct3D and shader compiler
// do less than Windows' own).
bool RunningUnderWine();
bool BackEndIsD3D9();

// The whole back buffer (or render texture, see Grab's size arguments) as
// drawn so far this frame. Saved as <dir>/<backend>_<test>.ppm when the
// environment variable KORRIN_VISUAL_OUT names a folder.
Frame GrabTarget(int width, int height, const std::string& suffix);

// A region of a frame whose mean colour must be the same, within the
// tolerance per channel, in the frames of the same test from both back ends.
struct ComparedRegion {
    std::string name;
    Rect area;
    int tolerance = 0;
};
// Writes <dir>/<backend>_<test>[_<suffix>].regions beside the frame Grab
// saved (when KORRIN_VISUAL_OUT names a folder): tests/visual/
// backends_agree.py compares the Direct3D and OpenGL frames of the same
// test over these regions.
void SaveComparedRegions(const std::string& suffix, const std::vector<ComparedRegion>& regions);

class VisualTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The back buffer as drawn so far; fails the test when it cannot be read.
    Frame Grab(const std::string& suffix = "");
    // Clears the back buffer again (colour, depth and stencil).
    void ClearScreen();

    bool m_frameBegun = false;
};

// What the program's start-up makes for the worlds it loads: the collision
// pools, the unit tables and the animation listing (the model node pool is
// the environment's, the trees' template each test's). Released after the
// test's worlds are gone, with the models they cached.
void LoadWorldStartupData();
void ReleaseWorldStartupData();

// Pixels of the area that are not background although they lie outside
// every drawn box grown by `margin` pixels.
int StrayPixels(const Frame& f, const Rect& area, std::initializer_list<Rect> drawn, int margin);
