// The HUD's modes: playing, the pause and game-over pages, the ending, and
// the timers of its elements.
#include "ui/hud/game_ui.h"

#include <algorithm>
#include <cmath>

#include "core/input/control_bindings.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "core/math/color.h"
#include "core/math/constants.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "core/screens/screen_stack.h"
#include "platform/renderer.h"
#include "ui/hud/hud_state_lines.h"
#include "ui/menu/menu.h"
#include "ui/options/options_menu.h"
#include "ui/screens/campaign.h"
#include "world/game_camera.h"
#include "world/mission_script.h"
#include "world/player_body.h"
#include "world/player_intents.h"
#include "world/world.h"

namespace {

// Steps the HUD as a state machine over mode. Play refreshes the messages, radar, parts panel,
// fade and status texts that the drawing code reads, and the ending runs the same step. SetMode
// opens the pause or game-over page as an overlay menu. The chosen id waits in pendingAction while
// the page closes, and a later update acts on it once the page reports closed. Pausing saves the
// player-control and time flags, which must be put back before play goes on. CloseMenu then drops
// the overlay; until it does, SetMode refuses a new mode.
constexpr float kTrailInterval = 0.15f;
constexpr float kPartsShowTime = 3.5f;
constexpr float kBuildTime = 3.0f;
constexpr float kEndingFadeTime = 3.0f;
constexpr float kEndingWait = 5.0f;
constexpr float kEndingScoreTime = 9999999.0f;
// A restart reloads the units and items and keeps the terrain. The spawn
// records are read again too: the reload clears them, and a Slayer game
// without them would bring nobody back.
constexpr uint8_t kRestartSections = LevelLoadMask::kSoldiers | LevelLoadMask::kGeneric |
                                     LevelLoadMask::kDroppedItems | LevelLoadMask::kVehicles |
                                     LevelLoadMask::kSpawns;

const char* const kRegularLayout = "data\\menu\\CGameUI_Regular.txt";
const char* const kPauseLayout = "data\\menu\\CGameUI_Pause.txt";
const char* const kGameOverLayout = "data\\menu\\CGameUI_Gameover.txt";

// Pause page ids.
enum { kPauseResume = 1, kPauseQuit = 2, kPauseSave = 4, kPauseContinue = 5, kPauseOptions = 6, kPauseRestart = 7 };
// Game-over page ids.
enum { kGameOverRestart = 1, kGameOverQuit = 2 };

// Takes off one full turn at most, which is enough while a phase grows by less than a turn between
// calls: 6.4 becomes about 0.12.
float Wrap(float angle) { return angle > kTwoPi ? angle - kTwoPi : angle; }

}  // namespace

CGameUI::CGameUI(World* world, MissionScript* missions)
    : world(world), missions(missions), regular(std::make_unique<Menu>()) {
    // A layout that fails to load leaves an empty menu, not a null pointer, so the drawing code
    // can use regular unchecked. GetAnchor then finds no widget and the elements tied to anchors
    // are skipped.
    if (!regular->Load(kRegularLayout)) regular->Clear();
    LoadImages();
}

// Defined here because the header only forward-declares the menu types, and unique_ptr needs the
// complete type to delete its object.
CGameUI::~CGameUI() = default;

void CGameUI::Update(float dt) {
    if (g_GameCamera.TakeGameOver()) SetMode(kModeGameOver);
    switch (mode) {
        case kModePlaying: UpdatePlaying(dt); break;
        case kModePause: UpdatePauseMenu(dt); break;
        case kModeGameOver: UpdateGameOverMenu(dt); break;
        case kModeEnding:
            UpdateEnding(dt);
            // The fade and the score table's timer advance in this step. Without it the ending
            // would stay at alpha 0 and the table would remain an empty box.
            UpdatePlaying(dt);
            break;
        default: break;
    }
    ReportHudState(*this, world);
}

