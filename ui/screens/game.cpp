// The game screen: construction, the frame and the draw.
#include "ui/screens/game.h"

#include <cmath>
#include <memory>

#include "ai/bot_director.h"
#include "audio/sound_manager.h"
#include "core/debug/debug_states.h"
#include "core/input/mouse.h"
#include "core/math/color.h"
#include "core/math/vector.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model_startup.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "ui/screens/game_start.h"
#include "ui/screens/world_view.h"
#include "world/game_camera.h"
#include "world/player_body.h"

namespace {

constexpr float kNear = 1.0f;
constexpr float kFar = 12500.0f;
constexpr float kPreDrawFar = 2500.0f;
constexpr float kFrustumBack = 2.0f;

// Without a setup there is no size to halve, and the cursor stays where it is. The halves are
// integer divisions, so a width of 1365 puts the cursor at 682.
void CentreCursor() {
    if (const Setup* setup = GfxGetSetup()) InputSetCursorPosition(setup->width / 2, setup->height / 2, false, false);
}

}  // namespace

// The HUD, the world and the renderer are handed each other's addresses while some of them are
// still unbuilt, so their constructors may keep those pointers but must not use what they point
// to.
CGame::CGame(const LevelDescriptor* descriptor) : ui(&world, &missions), world(&renderer, MakeBotDirector()), renderer(&world) {
    InputSetCursorImage("data\\ui\\target.png", 0.0f);
    ClearModelCache();
    CentreCursor();
    cameras.MakeCurrent(nullptr);
    g_GameCamera.SetCameras(&cameras);
    g_GameCamera.Reset();
    g_GameCamera.SetHud(&ui);
    g_GameCamera.SetWorld(&world);
    // Copied before the load and kept if it fails: Update reads the profile and game type from
    // here when the player leaves the failure page.
    if (descriptor) world.descriptor = *descriptor;
    const std::string level = descriptor ? descriptor->levelPath : kDefaultLevel;
    std::string why;
    if (world.LoadLevel(level, LevelLoadMask::kAll, &why)) {
        StartPlay();
        return;
    }
    // Nothing to play: the player is told which level failed and why, and
    // goes back to the campaign from there.
    failedPage = std::make_unique<LevelFailedPage>(level, why);
    g_GameCamera.SetPlayerControl(false);
}

void CGame::StartPlay() {
    missions.Attach(&world, &ui, &cameras, &missionLink);
    g_GameCamera.SetPlayerControl(true);
    // Camera 0 behind the player; a level without soldiers keeps the
    // camera where the reset put it.
    if (const std::unique_ptr<PlayerBody> body = MakePlayerBody(world.GetLocalPlayer())) {
        // The eye is 5 above the body and the target 1000 along the heading from the eye, so a
        // level heading gives a level view: a body at (10, 20, 2) heading (1, 0, 0) gives eye (10,
        // 20, 7) and target (1010, 20, 7).
        Camera* camera = cameras.GetCamera(0);
        Vector3 eye = body->GetPosition();
        eye.z += 5.0f;
        const Vector3 heading = body->GetHeading();
        camera->SetPosition(eye, true);
        camera->SetTarget(Vector3{eye.x + 1000.0f * heading.x, eye.y + 1000.0f * heading.y, eye.z + 1000.0f * heading.z},
                          true);
    }
    CentreCursor();
    missions.Update(0.0f);
}

// The game camera is global and outlives this screen, so it must drop its pointer to the camera
// pair before that member is destroyed.
CGame::~CGame() { g_GameCamera.SetCameras(nullptr); }

void CGame::Update(float dt) {
    if (failedPage) {
        if (failedPage->Update(dt))
            missionLink.ShowCampaignMissions(world.descriptor.profileIndex, world.descriptor.gameType);
        return;
    }
    // Pausing stops time only for the game camera and the mission script; the cameras, the world,
    // the renderer and the HUD still get the full dt.
    const float pausedDt = ui.GetMode() == CGameUI::kModePause ? 0.0f : dt;
    g_GameCamera.SetCameras(&cameras);
    cameras.Update(dt, false, true);
    g_GameCamera.Update(pausedDt);
    world.Update(dt);
    missions.Update(pausedDt);
    cameras.MakeCurrent(nullptr);
    renderer.Update(dt);
    ui.Update(dt);
    // PlaceListener works from whichever camera is current, so the pair is made current again
    // after the HUD's update.
    cameras.MakeCurrent(nullptr);
    PlaceListener();
}

// Sound is heard from the camera's position, facing the body's listener point, or the camera's
// target when there is no body.
void CGame::PlaceListener() {
    Camera* camera = GetCurrentCamera();
    if (!camera) return;
    const Vector3 eye = *camera->GetPosition();
    Vector3 facing = *camera->GetTarget();
    if (const std::unique_ptr<PlayerBody> body = MakePlayerBody(world.GetLocalPlayer())) facing = body->GetListenerPoint();
    Vector3 front{facing.x - eye.x, facing.y - eye.y, facing.z - eye.z};
    // A point on the camera itself gives no direction: keep the view's.
    if (Vector3Length(front) <= 1e-6f) camera->GetLookDirection(&front);
    Vector3Normalize(&front);
    SoundManager::SetListener(eye, front);
    SoundManager::CommitListener();
}

void CGame::PreRender() {
    if (failedPage) return;
    PreRenderWorldView(renderer, kNear, kPreDrawFar, [this] { cameras.MakeCurrent(nullptr); });
}

void CGame::Render() {
    if (failedPage) {
        GfxClear(ColorBytesToPacked(0x14, 0x18, 0x1C, 0xFF), true, true, false, 0);
        SetFullScreenOrtho2D();
        failedPage->Render();
        return;
    }
    // When the world view reports false, the markers and the HUD are left out too.
    if (!RenderWorldView(world, renderer, kNear, kFar, kFrustumBack, [this] { cameras.MakeCurrent(nullptr); })) return;
    ui.RenderAllyMarkers();
    SetFullScreenOrtho2D();
    if (DebugStateOn(DebugState::DrawUi)) ui.Render();
}

void CGame::OnDisplayChanged() {
    if (failedPage) failedPage->OnDisplayChanged();
    renderer.LoadShaders();
    renderer.RebuildPoolsNow(63);
    world.ApplyOptions();
    ui.OnDisplayChanged();
}

CScreen* CreateGameScreen(const LevelDescriptor& descriptor) { return new CGame(&descriptor); }
