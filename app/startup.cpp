// The start-up data load and the release of what it made.
#include "app/app.h"
#include "app/app_internal.h"
#include "audio/voice_banks.h"
#include "core/debug/debug_pane.h"
#include "core/input/control_bindings.h"
#include "core/profiles/profiles.h"
#include "core/settings/settings.h"
#include "core/sys/file_utils.h"
#include "gfx/image.h"
#include "gfx/models/model_startup.h"
#include "gfx/shared_ui.h"
#include "gfx/text_shader.h"
#include "physics/collision_debug_draw.h"
#include "physics/collision_pools.h"
#include "platform/fonts.h"
#include "scene/trees/tree_template.h"
#include "world/game_tables.h"

const char* const kGameFontFiles[kGameFontCount] = {
    "data\\fonts\\font1.ttf",
    "data\\fonts\\font2.ttf",
    "data\\fonts\\Transmetals.TTF",
};

void AddGameFonts() {
    for (const char* file : kGameFontFiles) PlatformAddFontFile(file);
}

// No step reports failure and none stops start-up: a missing file leaves
// its table or object empty.
void LoadStartupData() {
    CreateDirectoriesForPath("gen\\data\\collision\\rar");
    InitGdiplus();
    CreateDebugPane();
    CreateModelNodePool();
    CreateCollisionPools();
    LoadVoiceBanks();
    RequestTreeTemplate();
    LoadGameTables();
    CreateSharedUiObjects();
    g_ControlBindings.InitJoystick();
    LoadProfiles();
}

// Every step does nothing for an object that was never made, so a start-up
// that stopped early shuts down the same way.
void ShutdownApplication() {
    DestroySharedUiObjects();
    // Before the models' node pool and the renderer go.
    ReleaseCollisionDrawResources();
    ReleaseTreeTemplate();
    ClearModelCache();
    FreeVoiceBanks();
    DestroyModelNodePool();
    DestroyCollisionPools();
    // Writes the console history. Worker threads still running (sound) only
    // reach the console through its lock-guarded, null-safe accessors.
    DestroyDebugPane();
    // The only place the settings file is written.
    SaveSettings();
    ReleaseTextShader();
    for (const char* file : kGameFontFiles) PlatformRemoveFontFile(file);
    ShutdownGdiplus();
    g_ControlBindings.ReleaseJoystick();
}