void CGameUI::UpdatePlaying(float dt) {
    // The ending runs this step too, but has no pause page: its Resume
    // would give play back under the held fade.
    if (mode == kModePlaying && g_ControlBindings.IsActionPressed(kControlPause) && !missionComplete) {
        // Both flags are read before they are overwritten, so a pause taken while control or time
        // was already off gives back that state and does not switch them on.
        savedTimeFlag = world ? world->timeRunning : true;
        savedControlFlag = g_GameCamera.playerControl;
        g_GameCamera.SetPlayerControl(false);
        if (world) world->SetTimeRunning(false);
        SetMode(kModePause);
        return;
    }
    // Messages go before the parts panel: a spare picked up now opens the panel there, and its
    // timer starts in the same update.
    UpdateMessages(dt);
    UpdateDialogueBox(dt);
    UpdateRadar(dt);
    UpdatePartsPanel(dt);
    UpdateFade(dt);
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(world ? world->GetLocalPlayer() : nullptr);
    statusTexts = BuildStatusTexts(body.get());
    if (body) {
        Soldier* aimed = g_GameCamera.pointed;
        const std::unique_ptr<PlayerBody> other = MakePlayerBody(aimed);
        // Light grey stands for nobody under the cursor, green for a soldier of the player's side
        // and red for one of another side.
        uint32_t colour = ColorToPacked(0.9f, 0.9f, 0.9f, 1.0f);
        if (other) colour = other->GetSide() == body->GetSide() ? ColorToPacked(0.0f, 0.9f, 0.0f, 1.0f)
                                                                 : ColorToPacked(0.9f, 0.0f, 0.0f, 1.0f);
        InputSetCursorColor(colour);
        InputSetCursorSize(g_GameCamera.viewMode == kViewThirdPerson ? 0.5f : 1.0f);
    }
    regular->Update(dt);
}

void CGameUI::UpdateDialogueBox(float dt) {
    const bool active = world && world->dialogue.IsActive();
    // Moves 3.0 per second towards open or shut, so the box takes a third of a second either way.
    // The clamp keeps the 0..1 range that DrawDialogueBox blends with.
    dialogueAppear = std::clamp(dialogueAppear + (active ? 3.0f : -3.0f) * dt, 0.0f, 1.0f);
    arrowPhase = Wrap(arrowPhase + 3.0f * dt);
}

void CGameUI::UpdateMessages(float dt) {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(world ? world->GetLocalPlayer() : nullptr);
    if (!body) return;
    messages.Update(dt);
    // The order sets the priority of the one standing line: a vehicle in reach beats a weapon, and
    // both beat the soldier being pointed at. The line is cleared when none of the three applies.
    if (body->HasVehicleInReach())
        messages.ShowVehicleMessage(body->GetVehicleInReachType(), body->GetVehicleInReachSeat());
    else if (body->HasWeaponInReach())
        messages.ShowPickupMessage(body->GetWeaponInReachKind());
    else if (!g_GameCamera.pointed)
        messages.ClearStanding();
    else if (!messages.HasStanding() && SoldierSideIs(g_GameCamera.pointed, 0))
        messages.ShowOtherMessage();
    for (const AmmoPickup& pickup : body->GetAmmoPickups()) messages.AddAmmoMessage(pickup.rounds, pickup.kind);
    // A piece kept as a spare opens the parts panel; one put back on at
    // once only shows in the feed.
    for (int part : body->GetPartPickups()) {
        if (body->HasSparePart(part)) ShowPartsPanel();
        messages.AddScrapMessage(part);
    }
}

bool CGameUI::SoldierSideIs(Soldier* soldier, int side) {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(soldier);
    return body && body->GetSide() == side;
}

// Rebuilds the blips from the living soldiers and keeps older copies in trail, which lose life
// until they drop below zero and are erased.
void CGameUI::UpdateRadar(float dt) {
    for (RadarBlip& blip : trail) blip.life -= dt;
    trail.erase(std::remove_if(trail.begin(), trail.end(), [](const RadarBlip& b) { return b.life < 0.0f; }),
                trail.end());
    trailTimer += dt;
    if (trailTimer > kTrailInterval) trailTimer = 0.0f;
    // Runs before blips is cleared, so the trail receives the positions of the previous update.
    // With dt 0.1 the timer reads 0.1, then 0.2, which is over 0.15 and resets to 0, giving one
    // sample every second update.
    if (trailTimer == 0.0f) trail.insert(trail.end(), blips.begin(), blips.end());
    blips.clear();
    if (!world) return;
    Soldier* local = world->GetLocalPlayer();
    const std::unique_ptr<PlayerBody> player = MakePlayerBody(local);
    if (!player) return;
    const Vector3 at = player->GetPosition(), facing = player->GetHeading();
    for (int side = 0; side < world->GetSideCount(); ++side) {
        for (Soldier* soldier : *world->GetSideSoldiers(static_cast<unsigned>(side))) {
            if (soldier == local) continue;
            const std::unique_ptr<PlayerBody> other = MakePlayerBody(soldier);
            if (!other || other->GetHealth() <= 0.0f) continue;
            blips.push_back(PlaceRadarBlip(at, facing, other->GetPosition(), side == player->GetSide() ? 1 : 2));
        }
    }
    // The player sits at the radar's centre, and the other blips are placed relative to him.
    blips.push_back(RadarBlip{0.0f, 0.0f, 1.0f, 0});
}

