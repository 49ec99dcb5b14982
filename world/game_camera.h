#pragma once
// The game camera: it turns the player's input into his soldier's actions
// (player control), places the screen's first camera behind him in first
// or third person, hovers over the place he fell for a few seconds after
// his death, and moves the first-person weapon on three springs. One
// instance, g_GameCamera; its target is the local player (g_LocalPlayer).
// Main thread only.
#include "core/math/types.h"
#include "world/player_intents.h"

class CameraPair;
class PlayerHud;
class PlayerBody;
class Soldier;
class World;

enum GameViewMode : int { kViewThirdPerson = 0, kViewFirstPerson = 1 };

// How the camera sits behind the player.
enum class CameraStance { OnFoot, FirstPerson, Driving };

// Follow and aim: the new viewing direction after a look delta (pixels),
// turned about z and pitched within the view mode's limit.
Vector3 TurnViewDirection(const Vector3& view, float dx, float dy, bool firstPerson);
// The horizontal sway impulses of a look delta (turn, pitch): the side and
// up amounts, clamped.
void LookSwayAmounts(float dx, float dy, float* sideAmount, float* upAmount);
// The camera goal behind the player for a viewing direction.
Vector3 CameraGoal(const Vector3& player, const Vector3& view, CameraStance stance);
// Driving: the steering input for a vehicle heading and a viewing direction.
float SteerFromView(const Vector3& vehicleHeading, const Vector3& view);

// The three weapon springs (0 walking sway, 1 shot jitter, 2 turning sway
// and recoil).
struct WeaponSprings {
    Vector3 offset[3] = {};
    Vector3 velocity[3] = {};
    Vector3 impulse[3] = {};
};
// One step of the springs; returns the weapon point for a rest point,
// each offset added in turn and pulled back to 0.3 from rest.
Vector3 StepWeaponSprings(WeaponSprings* springs, const Vector3& rest, float dt);

class GameCamera {
public:
    static constexpr float kDeathViewTime = 4.0f;
    static constexpr float kTakeoverRetry = 1.0f;

    GameCamera();

    void Reset();
    void SetLocalPlayer(Soldier* soldier);
    void SetPlayerControl(bool on);
    void AddShake(int amount, const Vector3* direction);
    void Update(float dt);
    void UpdateWeaponView(float dt);
    void AddSpringImpulse(int index, const Vector3* impulse);
    void ResetSprings();
    void SetBodyHidden(bool hidden);
    void SetViewMode(int mode) { viewMode = mode; }

    void SetCameras(CameraPair* pair) { cameras = pair; }
    void SetHud(PlayerHud* ui) { hud = ui; }
    void SetWorld(World* w) { world = w; }

    // The control step on a soldier (follow and aim, movement, actions,
    // take-over, view toggle), with the frame's input. Update runs it on
    // the target; tests run it on a double.
    void ControlStep(PlayerBody& body, const ControlFrame& frame, float dt);

    float shake = 0.0f;
    bool playerControl = true;
    int viewMode = kViewThirdPerson;
    bool viewSwitching = false;
    float switchTimer = 0.0f;
    World* world = nullptr;
    PlayerHud* hud = nullptr;
    float lastHealth = 0.0f;
    Soldier* pointed = nullptr;
    float grenadeHold = 0.0f;
    float stepTimer = 0.0f;
    float stepSide = 1.0f;
    float deathTimer = 0.0f;
    Vector3 deathPosition{0.0f, 0.0f, 0.0f};
    Vector3 deathHeading{1.0f, 0.0f, 0.0f};
    WeaponSprings springs;
    Soldier* target = nullptr;
    bool deathViewActive = false;
    // An objective game is lost: the player fell and no soldier is left to
    // take over. The HUD takes it (once) and shows its game-over page.
    bool gameOver = false;
    bool TakeGameOver() {
        const bool over = gameOver;
        gameOver = false;
        return over;
    }
    CameraPair* cameras = nullptr;
    // The last frame's intents, for the HUD and tests.
    PlayerIntents lastIntents;

private:
    void AdvanceDialogue();
    void StartDeathView(PlayerBody& body);
    void UpdateDeathView(float dt);
    void FollowAndAim(PlayerBody& body, const ControlFrame& frame);
    void Move(PlayerBody& body, const PlayerIntents& intents, float dt);
    void Act(PlayerBody& body, const PlayerIntents& intents);
    void TakeOver(PlayerBody& body, const PlayerIntents& intents);
    void ToggleView(PlayerBody& body, const PlayerIntents& intents, float dt);

    Vector3 m_far{0.0f, 0.0f, 0.0f};
    Vector3 m_view{1.0f, 0.0f, 0.0f};
};

extern GameCamera g_GameCamera;
