// Stand-in until the screens subsystem lands: an empty screen that stays on
// the stack and only clears the screen, so the main loop has a screen to drive.
#include "ui/title_intro.h"

#include "core/input/mouse.h"
#include "gfx/renderer.h"

// The title screens show the crosshair cursor; so does the stand-in.
CTitleIntro::CTitleIntro() { InputSetCursorImage("data\\ui\\target.png", 0.0f); }
CTitleIntro::~CTitleIntro() = default;

void CTitleIntro::Update(float) {}

// The real intro covers the screen with its picture; the stand-in clears it
// so the cursor leaves no trail in the back buffers.
void CTitleIntro::Render() { GfxClear(0xFF000000u, true, true, true, 0); }

std::string CTitleIntro::GetName() { return "CTitleIntro"; }
