#pragma once
// The in-game HUD: status slots (shield, grenades, ammunition), the parts
// panel, the radar, the message feed and dialogue box, ally markers, the
// clock, "Mission Complete", fades and the score table; it runs the pause
// page (with the options pages) and the game-over page and restarts the
// level. Element positions come from anchors of the regular layout
// (data\menu\CGameUI_Regular.txt). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/types.h"
#include "ui/hud/hud_messages.h"
#include "world/mission_link.h"

class Menu;
class MissionScript;
class OptionsMenu;
class PlayerBody;
class Soldier;
class Texture;
class World;

// The three status-slot texts.
struct HudStatusTexts {
    std::string health, grenades, ammo;
    bool reloading = false;
    bool crossed[3] = {};  // Head, LLowerArm, RLowerArm lost
};
// From the local soldier; empty texts without one.
HudStatusTexts BuildStatusTexts(const PlayerBody* body);

// "m:s" of the time left (plain integers, no leading zeros).
std::string FormatClock(float secondsLeft);

struct RadarBlip {
    float x = 0.0f, y = 0.0f, life = 0.0f;
    int kind = 0;  // 0 the player, 1 his side, 2 another side
};
// A soldier's blip around the player: offset in the ground plane, turned
// by the player's facing and capped at the radar range.
RadarBlip PlaceRadarBlip(const Vector3& player, const Vector3& facing, const Vector3& soldier, int kind);

class Texture;
// The texture centred, in one colour, scaled; depth test off meanwhile.
void DrawColouredSprite(Texture& texture, const Vector3& centre, uint32_t colour, float scale);

// The packed colour of r, g, b, a (0..1, times 255, truncated).
uint32_t ColorToArgb(const float rgba[4]);

class CGameUI : public PlayerHud {
public:
    enum Mode : int32_t {
        kModePlaying = kHudPlaying,
        kModePause = kHudPause,
        kModeGameOver = kHudGameOver,
        kModeNothing = kHudNothing,
        kModeEnding = kHudEnding
    };
    static constexpr int32_t kNoAction = 999999;
    static constexpr float kSlotSize = 30.0f;
    static constexpr int32_t kRadarRange = 70;

    CGameUI(World* world, MissionScript* missions);
    ~CGameUI() override;
    CGameUI(const CGameUI&) = delete;
    CGameUI& operator=(const CGameUI&) = delete;

    void Update(float dt);
    void Render();
    // The HUD, the pause page and the options follow a new display size.
    void OnDisplayChanged();
    void RenderAllyMarkers();
    void StartFade(uint32_t colour, float seconds, bool run, bool fromColour) override;
    void ShowPartsPanel() override;
    int ToggleScoreTable(float seconds) override;
    void SetMissionComplete() override { missionComplete = true; }
    bool IsMissionComplete() const override { return missionComplete; }
    void SetMode(int mode) override;
    void CloseMenu();
    void Restart();
    void DropAmmoIcon() override;
    void DropGrenadeIcon() override;
    void DropShieldIcon() override;
    void DropBodyPartIcons();
    Vector3 GetStatusSlotPosition(int slot) const;
    void UpdateDialogueBox(float dt);

    int GetMode() const override { return mode; }
    int GetPendingAction() const { return pendingAction; }
    Menu* GetRegularMenu() const { return regular.get(); }
    Menu* GetOverlayMenu() const { return overlay.get(); }
    bool IsOptionsOpen() const { return optionsOpen; }
    bool IsScoreTableShown() const { return scoreShown; }
    const HudStatusTexts& GetStatusTexts() const { return statusTexts; }
    // The file the status slot's picture came from (0 shield, 1 grenade,
    // 2 ammunition).
    std::string GetStatusIconName(int slot) const;
    const std::vector<RadarBlip>& GetRadarBlips() const { return blips; }
    HudMessageFeed& GetMessageFeed() { return messages; }
    // The time-limit clock and the score table: Slayer games only.
    bool HasClock() const { return IsSlayerGame(); }
    bool IsSlayerGame() const;
    bool IsPartsPanelShown() const { return partsShown; }
    bool IsPartsPanelComplete() const { return partsComplete; }
    // The text over the parts panel now; empty while it shows none.
    std::string GetPartsCaption() const;

    bool hudVisible = true;

    // The HUD's images, in load order.
    enum Image {
        kImageShield = 0,
        kImageGrenade,
        kImageAmmo,
        kImageDialogBox,
        kImageBlip,
        kImageCross,
        kImageCircleSmall,
        kImageCircleBig,
        kImageAllyFt,
        kImageAllyGl,
        kImageAllyRl,
        kImageAllyMg,
        kImageAvatar,
        kImageCount
    };
    static constexpr int kPieceImages = 11;

private:
    void LoadImages();
    static bool SoldierSideIs(Soldier* soldier, int side);
    Texture& GetImage(Image image);
    void ReplaceIcon(Image image, const std::string& path, std::string* shown);
    // The anchor widget's position, false when the layout lacks it.
    bool GetAnchor(int id, float* x, float* y, float* h = nullptr) const;
    void UpdatePlaying(float dt);
    void UpdatePauseMenu(float dt);
    void UpdateGameOverMenu(float dt);
    void UpdateEnding(float dt);
    void UpdateMessages(float dt);
    void UpdateRadar(float dt);
    void UpdatePartsPanel(float dt);
    void UpdateFade(float dt);
    void OpenOverlay(const char* path, int newMode);
    void LeaveToCampaign(int page);
    void RestoreSavedFlags();

    void RenderPlaying();
    void DrawDimmer();
    void DrawStatusSlots();
    void DrawPartsPanel(const PlayerBody& body);
    std::string PartsCaption(const PlayerBody& body) const;
    void DrawRadar();
    void DrawMessages();
    void DrawDialogueBox();
    void DrawClock();
    void DrawMissionComplete();
    void DrawFade();
    // ending: with the verdict and the way on, under the table.
    void DrawScoreTable(bool ending);
    void DropIcon(const Vector3& start, const Vector3& direction, float first, float rotation, float life,
                  float second, const std::string& image);

    World* world;
    MissionScript* missions;
    HudMessageFeed messages;
    std::unique_ptr<Menu> regular;
    std::unique_ptr<Menu> overlay;
    std::unique_ptr<OptionsMenu> options;
    bool optionsOpen = false;
    std::vector<std::unique_ptr<Texture>> images;
    std::vector<std::unique_ptr<Texture>> pieces;
    std::string grenadeIcon, ammoIcon;
    int32_t mode = kModePlaying;
    int32_t pendingAction = kNoAction;
    bool savedTimeFlag = true, savedControlFlag = true;
    bool missionComplete = false;
    bool partsShown = false, partsComplete = false;
    float partsTimer = 0.0f, partsAngle = 0.0f;
    float dialogueAppear = 0.0f, arrowPhase = 0.0f;
    bool scoreShown = false;
    float scoreTime = 0.0f, scoreAutoHide = 0.0f, highlightPhase = 0.0f;
    bool fadeActive = false, fadeRunning = false, fadeFromColour = false;
    float fadeDuration = 0.0f, fadeTime = 0.0f;
    uint32_t fadeColour = 0;
    float endingTimer = 0.0f;
    std::vector<RadarBlip> blips, trail;
    float trailTimer = 0.0f;
    HudStatusTexts statusTexts;
};
