#pragma once
// Float to int conversion by truncation toward zero, as a cast does, but
// defined for every float (values come from files, timers and divisions):
// NaN gives 0, and values beyond the int range are held at +-INT_MAX. The
// range is symmetric, so the result can always be negated.
#include <climits>
#include <cmath>

inline int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return -INT_MAX;
    return static_cast<int>(value);
}
