// Stand-in until the screens subsystem lands: an empty screen that stays on
// the stack and draws nothing, so the main loop has a screen to drive.
#include "ui/title_intro.h"

CTitleIntro::CTitleIntro() = default;
CTitleIntro::~CTitleIntro() = default;

void CTitleIntro::Update(float) {}

void CTitleIntro::Render() {}

std::string CTitleIntro::GetName() { return "CTitleIntro"; }