// The panel is in one of four states: building (partsComplete), shown with the timer counting up,
// leaving with the timer counting down, or hidden at timer 0. The building state is tested first
// and so overrides partsShown.
void CGameUI::UpdatePartsPanel(float dt) {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(world ? world->GetLocalPlayer() : nullptr);
    if (!body) return;
    if (partsComplete) {
        partsAngle += 2.0f * dt;
        // Dividing by the build time does not change the sign, so this asks whether the time left
        // has run out.
        if (body->GetBuildTimeLeft() / kBuildTime <= 0.0f) {
            DropBodyPartIcons();
            partsComplete = false;
            // Hands over to the leaving state: the panel stands for another 1.5 seconds and slides
            // out during the last half second.
            partsTimer = 2.0f;
            // ShowPartsPanel can set this flag during the build; left set, it would start the
            // panel counting up again.
            partsShown = false;
        }
    } else if (partsShown) {
        partsTimer += dt;
        partsAngle = Wrap(partsAngle + 2.0f * dt);
        if (body->HasFullBodyPartSet()) {
            partsShown = false;
            partsComplete = true;
            partsTimer = 0.0f;
        } else if (partsTimer > kPartsShowTime) {
            // The timer keeps its value and now runs backwards, so a panel that timed out at 3.5
            // seconds needs about 3.5 more to reach 0 and disappear.
            partsShown = false;
        }
    } else if (partsTimer > 0.0f) {
        partsAngle = Wrap(partsAngle + 2.0f * dt);
        partsTimer = std::max(partsTimer - dt, 0.0f);
    }
}

// A fade from a colour counts down and then switches itself off. A fade to a colour counts up and
// stops at full duration with fadeActive still set, so the screen stays covered until another
// StartFade.
void CGameUI::UpdateFade(float dt) {
    if (fadeActive && fadeRunning) {
        if (fadeFromColour) {
            fadeTime -= dt;
            if (fadeTime < 0.0f) fadeActive = false;
        } else {
            fadeTime += dt;
            if (fadeTime >= fadeDuration) {
                fadeTime = fadeDuration;
                fadeRunning = false;
            }
        }
    }
    if (scoreShown) {
        scoreTime += dt;
        if (scoreTime > scoreAutoHide) scoreShown = false;
    } else {
        scoreTime = std::max(scoreTime - dt, 0.0f);
    }
}

void CGameUI::UpdatePauseMenu(float dt) {
    if (g_ControlBindings.IsActionPressed(kControlPause)) {
        // The options go together with their flag, since the branch below uses options without a
        // null check whenever optionsOpen is set. With the action cleared, the closed page falls
        // to the default case and play resumes.
        options.reset();
        optionsOpen = false;
        pendingAction = kNoAction;
        if (overlay) overlay->StartClose();
        return;
    }
    if (optionsOpen) {
        options->Update(dt);
        if (options->IsDone()) {
            options.reset();
            optionsOpen = false;
            // The pause page was closed to make way for the options, so it has to be opened again
            // for the player to return to it.
            if (overlay) overlay->StartOpen();
        }
        return;
    }
    if (overlay && overlay->IsClosed()) {
        switch (pendingAction) {
            case kPauseQuit:
                // The flags go back first, because the screen change or restart that follows
                // should not start from the paused state.
                RestoreSavedFlags();
                LeaveToCampaign(CCampaign::kPageMissions);
                CloseMenu();
                return;
            case kPauseOptions:
                options = std::make_unique<OptionsMenu>();
                options->Open(world ? world->descriptor.profileIndex : -1);
                optionsOpen = true;
                return;
            case kPauseRestart:
                RestoreSavedFlags();
                Restart();
                CloseMenu();
                return;
            // Resume, the hidden Continue button and a second press of the pause control
            // (kNoAction) all end here.
            default:
                RestoreSavedFlags();
                CloseMenu();
                return;
        }
    }
    if (!overlay) return;
    const int id = overlay->Update(dt);
    // The save id is not in this list, so it would have no effect even if its button were visible.
    if (id == kPauseResume || id == kPauseQuit || id == kPauseContinue || id == kPauseOptions ||
        id == kPauseRestart) {
        pendingAction = id;
        overlay->StartClose();
    }
}

void CGameUI::UpdateGameOverMenu(float dt) {
    if (!overlay) return;
    if (overlay->IsClosed()) {
        // Ids belong to their page: 1 is restart here but resume on the pause page. No flags are
        // restored, because opening this page saves none.
        if (pendingAction == kGameOverRestart) Restart();
        if (pendingAction == kGameOverQuit) LeaveToCampaign(CCampaign::kPageMissions);
        CloseMenu();
        return;
    }
    const int id = overlay->Update(dt);
    if (id == kGameOverRestart || id == kGameOverQuit) {
        pendingAction = id;
        overlay->StartClose();
    }
}

