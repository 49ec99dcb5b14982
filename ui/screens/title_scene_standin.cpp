// Stand-in for the title's background level until the world container and
// its renderer exist: no level and no soldier (the camera circles the
// origin), the title music on a channel of its own, and an evening sky
// painted behind the menu.
#include "audio/music_channel.h"
#include "core/math/color.h"
#include "gfx/camera/camera.h"
#include "gfx/draw2d.h"
#include "gfx/renderer.h"
#include "gfx/viewport.h"
#include "ui/screens/title_scene.h"

namespace {

class StandInTitleScene : public TitleScene {
public:
    bool LoadLevel(const std::string&) override { return false; }
    bool GetPlayerPosition(Vector3*) const override { return false; }
    void SetPlayerPosition(const Vector3&) override {}
    void Update(float) override {}
    void PreRender() override {}
    void Render() override {
        const Setup* setup = GfxGetSetup();
        if (!setup) return;
        const float w = static_cast<float>(setup->width), h = static_cast<float>(setup->height);
        GfxClear(ColorBytesToPacked(0, 0, 0, 255), true, true, true, 0);
        Viewport viewport;
        GfxGetViewport(&viewport);
        SetFullScreenOrtho2D();
        const uint32_t zenith = ColorBytesToPacked(22, 34, 64, 255);
        const uint32_t sky = ColorBytesToPacked(70, 86, 120, 255);
        const uint32_t horizon = ColorBytesToPacked(128, 80, 58, 255);
        const uint32_t ground = ColorBytesToPacked(26, 30, 22, 255);
        DrawGradientRect(0.0f, 0.0f, w, 0.45f * h, zenith, zenith, sky, sky);
        DrawGradientRect(0.0f, 0.45f * h, w, 0.25f * h, sky, sky, horizon, horizon);
        DrawGradientRect(0.0f, 0.70f * h, w, 0.30f * h + 1.0f, ground, ground, ground, ground);
        SetPerspective(viewport.x, viewport.y, viewport.width, viewport.height, 1.0f, 12500.0f);
        if (Camera* camera = GetCurrentCamera()) camera->MakeCurrent(nullptr, true);
    }
    void OnDisplayChanged() override {}
    void PlayMusic(const std::string& file, bool loop, int loopStart, int volume) override {
        if (music.Load(file)) music.Play(loop, loopStart, volume);
    }
    void StopMusic(float) override { music.Stop(); }

private:
    MusicChannel music;
};

}  // namespace

std::unique_ptr<TitleScene> CreateTitleScene() { return std::make_unique<StandInTitleScene>(); }
