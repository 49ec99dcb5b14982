#pragma once
// Failure reports of the sound code. Each is composed with the caption
// "Error" for a log that writes nothing: the game goes on as if it had been
// shown. The last one is kept so tests can see which failure was reported.
#include <string>

void ReportSoundError(const char* text);

// The last report's text ("" when none since the reset) and the count.
std::string LastSoundError();
int SoundErrorCount();
void ResetSoundErrors();
