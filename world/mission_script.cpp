// The mission script's life, timer, music and the step machine the four
// campaign missions share.
#include "world/mission_script.h"

#include "audio/sound_manager.h"
#include "core/math/random.h"
#include "core/profiles/profiles.h"
#include "gfx/camera/camera_pair.h"
#include "world/world.h"

namespace {

const char* const kPlaylistTracks[] = {"data\\music\\fieldbattle.ogg", "data\\music\\valiantnobles.ogg"};

// Indexed by mission index, like kMissionPromptCount. The file numbers do not follow the index:
// mission 2 loads dialogue04 and mission 3 dialogue03.
const char* const kMissionDialogue[] = {
    "data\\dialogue\\dialogue01.txt",
    "data\\dialogue\\dialogue02.txt",
    "data\\dialogue\\dialogue04.txt",
    "data\\dialogue\\dialogue03.txt",
};
// The number of slots promptShown gets when play begins. RunMission0Prompts needs 4 and
// GoalAreaReached at least 1.
const int kMissionPromptCount[] = {4, 3, 1, 3};

// Opaque black, packed; the same bytes on both back ends.
constexpr uint32_t kFadeBlack = 0xFF000000u;

// The distance is a true length only if direction has length 1; a negative one goes backwards.
Vector3 Along(const Vector3& from, const Vector3& direction, float distance) {
    return Vector3{from.x + direction.x * distance, from.y + direction.y * distance,
                   from.z + direction.z * distance};
}

}  // namespace

// Reset tests world, cameras and link, so these pointers must already be null when this body runs.
MissionScript::MissionScript() { Reset(); }

MissionScript::~MissionScript() = default;

// Only stores the pointers: the script does not delete them, and the step and timer stay as they
// are until Reset.
void MissionScript::Attach(World* attachedWorld, MissionHud* attachedHud, CameraPair* attachedCameras,
                           MissionLink* attachedLink) {
    world = attachedWorld;
    hud = attachedHud;
    cameras = attachedCameras;
    link = attachedLink;
}

// Returns to step 0 and empties promptShown, which switches the prompts off until the next
// introduction is over.
void MissionScript::Reset() {
    pendingRespawns.clear();
    step = 0;
    timer = 0.0f;
    counterAlpha = 0.0f;
    reinforceTimer = 0.0f;
    promptShown.clear();

    // Shuffles by drawing without putting back, so each track is in the playlist once.
    std::vector<std::string> left(std::begin(kPlaylistTracks), std::end(kPlaylistTracks));
    playlist.clear();
    while (!left.empty()) {
        const size_t pick = static_cast<size_t>(RandomInt()) % left.size();
        playlist.push_back(left[pick]);
        left.erase(left.begin() + static_cast<long>(pick));
    }
    musicIndex = 0;

    // Reset also runs at construction, before anything is attached.
    Vector3 position, heading;
    // True only with a link, which is why the last line of Reset can use link without testing it.
    // When false, position and heading may be unset and are not read.
    const bool hasPlayer = link != nullptr && link->GetPlayerPose(&position, &heading);
    if (cameras != nullptr) {
        if (link != nullptr) link->CentreCursor();
        cameras->MakeCurrent(nullptr);
        if (SmoothCamera* camera = cameras->GetActiveCamera(); camera != nullptr && hasPlayer) {
            camera->SetPosition(Vector3{position.x, position.y, position.z + 5.0f}, true);
            camera->SetTarget(Along(position, heading, 1000.0f), true);
        }
    }
    if (world != nullptr) world->StopMusic(2.0f);
    if (hasPlayer) link->StopPlayerAnimations();
}

// Fires when the time falls below zero, not at zero: 1.0 with steps of 0.4 goes 0.6, 0.2, then
// true. The timer then stays at 0, so the next positive dt fires again unless a new time is set. A
// negative dt counts as 0.
bool MissionScript::TickTimer(float dt) {
    timer -= dt > 0.0f ? dt : 0.0f;
    if (timer < 0.0f) {
        timer = 0.0f;
        return true;
    }
    return false;
}

void MissionScript::SetTimer(float seconds) { timer = seconds < 0.0f ? 0.0f : seconds; }

void MissionScript::Update(float dt) {
    if (world == nullptr) return;
    UpdateMusic();
    const LevelDescriptor& d = world->descriptor;
    switch (d.gameType) {
    case kGameTypeObjective:
        switch (d.missionIndex) {
        case 0: UpdateMission0(dt); break;
        case 1: UpdateMission1(dt); break;
        case 2: UpdateMission2(dt); break;
        case 3: UpdateMission3(dt); break;
        default: break;
        }
        break;
    case kGameTypeSlayer: UpdateSlayer(dt); break;
    // A Flag game runs no rules: no respawns and no end of its own (the
    // player leaves it from the pause page).
    default: break;
    }
}

