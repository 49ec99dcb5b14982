#pragma once
// Number-to-text conversions and the split of a duration.
#include <string>

std::string IntToString(int value);
// Up to 10 significant digits.
std::string FloatToString(float value);

// Whole days, hours, minutes and seconds of a duration; each output may be
// null, and a missing output leaves its share in the next smaller unit
// (with hours not given, 7200 seconds give 120 minutes).
void SplitDuration(float seconds, int* days, int* hours, int* minutes, int* secs);
