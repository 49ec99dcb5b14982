#pragma once
// A developer screen for particle effects: an empty world under the free
// camera, where G starts a trail emitter at the test point. It draws only
// the three axes. Nothing in the game opens it.
#include <string>

#include "core/math/types.h"
#include "core/screens/screen.h"
#include "gfx/camera/free_camera.h"
#include "scene/render/world_renderer.h"
#include "ui/hud/game_ui.h"
#include "world/mission_script.h"
#include "world/world.h"

// Where the screen's emitters start; nothing moves it.
extern Vector3 g_TestEmitterPosition;

class CTestParticles : public CScreen {
public:
    CTestParticles();
    ~CTestParticles() override;

    void Update(float dt) override;
    void Render() override;
    std::string GetName() override { return "CTestParticles"; }

    // What G does: one trail emitter at the test point (none when the
    // particle pools are full).
    void SpawnEmitter();

    World& GetWorld() { return world; }
    FreeCamera& GetCamera() { return camera; }

private:
    // Declaration order is construction order: the HUD takes the world's
    // address before the world exists; it is never updated or drawn here.
    CGameUI ui;
    World world;
    WorldRenderer renderer;
    FreeCamera camera;
    MissionScript missions;
};