// Called on each update, it starts a track only when none is playing. The index wraps round, so
// two tracks alternate.
void MissionScript::UpdateMusic() {
    if (world == nullptr || playlist.empty() || world->music.IsPlaying()) return;
    // A refused track would be opened twice a frame for nothing, and the
    // playlist would skip on.
    if (!SoundManager::CanPlayStreams()) return;
    world->PlayMusic(playlist[static_cast<size_t>(musicIndex)].c_str(), false, 0, 0);
    musicIndex = (musicIndex + 1) % static_cast<int>(playlist.size());
}

void MissionScript::CompleteMission() {
    if (world == nullptr) return;
    const LevelDescriptor& d = world->descriptor;
    if (Profile* profile = FindProfile(d.profileIndex); profile != nullptr && d.gameType >= 0 &&
                                                        d.gameType < kGameTypeCount) {
        std::vector<MissionProgress>& list = profile->missions[d.gameType];
        const size_t next = static_cast<size_t>(d.missionIndex) + 1;
        // Mission 1 unlocks entry 2, and the last mission unlocks nothing. The test for a negative
        // index matters: -1 would wrap to 0 in next and unlock the first entry. The mission page
        // is shown even if no profile was found.
        if (d.missionIndex >= 0 && next < list.size()) list[next].unlocked = true;
    }
    if (link != nullptr) link->ShowCampaignMissions(d.profileIndex, d.gameType);
}

void MissionScript::PlaceCameraOverShoulder() {
    Vector3 position, heading;
    if (cameras == nullptr || link == nullptr || !link->GetPlayerPose(&position, &heading)) return;
    SmoothCamera* camera = cameras->GetCamera(0);
    if (camera == nullptr) return;
    // The eye is 2.7 above and 6 behind the player: at the origin with heading (1,0,0) it is
    // (-6,0,2.7), looking at (994,0,2.7).
    const Vector3 eye = Along(Vector3{position.x, position.y, position.z + 2.7f}, heading, -6.0f);
    camera->SetPosition(eye, false);
    camera->SetTarget(Along(eye, heading, 1000.0f), false);
}

// Steps 0 to 5 are introduction, dialogue, wait, play, fade and end; 6 has no case and does
// nothing. One timer serves all waits, so each step sets it for the next. The mission index must
// be 0 to 3, as it picks from the tables above, and goal is called only in step 3.
void MissionScript::RunSteps(float dt, int missionIndex, GoalTest goal) {
    const bool holdsTeam = missionIndex == 2;
    if (holdsTeam && (step == 1 || step == 2)) PlaceCameraOverShoulder();
    switch (step) {
    case 0:
        // Three seconds outlast the two-second fade from black, so the dialogue starts on a clear
        // screen.
        timer = 3.0f;
        if (link != nullptr) {
            link->UpdateGameCamera(0.0f);
            link->SetPlayerControl(false);
        }
        world->LoadDialogue(kMissionDialogue[missionIndex]);
        if (holdsTeam) world->SetUnitsActive(false);
        if (hud != nullptr) hud->StartFade(kFadeBlack, 2.0f, true, true);
        step = 1;
        break;
    case 1:
        if (TickTimer(dt)) {
            world->dialogue.Start();
            timer = 1.0f;
            step = 2;
        }
        break;
    case 2:
        // The timer is not ticked while the dialogue is active, so the one second starts only
        // after the last line.
        if (world->dialogue.IsActive() || !TickTimer(dt)) break;
        if (link != nullptr) link->SetPlayerControl(true);
        if (holdsTeam) {
            world->SetUnitsActive(true);
            if (link != nullptr) link->HoldPlayerTeam();
        }
        promptShown.assign(static_cast<size_t>(kMissionPromptCount[missionIndex]), false);
        step = 3;
        break;
    case 3:
        // The new time is set after the goal test because GoalAreaReached ticks the same timer.
        if ((this->*goal)(dt)) {
            step = 4;
            timer = 5.0f;
            if (hud != nullptr) hud->SetMissionComplete();
        }
        break;
    case 4:
        if (TickTimer(dt)) {
            if (hud != nullptr) hud->StartFade(kFadeBlack, 1.0f, true, false);
            // Slightly longer than the one-second fade, so the screens change when the picture is
            // already black.
            timer = 1.2f;
            step = 5;
        }
        break;
    case 5:
        if (TickTimer(dt)) {
            CompleteMission();
            step = 6;
        }
        break;
    default: break;
    }
}
