#include "world/collision/vehicle_drive.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "physics/force_helpers.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/vehicle_body.h"
#include "world/vehicle.h"

namespace {

// Quadratic air drag and rolling resistance per grounded wheel.
constexpr float kDragCoefficient = 0.387f;
constexpr float kRollingResistance = 30.0f * 0.25f;
// Largest tyre grip, in multiples of the axle load.
constexpr float kGripLimit = 10.0f;
// The rear tyres grip this much harder than the front ones.
constexpr float kRearGrip = 1.2f;
// Lateral grip also rolls the body as if applied this far below its centre.
constexpr float kGripRollArm = 0.45f;

Vector3 Transform(const Matrix3& m, const Vector3& v) {
    Vector3 out;
    Matrix3TransformVector(&out, m, v);
    return out;
}

float WrapAngle(float a) {
    if (a > kPi) return a - 2.0f * kPi;
    if (a < -kPi) return a + 2.0f * kPi;
    return a;
}

// The int part of an engine speed that may be far out of range.
int ToRpm(float rpm) {
    if (!std::isfinite(rpm)) return 0;
    return static_cast<int>(std::clamp(rpm, static_cast<float>(INT_MIN / 2), static_cast<float>(INT_MAX / 2)));
}

}  // namespace

void AddVehicleForceAtPoint(const Vector3& direction, float magnitude, const Vector3& point, const Vector3& centre,
                            VehicleBody* body) {
    const Vector3 force{direction.x * magnitude, direction.y * magnitude, direction.z * magnitude};
    const Vector3 arm{point.x - centre.x, point.y - centre.y, point.z - centre.z};
    body->forces.push_back(force);
    body->torques.push_back(Cross(force, arm));
}

void AddVehicleContactImpulse(const Vector3& point, const Vector3& normal, float restitution, const Vector3& centre,
                              float duration, VehicleBody* body) {
    const Vector3 r{point.x - centre.x, point.y - centre.y, point.z - centre.z};
    const Vector3 spin = Cross(r, body->angularVelocity);
    const Vector3 vp{body->velocity.x + spin.x, body->velocity.y + spin.y, body->velocity.z + spin.z};
    const float m = body->mass;
    const float angular = Vector3Dot(normal, Cross(r, Transform(body->worldInverseInertia, Cross(normal, r))));
    const float denominator = m * angular + 1.0f;
    if (!(std::fabs(denominator) > 1e-6f)) return;
    const float j = -m * (restitution + 1.0f) * Vector3Dot(vp, normal) / denominator;
    if (std::isfinite(j)) AddVehicleTimedForceAtPoint(normal, j, point, centre, duration, body);
}

void ComputeVehicleDriveForces(const Matrix3& r, VehicleBody* b, Vehicle& vehicle) {
    Matrix3 inverse;
    Matrix3Inverse(&inverse, r);
    const Vector3 local = Transform(inverse, b->velocity);
    const float vx = local.x, vy = local.y;

    const float wheelSpeed = b->rearWheelAngularVelocity * b->wheelRadius;
    const float slip = (wheelSpeed - vx) / std::max({std::fabs(vx), std::fabs(wheelSpeed), 0.01f});
    b->frontWheelAngularVelocity = b->wheelRadius != 0.0f ? vx / b->wheelRadius : 0.0f;

    // An out-of-range gear would read past the ratio table.
    const int gear = std::clamp(b->gear, 0, 5);
    const float ratio = b->gearRatios[gear];
    b->engineSpeed = ToRpm(ratio * b->rearWheelAngularVelocity * b->differentialRatio * 60.0f / (2.0f * kPi));
    const float engineTorque = Vehicle::GetEngineTorque(b->engineSpeed);

    b->tractionForce = b->rearAxleLoad * slip * 2.0f;
    const float drive = engineTorque * ratio * b->gearEfficiency * b->differentialRatio * b->throttleInput +
                        static_cast<float>(b->engineSpeed) * kVehicleEngineBraking;
    b->rearWheelAngularAcceleration =
        (vehicle.IsOccupied() ? drive - b->tractionForce * b->wheelRadius : drive) / kVehicleWheelInertia;

    const float spinZ = b->angularVelocity.z;
    const float yawTerm = b->wheelbase * spinZ * -0.5f;
    const float rotationAngle =
        (std::fabs(spinZ) < 0.1f && std::fabs(vx) < 0.01f) ? 0.0f : -std::atan2(yawTerm, vx);
    const float sideSlip = (std::fabs(vy) < 0.01f && std::fabs(vx) < 0.01f) ? 0.0f : -std::atan2(vy, vx);
    const float steer = b->steeringAngle;
    const float frontSlip = WrapAngle(sideSlip + rotationAngle - steer);
    const float rearSlip = WrapAngle(sideSlip - rotationAngle);

    const float c = std::cos(steer), s = std::sin(steer);
    const Matrix3 steering{{c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f}};
    const Vector3 front = Transform(steering, local);

    // Each axle's grip opposes that axle's sideways motion.
    float frontForce = b->frontAxleLoad * std::clamp(-frontSlip, -kGripLimit, kGripLimit);
    if (frontForce * (front.y + yawTerm) > 0.0f) frontForce = -frontForce;
    float rearForce = b->rearAxleLoad * std::clamp(-kRearGrip * rearSlip, -kGripLimit, kGripLimit);
    if (rearForce * (vy - yawTerm) > 0.0f) rearForce = -rearForce;

    int grounded = 0;
    for (unsigned char flag : b->wheelOnGround) grounded += flag ? 1 : 0;
    Vector3 lateral{0.0f, c * frontForce + rearForce, 0.0f};
    Vector3 force{-kDragCoefficient * vx * std::fabs(vx), -kDragCoefficient * vy * std::fabs(vy), 0.0f};
    if (grounded > 0) {
        force.x += -kRollingResistance * static_cast<float>(grounded) * vx;
        force.y += -kRollingResistance * static_cast<float>(grounded) * vy;
    } else {
        lateral = Vector3{0.0f, 0.0f, 0.0f};
    }
    float yawTorque = -(b->frontAxleDistance * frontForce - b->rearAxleDistance * rearForce);
    if (std::fabs(vx) < 0.01f) {
        // Below walking pace: no sideways creep, no spin.
        force.y = -b->mass * vy;
        yawTorque = -spinZ;
    }
    b->forces.push_back(Transform(r, force));
    b->torques.push_back(Vector3{0.0f, 0.0f, yawTorque});

    Vector3 direction = Transform(r, lateral);
    float magnitude = Vector3Dot(direction, direction);
    if (magnitude > 0.00001f) {
        magnitude = std::sqrt(magnitude);
        direction = Vector3{direction.x / magnitude, direction.y / magnitude, direction.z / magnitude};
    }
    const Vector3 centre = b->position;
    const Vector3 below{centre.x, centre.y, centre.z + kGripRollArm};
    for (int wheel = 0; wheel < 4; ++wheel) {
        if (!b->wheelOnGround[wheel]) continue;
        if (wheel >= kWheelBackLeft) {
            Vector3 at;
            vehicle.GetWheelPosition(&at, wheel);
            AddVehicleForceAtPoint(b->heading, b->tractionForce * 0.5f, at, centre, b);
        }
        AddVehicleForceAtPoint(direction, magnitude * 0.25f, centre, below, b);
    }
}

void ComputeVehicleForcesWithGravity(VehicleBody* body, Vehicle& vehicle) {
    ComputeVehicleDriveForces(body->orientation, body, vehicle);
    body->forces.push_back(Vector3{0.0f, 0.0f, -Gravity * body->mass});
}
