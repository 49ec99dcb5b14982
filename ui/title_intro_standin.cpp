// Stand-in until the screens subsystem lands: an empty screen that stays on
// the stack and draws nothing, so the main loop has a screen to drive.
#include "ui/title_intro.h"

#include "core/input/mouse.h"

// The title screens show the crosshair cursor; so does the stand-in.
CTitleIntro::CTitleIntro() { InputSetCursorImage("data\\ui\\target.png", 0.0f); }
CTitleIntro::~CTitleIntro() = default;

void CTitleIntro::Update(float) {}

void CTitleIntro::Render() {}

std::string CTitleIntro::GetName() { return "CTitleIntro"; }
