#pragma once
// What all menus share: the current menu, the menu alpha, the curtain
// offsets and the shared images. Created with the first Menu and released
// with the last; main thread only. Widgets read it while they draw.
class Menu;
class Texture;

// Where the sliding curtain is: headings follow it. Both (0, 0) when a
// menu is fully open.
struct CurtainOffsets {
    float mainX = 0.0f, mainY = 0.0f;  // the main panel (the large initial)
    float topX = 0.0f, topY = 0.0f;    // the top bar (the heading text)
};

// The menu most recently constructed or rendered; null when none.
Menu* GetCurrentMenu();
void SetCurrentMenu(Menu* menu);
// The current menu is playing its close transition.
bool IsCurrentMenuClosing();

// 0 after Menu::StartOpen, 1.0 after every Menu::Render.
float GetMenuAlpha();
void SetMenuAlpha(float alpha);
// The alpha byte widgets draw with: menu alpha x 255, truncated, 0..255.
unsigned MenuAlphaByte();

const CurtainOffsets& GetCurtainOffsets();
void SetCurtainOffsets(const CurtainOffsets& offsets);

enum MenuImage {
    kMenuImageMain = 0,   // data\menu\menu_main.png
    kMenuImageTop,        // data\menu\menu_top.png
    kMenuImageButton,     // data\menu\button.png
    kMenuImageBoxEdgeH,   // data\menu\boxpiece1.png
    kMenuImageBoxEdgeV,   // data\menu\boxpiece2.png
    kMenuImageBoxCorner,  // data\menu\boxpiece3.png
    kMenuImageCount
};
// The shared image; an empty texture (0 x 0, draws nothing) while no menu
// exists or when the file is missing.
Texture& GetMenuImage(MenuImage image);

// Called by Menu's constructor and destructor: the first menu loads the
// shared images, the last releases them.
void AddMenuReference();
void ReleaseMenuReference();
int GetMenuCount();
