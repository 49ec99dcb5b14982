#pragma once
// A camera whose position, target and up each move toward their goals as a
// damped spring.
#include "gfx/camera/camera.h"

// The braking pull and the speed difference of the spring, by distance.
float SpringCurvePull(float distance);
float SpringCurveSpeed(float distance, float speed);

class SpringCamera : public Camera {
public:
    // Position (0, 0, 0), target (0, 0, 10), up (1, 0, 0), at rest.
    SpringCamera();
    // Snapped to the given values (up normalised), at rest.
    SpringCamera(const Vector3& position, const Vector3& target, const Vector3& up);

    void SetUp(const Vector3& up, bool snap) override;
    const Vector3* GetUp() const override { return &m_up.current; }
    void SetPosition(const Vector3& position, bool snap) override;
    const Vector3* GetPosition() const override { return &m_position.current; }
    void SetTarget(const Vector3& target, bool snap) override;
    const Vector3* GetTarget() const override { return &m_target.current; }
    void SetDrift(const Vector3& drift) override { m_drift = drift; }
    Vector3* GetDrift(Vector3* out) const override;
    void MoveTo(const Vector3& destination, float speed) override;
    const Vector3* GetMoveDestination() const override { return &m_moveDestination; }
    void Update(float dt, bool moveGoals, bool moveCurrents) override;

    // Goals and velocities, for the motion models and tests.
    const Vector3& GetPositionGoal() const { return m_position.goal; }
    const Vector3& GetTargetGoal() const { return m_target.goal; }
    const Vector3& GetUpGoal() const { return m_up.goal; }
    const Vector3& GetPositionVelocity() const { return m_position.velocity; }
    float GetMoveSpeed() const { return m_moveSpeed; }

protected:
    struct Glide {
        Vector3 current;
        Vector3 goal;
        Vector3 velocity;
    };

    Glide m_position;
    Glide m_target;
    Glide m_up;
    Vector3 m_drift;
    Vector3 m_moveDestination;
    float m_moveSpeed;
};
