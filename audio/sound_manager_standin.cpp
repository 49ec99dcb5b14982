// Stand-in until the audio subsystem lands: there is never a sound device,
// so the game runs silent, as it does on a machine without one.
#include "audio/sound_manager.h"

bool SoundManager::Init(PlatformWindow*) { return false; }

void SoundManager::Shutdown() {}
