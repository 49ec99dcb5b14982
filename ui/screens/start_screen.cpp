#include "ui/screens/start_screen.h"

#include "core/input/mouse.h"
#include "gfx/renderer.h"

// The title screens show the crosshair cursor; so does this one.
CStartScreen::CStartScreen() { InputSetCursorImage("data\\ui\\target.png", 0.0f); }
CStartScreen::~CStartScreen() = default;

void CStartScreen::Update(float) {}

// Cleared every frame so the cursor leaves no trail in the back buffers.
void CStartScreen::Render() { GfxClear(0xFF000000u, true, true, true, 0); }

std::string CStartScreen::GetName() { return "CStartScreen"; }