void CGameUI::UpdateEnding(float dt) {
    endingTimer -= dt;
    // Typed characters are ignored for the first five seconds, so keys still being pressed from
    // play do not skip the score table.
    if (endingTimer < 0.0f && InputHasTypedChar()) LeaveToCampaign(CCampaign::kPageGameTypes);
    highlightPhase = Wrap(highlightPhase + dt);
}

void CGameUI::RestoreSavedFlags() {
    g_GameCamera.SetPlayerControl(savedControlFlag);
    if (world) world->SetTimeRunning(savedTimeFlag);
}

// Back with the profile and the game type that were playing: the campaign
// counts the time on its pages, and opens the options and the next game,
// for its current profile.
void CGameUI::LeaveToCampaign(int page) {
    const int profile = world ? world->descriptor.profileIndex : -1;
    const int gameType = world ? world->descriptor.gameType : kGameTypeObjective;
    ReplaceScreens(new CCampaign(page, profile, gameType));
}

void CGameUI::OpenOverlay(const char* path, int newMode) {
    overlay = std::make_unique<Menu>();
    // A page that fails to load still switches the mode; it stays empty.
    if (!overlay->Load(path)) overlay->Clear();
    mode = newMode;
    // Drops an id left over from the previous page, which would otherwise run as soon as this one
    // closed.
    pendingAction = kNoAction;
    overlay->StartOpen();
}

void CGameUI::SetMode(int newMode) {
    // The first page wins: while one is open, a request for another page or for the ending is
    // ignored. Playing is not handled below either; CloseMenu is the way back to it.
    if (overlay) return;
    if (newMode == kModePause) {
        OpenOverlay(kPauseLayout, kModePause);
        overlay->SetHidden(kPauseContinue, true);
        overlay->SetHidden(kPauseSave, true);
    } else if (newMode == kModeGameOver) {
        OpenOverlay(kGameOverLayout, kModeGameOver);
    } else if (newMode == kModeEnding) {
        StartFade(ColorToPacked(0.0f, 0.0f, 0.0f, 1.0f), kEndingFadeTime, true, false);
        // The ending always shows the table (a toggle would hide one that
        // the player had open at that moment).
        scoreShown = true;
        scoreTime = 0.0f;
        scoreAutoHide = kEndingScoreTime;
        mode = kModeEnding;
        endingTimer = kEndingWait;
        g_GameCamera.SetPlayerControl(false);
    }
}

void CGameUI::CloseMenu() {
    // The ending has no page to close, so a call during it must not put the HUD back into play.
    if (mode != kModePause && mode != kModeGameOver) return;
    overlay.reset();
    mode = kModePlaying;
}

void CGameUI::Restart() {
    // The camera is reset first and only then given the HUD and the world again, so the links hold
    // whatever the reset cleared. The mission script is reset after the level has been reloaded.
    g_GameCamera.Reset();
    g_GameCamera.SetHud(this);
    g_GameCamera.SetWorld(world);
    if (world) world->LoadLevel(world->levelFile, kRestartSections);
    if (missions) {
        missions->Reset();
        // A step of zero time lets the script act on the fresh level before the next real update.
        missions->Update(0.0f);
    }
}

// With run false the fade stands still at its start: solid colour when fromColour is set,
// otherwise fully transparent. A two-second fade from a colour starts at 2.0 and is half covered
// when one second has passed.
void CGameUI::StartFade(uint32_t colour, float seconds, bool run, bool fromColour) {
    fadeActive = true;
    fadeRunning = run;
    fadeFromColour = fromColour;
    fadeColour = colour;
    fadeDuration = seconds;
    fadeTime = fromColour ? seconds : 0.0f;
}

void CGameUI::ShowPartsPanel() {
    if (partsShown) {
        // Another piece rewinds the timer to just after the slide-in, giving three more seconds.
        // The min leaves a panel that is still sliding in, say at 0.2, where it is.
        if (!partsComplete) partsTimer = std::min(partsTimer, 0.5f);
        return;
    }
    partsAngle = 0.0f;
    partsTimer = 0.0f;
    partsShown = true;
}

bool CGameUI::IsSlayerGame() const { return world && world->descriptor.gameType == kGameTypeSlayer; }

int CGameUI::ToggleScoreTable(float seconds) {
    // Outside play the table is left alone and the caller gets the mode, not the 0 or 1 of a
    // toggle.
    if (mode != kModePlaying) return mode;
    scoreShown = !scoreShown;
    if (scoreShown) {
        scoreTime = 0.0f;
        scoreAutoHide = seconds;
    }
    return scoreShown ? 1 : 0;
}

// The options and the closed pause page can exist together, and the page is opened again
// afterwards, so both must follow the new size.
void CGameUI::OnDisplayChanged() {
    if (regular) regular->OnDisplayChanged();
    if (overlay) overlay->OnDisplayChanged();
    if (options) options->OnDisplayChanged();
}
