// The title's background level: a World with its own WorldRenderer,
// loaded from a level file, drawn with the game screen's projection.
#include <memory>

#include "scene/render/world_renderer.h"
#include "scene/visibility_updater.h"
#include "ui/screens/title_scene.h"
#include "world/player_body.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

constexpr float kFar = 12500.0f;
constexpr float kFrustumBack = 2.0f;

class WorldTitleScene : public TitleScene {
public:
    WorldTitleScene() : world(&renderer), renderer(&world) {}

    bool LoadLevel(const std::string& path) override { return world.LoadLevel(path, LevelLoadMask::kAll); }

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

private:
    // The world takes the renderer's address before the renderer exists,
    // as on the game screen.
    World world;
    WorldRenderer renderer;
};

}  // namespace

std::unique_ptr<TitleScene> CreateTitleScene() { return std::make_unique<WorldTitleScene>(); }
