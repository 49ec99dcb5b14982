#include "core/helpers/text_helpers.h"

#include <cstdio>

#include "core/math/truncate.h"

std::string IntToString(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return buffer;
}

std::string FloatToString(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.10g", static_cast<double>(value));
    return buffer;
}

namespace {

void TakeUnit(float* remainder, float perSecond, float unitSeconds, int* out) {
    const int whole = TruncateToInt(*remainder * perSecond);
    if (whole != 0) *remainder -= static_cast<float>(whole) * unitSeconds;
    *out = whole;
}

}  // namespace

void SplitDuration(float seconds, int* days, int* hours, int* minutes, int* secs) {
    float r = seconds;
    if (days) TakeUnit(&r, 1.1574074e-5f, 86400.0f, days);
    if (hours) TakeUnit(&r, 0.00027777778f, 3600.0f, hours);
    if (minutes) TakeUnit(&r, 0.016666668f, 60.0f, minutes);
    if (secs) *secs = TruncateToInt(r);
}
