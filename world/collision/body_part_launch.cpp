#include "world/collision/body_part_launch.h"

#include <cmath>

const char* const kBodyPartNames[kBodyPartCount] = {"RLowerArm", "RUpperArm", "LLowerArm", "LUpperArm",
                                                    "Head",      "Chest",     "LLowerLeg", "LUpperLeg",
                                                    "RLowerLeg", "RUpperLeg", "Hip"};

namespace {

// kScatterSpeed x normalise(x, y, 2): the z of 2 keeps the length above 0.
Vector3 Launch(float x, float y) {
    const float length = std::sqrt(x * x + y * y + 4.0f);
    if (!std::isfinite(length)) return Vector3{0.0f, 0.0f, kScatterSpeed};
    const float s = kScatterSpeed / length;
    return Vector3{x * s, y * s, 2.0f * s};
}

}  // namespace

Vector3 LaunchFromBody(const Vector3& node, const Vector3& centre, float radius, const Vector3& u) {
    // A body without a radius (no collision sphere yet) spreads nothing:
    // the pieces keep the soldier's own drift.
    const float spread = radius > 0.0f ? 2.0f / radius : 0.0f;
    return Launch(spread * (node.x - centre.x) + u.x, spread * (node.y - centre.y) + u.y);
}

Vector3 LaunchFromHit(const Vector3& node, const Vector3& h, const Vector3& d, const Vector3& u) {
    return Launch(2.0f * (node.x - h.x) + u.x + 2.0f * d.x, 2.0f * (node.y - h.y) + u.y + 2.0f * d.y);
}

Vector3 LaunchRadial(const Vector3& node, const Vector3& q) {
    return Launch(2.0f * (node.x - q.x), 2.0f * (node.y - q.y));
}
