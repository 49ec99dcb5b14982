/*
 * Moves a camera by a direct glide instead of the spring, with the speed looked up from the
 * distance to the goal. Update first advances a travel set by MoveTo, then takes position, target
 * and up toward their goals, adding drift to the first two. The inherited velocities play no part
 * beyond being zeroed on landing.
 */
#include "gfx/camera/smooth_camera.h"

#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "gfx/camera/camera_curve.h"

// Distances are scaled into 0..1 first.
float SmoothCameraGlideSpeed(float distance) {
    static const CurvePoint kPoints[] = {{0.0f, 0.0f},  {0.05f, 4.0f}, {0.1f, 12.0f}, {0.2f, 20.0f},
                                         {0.4f, 40.0f}, {0.8f, 100.0f}, {1.0f, 300.0f}};
    // 50 units map to 1, so 5 units read 0.1 and give 12 units per second; beyond 50 the speed
    // stays at 300.
    return CurveValue(kPoints, distance * 0.02f);
}

float SmoothCameraUpGlideSpeed(float distance) {
    static const CurvePoint kPoints[] = {{0.0f, 0.0f}, {0.25f, 0.2f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    // Two unit vectors are at most 2 apart, so halving the distance fits it to the table.
    return CurveValue(kPoints, distance * 0.5f);
}

void SmoothCamera::Update(float dt, bool moveGoals, bool moveCurrents) {
    // Travel toward the move destination.
    const Vector3 toDestination = Sub(m_moveDestination, m_position.current);
    const float remaining = Vector3Length(toDestination);
    if (remaining > 0.001f && m_moveSpeed != 0.0f) {
        if (m_moveSpeed * dt > remaining) {
            m_position.current = m_moveDestination;
            // The goal is set too, or the glide below would pull the camera back toward the old
            // one.
            m_position.goal = m_moveDestination;
            m_position.velocity = {0, 0, 0};
            m_moveSpeed = 0.0f;
        } else {
            m_position.current = Add(m_position.current, Mul(toDestination, m_moveSpeed * dt / remaining));
        }
    }

    Glide* glides[3] = {&m_position, &m_target, &m_up};
    for (int i = 0; i < 3; ++i) {
        Glide& g = *glides[i];
        const bool isUp = i == 2;
        const Vector3 toGoal = Sub(g.goal, g.current);
        const float distance = Vector3Length(toGoal);
        bool snapped = false;
        if (distance >= 0.0001f) {
            const float speed = isUp ? SmoothCameraUpGlideSpeed(distance) : SmoothCameraGlideSpeed(distance);
            // A step that would pass the goal lands on it instead. At distance 5 with dt 0.02 the
            // step is 12 * 0.02 = 0.24 units.
            if (distance < speed * dt) {
                g.current = g.goal;
                g.velocity = {0, 0, 0};
                snapped = true;
            } else {
                g.current = Add(g.current, Mul(toGoal, speed * dt / distance));
            }
        }
        // A value that has just landed takes no drift in this step, and up takes none at all.
        if (!isUp && !snapped) {
            if (moveCurrents) g.current = Add(g.current, Mul(m_drift, dt));
            if (moveGoals) g.goal = Add(g.goal, Mul(m_drift, dt));
        }
    }
}
