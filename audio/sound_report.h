#pragma once
// Failure reports of the sound code. Nothing is shown or written: the game
// goes on without the sound that failed. The last one is kept so tests can
// see which failure was reported.
#include <string>

void ReportSoundError(const char* text);

// The last report's text ("" when none since the reset) and the count.
std::string LastSoundError();
int SoundErrorCount();
void ResetSoundErrors();
