/*
 * Keeps position, target and up as a current value, a goal and a velocity each, and moves them as
 * damped springs. The setters write the goal, and with snap the current value too; Update then
 * changes each velocity by drag, a braking pull and a push toward the goal, and adds it to the
 * current value. Up differs from the other two: it has its own constants, takes no drift and is
 * brought back to unit length.
 */
#include "gfx/camera/spring_camera.h"

#include <cmath>

#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "gfx/camera/camera_curve.h"

namespace {

// A zero vector has no direction to keep, so it stays as it is.
void NormalizeIfNonZero(Vector3* v) {
    if (Vector3Length(*v) > 0.0f) Vector3Normalize(v);
}

}  // namespace

float SpringCurvePull(float distance) {
    static const CurvePoint kPoints[] = {{0.02f, 0.0f}, {1.0f, 1.0f}, {4.0f, 0.75f}, {16.0f, 0.5f}, {64.0f, 0.3f}};
    // Distance 2.5 lies halfway between 1 and 4 and gives 0.875; at 0.02 or less there is no pull.
    return CurveValue(kPoints, std::fabs(distance));
}

float SpringCurveSpeed(float distance, float speed) {
    static const CurvePoint kPoints[] = {{0.02f, 0.0f}, {1.0f, 0.5f}, {4.0f, 4.0f}, {16.0f, 8.0f}, {64.0f, 40.0f}};
    // The table's speed for this distance minus the present one, so it turns negative when moving
    // too fast: distance 2.5 reads 2.25, and at speed 3 the result is -0.75, which brakes.
    return CurveValue(kPoints, std::fabs(distance)) - std::fabs(speed);
}

SpringCamera::SpringCamera()
    : m_position{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      m_target{{0, 0, 10}, {0, 0, 10}, {0, 0, 0}},
      m_up{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}},
      m_drift{0, 0, 0},
      m_moveDestination{0, 0, 0},
      m_moveSpeed(0.0f) {}

SpringCamera::SpringCamera(const Vector3& position, const Vector3& target, const Vector3& up)
    : SpringCamera() {
    SetPosition(position, true);
    SetTarget(target, true);
    SetUp(up, true);
}

void SpringCamera::SetUp(const Vector3& up, bool snap) {
    m_up.goal = up;
    if (snap) {
        m_up.current = up;
        m_up.velocity = {0, 0, 0};
    }
    NormalizeIfNonZero(&m_up.current);
    NormalizeIfNonZero(&m_up.goal);
}

// Without snap the velocity is kept, so the spring carries its momentum on toward the new goal.
void SpringCamera::SetPosition(const Vector3& position, bool snap) {
    m_position.goal = position;
    if (snap) {
        m_position.current = position;
        m_position.velocity = {0, 0, 0};
    }
}

void SpringCamera::SetTarget(const Vector3& target, bool snap) {
    m_target.goal = target;
    if (snap) {
        m_target.current = target;
        m_target.velocity = {0, 0, 0};
    }
}

Vector3* SpringCamera::GetDrift(Vector3* out) const {
    *out = m_drift;
    return out;
}

// Only stores the request: SmoothCamera::Update carries it out, while the spring Update below does
// not read it.
void SpringCamera::MoveTo(const Vector3& destination, float speed) {
    m_moveDestination = destination;
    m_moveSpeed = speed;
}

void SpringCamera::Update(float dt, bool moveGoals, bool moveCurrents) {
    // Separation of position and target. The strength comes from the length
    // of the normalised direction, so it is 0 or negligible; nothing happens
    // when the two coincide.
    Vector3 d = Sub(m_target.current, m_position.current);
    if (Vector3Length(d) > 0.0f) {
        Vector3Normalize(&d);
        const float length = Vector3Length(d);
        float f = 0.0f;
        if (length > 1.0f) {
            f = 0.0f;
        } else if (length > 0.25f) {
            f = (1.0f - (length - 0.25f) * 1.3333334f) * 0.5f;
        } else {
            f = 0.5f / length;
        }
        m_position.velocity = Sub(m_position.velocity, Mul(d, f));
        m_target.velocity = Add(m_target.velocity, Mul(d, f));
    }

    Glide* glides[3] = {&m_position, &m_target, &m_up};
    for (int i = 0; i < 3; ++i) {
        Glide& g = *glides[i];
        const bool isUp = i == 2;
        const float drag = isUp ? 0.1f : 0.05f;
        const float pullScale = isUp ? 0.25f : 1.0f;
        const float speedFactor = isUp ? 2.0f : 1.0f;

        const Vector3 toGoal = Sub(g.goal, g.current);
        const float distance = Vector3Length(toGoal);
        float speed = Vector3Length(g.velocity);
        const Vector3 unitVelocity = speed > 0.001f ? Mul(g.velocity, 1.0f / speed) : Vector3{0, 0, 0};
        // Drag shrinks the velocity in proportion to speed; the pull after it brakes by an amount
        // that depends on distance alone. Below a speed of 0.001 the unit vector is zero and
        // neither acts.
        g.velocity = Sub(g.velocity, Mul(unitVelocity, drag * speed * dt));
        g.velocity = Sub(g.velocity, Mul(unitVelocity, SpringCurvePull(distance) * pullScale * dt));
        // Very close to the goal the small difference itself serves as direction, which avoids
        // dividing by a length near 0.
        const Vector3 direction = distance > 0.001f ? Mul(toGoal, 1.0f / distance) : toGoal;
        speed = Vector3Length(g.velocity);
        // From rest at distance 4 with dt 0.1, position gains 4 * 0.1 = 0.4 units per second and
        // then moves 0.04 units.
        g.velocity = Add(g.velocity, Mul(direction, SpringCurveSpeed(distance, speed) * speedFactor * dt));
        // Lands on the goal when this step would pass it. The dot product keeps a value that is
        // still moving away from being snapped, and the zeroed velocity makes the addition below
        // change nothing.
        if (Vector3Length(g.velocity) * dt > distance && Vector3Dot(g.velocity, direction) > 0.0f) {
            g.current = g.goal;
            g.velocity = {0, 0, 0};
        }
        g.current = Add(g.current, Mul(g.velocity, dt));
        if (!isUp) {
            // Drifting both current value and goal leaves the gap between them unchanged; drifting
            // only one alters the distance the spring sees next step.
            if (moveCurrents) g.current = Add(g.current, Mul(m_drift, dt));
            if (moveGoals) g.goal = Add(g.goal, Mul(m_drift, dt));
        }
    }
    // A straight path between two unit vectors shortens up: halfway between perpendicular ones its
    // length is about 0.71.
    NormalizeIfNonZero(&m_up.current);
    NormalizeIfNonZero(&m_up.goal);
}
