#pragma once
// The first screen on the stack while the intro cannot take the keyboard
// under every platform layer: it clears the screen and shows the cursor.
#include <string>

#include "core/screens/screen.h"

class CStartScreen : public CScreen {
public:
    CStartScreen();
    ~CStartScreen() override;
    void Update(float dt) override;
    void Render() override;
    std::string GetName() override;
};
