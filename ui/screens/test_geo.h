#pragma once
// A developer screen for triangle clipping: a triangle whose corners the
// keyboard moves, an axis-aligned box, and what of the triangle the box
// keeps, drawn flat in 2D. Nothing in the game opens it.
#include <string>

#include "core/math/primitives.h"
#include "core/screens/screen.h"

// The triangle the screen edits; it outlives the screen, so a second one
// starts where the first left it.
extern Triangle g_TestTriangle;

class CTestGeo : public CScreen {
public:
    CTestGeo() = default;

    // Twelve held keys move the corners by 5 units a second along x or y.
    void Update(float dt) override;
    void Render() override;
    std::string GetName() override { return "CTestGeo"; }
};
