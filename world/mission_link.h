#pragma once
// What the mission rules reach outside the world: the in-game HUD, and the
// game camera, the soldiers, the keyboard and the screens. The game screen
// hands both to MissionScript::Attach; the tests hand in fakes.
#include <cstdint>

#include "core/math/vector.h"

// The HUD's modes, as the missions and the game camera set and read them.
enum HudMode : int32_t { kHudPlaying = 0, kHudPause = 1, kHudGameOver = 2, kHudNothing = 3, kHudEnding = 4 };

// The HUD operations the missions and the game camera call (the in-game HUD
// implements them).
class MissionHud {
public:
    virtual ~MissionHud() = default;
    // A fade of the whole screen to or from colour over the seconds.
    virtual void StartFade(uint32_t colour, float seconds, bool run, bool fromColour) = 0;
    virtual void SetMissionComplete() = 0;
    virtual bool IsMissionComplete() const = 0;
    // Returns the new shown state (or the mode outside the playing mode).
    virtual int ToggleScoreTable(float seconds) = 0;
    virtual void SetMode(int mode) = 0;
    // 0 while playing.
    virtual int GetMode() const = 0;
};

// The HUD as the game camera drives it besides: the player's own panels
// and the icons that drop from the status slots.
class PlayerHud : public MissionHud {
public:
    virtual void ShowPartsPanel() = 0;
    virtual void DropAmmoIcon() = 0;
    virtual void DropGrenadeIcon() = 0;
    virtual void DropShieldIcon() = 0;
};

class MissionLink {
public:
    virtual ~MissionLink() = default;
    // --- The game camera
    virtual void UpdateGameCamera(float dt) = 0;
    virtual void SetPlayerControl(bool on) = 0;
    // --- Soldiers
    // False when there is no local player.
    virtual bool GetPlayerPose(Vector3* position, Vector3* heading) = 0;
    virtual int CountLivingSoldiers(int side) = 0;
    // Every soldier of side 0 but the player stops taking orders.
    virtual void HoldPlayerTeam() = 0;
    virtual void StopPlayerAnimations() = 0;
    virtual bool RespawnSoldier(const Vector3& position, int side, int type) = 0;
    // --- Keyboard (DirectInput key codes)
    virtual bool IsKeyDown(int key) = 0;
    virtual bool IsKeyPressed(int key) = 0;
    // --- Screens
    virtual void CentreCursor() = 0;
    // Replaces the screens with the campaign's mission page.
    virtual void ShowCampaignMissions(int profileIndex, int gameType) = 0;
};
