/*
 * Keeps one module-wide record behind free functions, with a reference count deciding how long the
 * images live. The first AddMenuReference fills the image table; the last ReleaseMenuReference
 * empties it and forgets the current menu, while the alpha and curtain offsets keep their values.
 * Nothing here locks.
 */
#include "ui/menu/menu_state.h"

#include <algorithm>
#include <memory>

#include "platform/renderer.h"
#include "ui/menu/menu.h"

namespace {

const char* const kImagePaths[kMenuImageCount] = {
    "data\\menu\\menu_main.png",  "data\\menu\\menu_top.png",   "data\\menu\\button.png",
    "data\\menu\\boxpiece1.png", "data\\menu\\boxpiece2.png", "data\\menu\\boxpiece3.png",
};

struct MenuModule {
    int count = 0;
    Menu* current = nullptr;
    float alpha = 0.0f;
    CurtainOffsets curtain;
    std::unique_ptr<Texture> images[kMenuImageCount];
};

MenuModule g_module;

// Handed out while no menu holds the images.
Texture& EmptyTexture() {
    static Texture* empty = new Texture();  // never released: holds no record
    return *empty;
}

}  // namespace

Menu* GetCurrentMenu() { return g_module.current; }
void SetCurrentMenu(Menu* menu) { g_module.current = menu; }

bool IsCurrentMenuClosing() { return g_module.current != nullptr && g_module.current->IsClosing(); }

float GetMenuAlpha() { return g_module.alpha; }
void SetMenuAlpha(float alpha) { g_module.alpha = alpha; }

// Alpha 0.5 gives 127.5 and so 127; values outside 0 to 1 are clamped before the cast.
unsigned MenuAlphaByte() {
    const float scaled = std::clamp(g_module.alpha, 0.0f, 1.0f) * 255.0f;
    return static_cast<unsigned>(scaled);
}

const CurtainOffsets& GetCurtainOffsets() { return g_module.curtain; }
void SetCurtainOffsets(const CurtainOffsets& offsets) { g_module.curtain = offsets; }

// The last release destroys these textures, so fetch the reference for each drawing and do not
// store it.
Texture& GetMenuImage(MenuImage image) {
    if (image < 0 || image >= kMenuImageCount || !g_module.images[image]) return EmptyTexture();
    return *g_module.images[image];
}

void AddMenuReference() {
    if (g_module.count++ > 0) return;
    for (int i = 0; i < kMenuImageCount; ++i) {
        g_module.images[i] = std::make_unique<Texture>();
        g_module.images[i]->LoadImage(kImagePaths[i]);
    }
}

void ReleaseMenuReference() {
    // A surplus release is ignored, which keeps the count from going negative.
    if (g_module.count <= 0) return;
    if (--g_module.count > 0) return;
    for (auto& image : g_module.images) image.reset();
    g_module.current = nullptr;
}

int GetMenuCount() { return g_module.count; }
