/*
 * Runs a world with no level loaded, so that emitters can be started in it by key. Update moves
 * the camera, steps the world and then looks for the key; Render sets up the view and draws the
 * axes as reference lines.
 */
#include "ui/screens/test_particles.h"

#include <cstdint>

#include "ai/bot_director.h"
#include "core/helpers/debug_draw.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/color.h"
#include "core/math/matrix.h"
#include "platform/renderer.h"
#include "scene/particles/emitter_params.h"
#include "ui/screens/test_screen_view.h"

Vector3 g_TestEmitterPosition{0.0f, 0.0f, 0.0f};

namespace {

constexpr int kKeyG = 34;

}  // namespace

// Members are built in declaration order, not in the order written here. The pointers to world,
// missions and renderer are therefore passed before those objects exist, and the receiving
// constructors may keep them but not follow them.
CTestParticles::CTestParticles() : ui(&world, &missions), world(&renderer, MakeBotDirector()), renderer(&world) {
    InputSetCursorImage("data\\ui\\target.png", 0.0f);
    camera.SnapPosition(Vector3{10.0f, 0.0f, 1.0f});
    camera.SnapTarget(Vector3{0.0f, 0.0f, 1.0f});
}

CTestParticles::~CTestParticles() = default;

void CTestParticles::Update(float dt) {
    camera.HandleInput(dt, nullptr);
    world.Update(dt);
    if (InputIsKeyPressed(kKeyG)) SpawnEmitter();
}

void CTestParticles::SpawnEmitter() {
    EmitterParams params;
    params.position = g_TestEmitterPosition;
    world.GetParticleManager()->CreateEmitter(kEmitterTrail, &params);
}

void CTestParticles::Render() {
    ClearTestScreen();
    SetTestScreenPerspective(1.0f, 10000.0f);
    camera.MakeCurrent(nullptr, true);
    Matrix4 identity;
    Matrix4Identity(&identity);
    // With the identity set, the axis coordinates below are world positions.
    GfxSetWorldMatrix(&identity);
    // Packed for the back end in use: red, green and blue on both.
    const uint32_t red = ColorBytesToPacked(255, 0, 0, 255), green = ColorBytesToPacked(0, 255, 0, 255),
                   blue = ColorBytesToPacked(0, 0, 255, 255);
    DrawLine3D(0, 0, 0, red, 10, 0, 0, red);
    DrawLine3D(0, 0, 0, green, 0, 10, 0, green);
    DrawLine3D(0, 0, 0, blue, 0, 0, 10, blue);
}
