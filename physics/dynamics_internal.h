#pragma once
// Vector helpers and force-list sums the integrators share (not a public
// header).
#include <cmath>
#include <list>

#include "core/math/types.h"
#include "core/math/vector_ops.h"
#include "physics/force_entries.h"

namespace dynamics {

inline bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A sum poisoned by a bad entry would carry NaN into the body for good.
inline Vector3 FiniteOrZero(const Vector3& v) { return IsFinite(v) ? v : Vector3{0.0f, 0.0f, 0.0f}; }

inline Vector3 SumPlain(const std::list<Vector3>& list) {
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (const Vector3& v : list) sum = Add(sum, v);
    return sum;
}

// The weight of a timed entry in a step of dt: 1, or the share of the step
// it still covers. No time passes in a step of 0, so nothing is applied.
inline float TimedWeight(float remaining, float dt) {
    if (!(dt > 0.0f)) return 0.0f;
    if (remaining >= dt) return 1.0f;
    return remaining > 0.0f ? remaining / dt : 0.0f;
}

// Sums value x weight; with age, an entry with at least dt left loses dt
// and any other is removed.
inline Vector3 SumTimed(std::list<TimedImpulse>& list, float dt, bool age) {
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (auto it = list.begin(); it != list.end();) {
        sum = Add(sum, Mul(it->value, TimedWeight(it->remaining, dt)));
        if (!age || !(dt > 0.0f)) {
            ++it;
        } else if (it->remaining >= dt) {
            it->remaining -= dt;
            ++it;
        } else {
            it = list.erase(it);
        }
    }
    return sum;
}

}  // namespace dynamics
