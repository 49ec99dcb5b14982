// Stand-in until the audio subsystem lands: no voice is loaded.
#include "audio/voice_banks.h"

void LoadVoiceBanks() {}

void FreeVoiceBanks() {}
