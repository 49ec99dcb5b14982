// The level's music slot and the options that act on a running world.
#include "core/settings/settings.h"
#include "world/bot_difficulty.h"
#include "world/world.h"

void World::PlayMusic(const char* file, bool loop, int tag, int volume) {
    // A file that cannot be played leaves the slot silent; the game goes on.
    music.Load(file ? file : "");
    music.Play(loop, tag, volume);
}

void World::RestartMusic() {
    music.Stop();
    const std::string file = music.GetFileName();
    if (!file.empty()) PlayMusic(file.c_str(), true, music.GetLoopStart(), music.GetVolume());
}

// The channel always fades over its own 2 seconds.
void World::StopMusic(float) { music.Stop(); }

void World::ApplyOptions() {
    const bool wanted = g_Settings.musicEnabled != 0;
    if (wanted && !music.IsPlaying())
        RestartMusic();
    else if (!wanted && music.IsPlaying())
        music.Stop();
    botDifficulty = DifficultyLevelForOption(g_Settings.difficulty);
    if (bots) bots->SetDifficulty(botDifficulty, true);
}
