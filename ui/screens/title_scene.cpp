// The title's background level: a World with its own WorldRenderer,
// loaded from a level file, drawn with the game screen's projection.
#include <memory>

#include "ai/bot_director.h"
#include "core/math/color.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "scene/render/world_renderer.h"
#include "scene/visibility_updater.h"
#include "ui/screens/title_scene.h"
#include "world/player_body.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

constexpr float kFar = 12500.0f;
constexpr float kFrustumBack = 2.0f;

// An evening sky over dark ground, painted when the level could not be
// loaded, so the menu still stands on something a player can look at.
void PaintPlainBackground() {
    const Setup* setup = GfxGetSetup();
    if (!setup) return;
    const float w = static_cast<float>(setup->width), h = static_cast<float>(setup->height);
    GfxClear(ColorBytesToPacked(0, 0, 0, 255), true, true, true, 0);
    SetFullScreenOrtho2D();
    const uint32_t zenith = ColorBytesToPacked(22, 34, 64, 255);
    const uint32_t sky = ColorBytesToPacked(70, 86, 120, 255);
    const uint32_t horizon = ColorBytesToPacked(128, 80, 58, 255);
    const uint32_t ground = ColorBytesToPacked(26, 30, 22, 255);
    DrawGradientRect(0.0f, 0.0f, w, 0.45f * h, zenith, zenith, sky, sky);
    DrawGradientRect(0.0f, 0.45f * h, w, 0.25f * h, sky, sky, horizon, horizon);
    DrawGradientRect(0.0f, 0.70f * h, w, 0.30f * h + 1.0f, ground, ground, ground, ground);
}

class WorldTitleScene : public TitleScene {
public:
    WorldTitleScene() : world(&renderer, MakeBotDirector()), renderer(&world) {}

    bool LoadLevel(const std::string& path) override {
        loaded = world.LoadLevel(path, LevelLoadMask::kAll);
        return loaded;
    }

    bool GetPlayerPosition(Vector3* position) const override {
        const std::unique_ptr<PlayerBody> body = MakePlayerBody(world.GetLocalPlayer());
        if (!body) return false;
        *position = body->GetPosition();
        return true;
    }

    void SetPlayerPosition(const Vector3& position) override {
        if (Soldier* player = world.GetLocalPlayer()) player->SetPosition(&position);
    }

    void Update(float dt) override {
        world.Update(dt);
        renderer.Update(dt);
    }

    void PreRender() override { renderer.PreRender(); }

    void Render(const Matrix4& projection) override {
        if (!loaded) {
            PaintPlainBackground();
            return;
        }
        if (VisibilityUpdater* culler = world.GetVisibilityUpdater()) {
            culler->SetCurrentSlot(0);
            culler->BuildFrustum(&projection, kFar, kFrustumBack, 0);
        }
        renderer.RenderScene(0, false, false);
    }

    void OnDisplayChanged() override {
        renderer.LoadShaders();
        renderer.RebuildPoolsNow(63);
        world.ApplyOptions();
    }

    void PlayMusic(const std::string& file, bool loop, int loopStart, int volume) override {
        world.PlayMusic(file.c_str(), loop, loopStart, volume);
    }
    void StopMusic(float fadeSeconds) override { world.StopMusic(fadeSeconds); }
    World& GetWorld() override { return world; }

private:
    // The world takes the renderer's address before the renderer exists,
    // as on the game screen.
    World world;
    WorldRenderer renderer;
    bool loaded = false;
};

}  // namespace

std::unique_ptr<TitleScene> CreateTitleScene() { return std::make_unique<WorldTitleScene>(); }
