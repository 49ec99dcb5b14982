#pragma once
// The shared voice sounds (ally engage, ally death, player death, enemy
// death), loaded at start-up and freed at shutdown, and the two death hooks.
#include <string>

#include "core/math/types.h"

class SoundSample;

void LoadVoiceBanks();
// Safe when they were never loaded.
void FreeVoiceBanks();

// Allocates `count` samples into *out and loads base + i + ".ogg" into each.
void LoadSoundBank(const std::string& baseName, int count, SoundSample** out);
// Deletes one bank and nulls the pointer.
void FreeSoundBank(SoundSample** bank);
// A random element other than the one picked last (*last is updated); the
// only element of a bank of one, without drawing a number.
SoundSample* PickRandomVariant(SoundSample* bank, int count, int* last);

// The four banks (null when not loaded).
SoundSample* GetAllyEngageBank();
SoundSample* GetAllyDeathBank();
SoundSample* GetPlayerDeathBank();
SoundSample* GetEnemyDeathBank();

// Called when a soldier dies: of side 0 the first, of any other side the
// second. They play nothing; they count the deaths they hear.
void OnAllySoldierDeath();
void OnEnemySoldierDeath(const Vector3& position);
struct VoiceDeathsHeard {
    int allies = 0;
    int enemies = 0;
    Vector3 lastEnemyPosition{0.0f, 0.0f, 0.0f};
};
VoiceDeathsHeard GetVoiceDeathsHeard();
void ResetVoiceDeathsHeard();
