/*
 * Keeps four banks of voice samples in file-level pointers and tallies soldier deaths.
 * LoadVoiceBanks fills the pointers and the getters hand them out without a size, so a caller must
 * pass PickRandomVariant the count used at loading.
 */
#include "audio/voice_banks.h"

#include "audio/sound_sample.h"
#include "core/math/random.h"

namespace {

SoundSample* g_allyEngage = nullptr;
SoundSample* g_allyDeath = nullptr;
SoundSample* g_playerDeath = nullptr;
SoundSample* g_enemyDeath = nullptr;
// The world calls the death hooks on the main thread only.
VoiceDeathsHeard g_deathsHeard;

}  // namespace

void LoadSoundBank(const std::string& baseName, int count, SoundSample** out) {
    if (count <= 0) {
        *out = nullptr;
        return;
    }
    *out = new SoundSample[count];
    for (int i = 0; i < count; ++i) (*out)[i].Load(baseName + std::to_string(i) + ".ogg");
}

void FreeSoundBank(SoundSample** bank) {
    // delete[] on null does nothing, so freeing an unloaded or already freed bank is harmless.
    delete[] * bank;
    *bank = nullptr;
}

void LoadVoiceBanks() {
    // Releases earlier banks first; loading twice would otherwise leak them.
    FreeVoiceBanks();
    LoadSoundBank("data\\sounds\\allyengage", 3, &g_allyEngage);
    LoadSoundBank("data\\sounds\\allydeath", 3, &g_allyDeath);
    LoadSoundBank("data\\sounds\\plrdeath", 3, &g_playerDeath);
    LoadSoundBank("data\\sounds\\enemydeath", 1, &g_enemyDeath);
}

void FreeVoiceBanks() {
    FreeSoundBank(&g_allyEngage);
    FreeSoundBank(&g_allyDeath);
    FreeSoundBank(&g_playerDeath);
    FreeSoundBank(&g_enemyDeath);
}

SoundSample* PickRandomVariant(SoundSample* bank, int count, int* last) {
    if (!bank || count <= 0) return nullptr;
    // Needed for more than speed: with one element and *last at 0, the redraw loop below would
    // never end.
    if (count == 1) return &bank[0];
    // A *last outside the bank, such as -1, leaves every variant open for the first pick.
    int pick = RandomInt() % count;
    while (pick == *last) pick = RandomInt() % count;
    *last = pick;
    return &bank[pick];
}

SoundSample* GetAllyEngageBank() { return g_allyEngage; }
SoundSample* GetAllyDeathBank() { return g_allyDeath; }
SoundSample* GetPlayerDeathBank() { return g_playerDeath; }
SoundSample* GetEnemyDeathBank() { return g_enemyDeath; }

void OnAllySoldierDeath() { ++g_deathsHeard.allies; }

void OnEnemySoldierDeath(const Vector3& position) {
    ++g_deathsHeard.enemies;
    g_deathsHeard.lastEnemyPosition = position;
}

VoiceDeathsHeard GetVoiceDeathsHeard() { return g_deathsHeard; }

void ResetVoiceDeathsHeard() { g_deathsHeard = VoiceDeathsHeard{}; }
