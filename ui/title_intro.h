#pragma once
// The intro screen, the first screen on the stack.
#include <string>

#include "core/screens/screen.h"

class CTitleIntro : public CScreen {
public:
    CTitleIntro();
    ~CTitleIntro() override;
    void Update(float dt) override;
    void Render() override;
    std::string GetName() override;
};
