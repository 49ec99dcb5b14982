#include "world/collision/blast_math.h"

#include <cmath>

#include "core/math/vector.h"

float BlastFalloff(float distance, float radius) {
    if (!(radius > 0.0f)) return distance == 0.0f ? 1.0f : 0.0f;
    return std::pow(2.718282f, -distance / radius);
}

Vector3 BlastPush(const Vector3& centre, float radius, const Vector3& point) {
    Vector3 away{point.x - centre.x, point.y - centre.y, point.z - centre.z};
    const float distance = Vector3Length(away);
    if (Vector3Dot(away, away) < MathEpsilon) away = Vector3{0.0f, 0.0f, 1.0f};
    const float depth = radius - distance > 0.0f ? radius - distance : 0.0f;
    Vector3 lifted{away.x, away.y, away.z + 1.0f};
    const float length = Vector3Length(lifted);
    // Only a body exactly one unit below the centre cancels the lift; it is
    // thrown straight up like one at the centre.
    if (!(length > MathEpsilon)) lifted = Vector3{0.0f, 0.0f, 1.0f};
    else lifted = Vector3{lifted.x / length, lifted.y / length, lifted.z / length};
    return Vector3{lifted.x * depth, lifted.y * depth, lifted.z * depth};
}
