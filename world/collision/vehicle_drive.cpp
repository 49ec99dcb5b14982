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

// Drag, and rolling resistance on the grounded wheels, in the body frame;
// below walking pace the sideways part becomes -mass x vy, which stops
// sideways creep.
Vector3 Resistance(const VehicleBody& b, float vx, float vy, int grounded, bool crawling) {
    Vector3 force{-kDragCoefficient * vx * std::fabs(vx), -kDragCoefficient * vy * std::fabs(vy), 0.0f};
    if (grounded > 0) {
        force.x += -kRollingResistance * static_cast<float>(grounded) * vx;
        force.y += -kRollingResistance * static_cast<float>(grounded) * vy;
    }
    if (crawling) force.y = -b.mass * vy;
    return force;
}

// The tyres' grip grows without bound as the body slows: the slip ratio's
// floor is 0.01, and at a crawl the slip angles' atan2 turns the slightest
// sideways drift into a right angle. Taken from the state a step starts
// with, grip that strong carries the slide it opposes past zero within the
// step, and back again in the next: a parked jeep shook on the spot, and a
// driver's rear wheels spun to and fro at a crawl, so that the jeep drove
// off on whatever spin they had when he got out. Given the step's length,
// the grip is taken as the step ends, with the drive, the weight and the
// resistance that act over it; at speed it differs little from the grip of
// the step's start.

// How fast the rear tyres' slip speed (rim speed minus ground speed) falls
// per unit of traction: through the body on the grounded back wheels, and
// through the wheels themselves while a driver's engine holds them.
float TractionGive(const VehicleBody& b, bool occupied) {
    float give = 0.0f;
    for (int wheel = kWheelBackLeft; wheel <= kWheelBackRight; ++wheel)
        if (b.wheelOnGround[wheel]) give += 0.5f / b.mass;
    if (occupied) give += b.wheelRadius * b.wheelRadius / kVehicleWheelInertia;
    return std::isfinite(give) ? give : 0.0f;
}

// The slip ratio at the end of a step (a backward step of the slip speed):
// push is what the drive and the weight add to the slip speed per second,
// give what a unit of traction takes off it, floor the ratio's divisor.
float SteppedSlip(float slipSpeed, float floor, float push, float give, float axleLoad, float step) {
    if (!(step > 0.0f) || !(give > 0.0f)) return slipSpeed / floor;
    const float pull = 2.0f * axleLoad * give / floor;
    const float slip = (slipSpeed + step * push) / (1.0f + step * pull) / floor;
    // The ratio's own range.
    return std::isfinite(slip) ? std::clamp(slip, -2.0f, 2.0f) : 0.0f;
}

// How the axles' sideways grip acts over a step: the change of each axle's
// sideways speed per second per unit of front and of rear grip. The grip
// reaches the body as the lateral force at its centre (a quarter per
// grounded wheel) and as the yaw torque -(df Ff - dr Fr) unless the crawl
// rule replaces it; an axle's sideways speed holds the yaw term, half the
// wheelbase times the spin.
struct AxleGive {
    float frontByFront, frontByRear, rearByFront, rearByRear;
};

AxleGive LateralGive(const VehicleBody& b, int grounded, float steerCos, bool gripTurns) {
    const float linear = b.mass > 0.0f ? 0.25f * static_cast<float>(grounded) / b.mass : 0.0f;
    const float turn = gripTurns ? 0.5f * b.wheelbase * b.worldInverseInertia.m[8] : 0.0f;
    const float df = b.frontAxleDistance, dr = b.rearAxleDistance;
    return AxleGive{steerCos * steerCos * linear + turn * df, steerCos * linear - turn * dr,
                    steerCos * linear - turn * df, linear + turn * dr};
}

// The share of both axles' grip a step applies: all of it, unless it
// would carry an axle's sideways slide (as the weight leaves it at the
// step's end) past zero; then just enough to stop the first axle's slide
// there. One share for both keeps the grip's balance between the axles.
float LateralShare(const AxleGive& g, float frontSlide, float rearSlide, float front, float rear, float step) {
    if (!(step > 0.0f)) return 1.0f;
    const float slides[2] = {frontSlide, rearSlide};
    const float changes[2] = {step * (g.frontByFront * front + g.frontByRear * rear),
                              step * (g.rearByFront * front + g.rearByRear * rear)};
    float share = 1.0f;
    for (int axle = 0; axle < 2; ++axle)
        if (slides[axle] * changes[axle] < 0.0f && std::fabs(changes[axle]) > std::fabs(slides[axle]))
            share = std::min(share, std::fabs(slides[axle] / changes[axle]));
    return std::isfinite(share) ? share : 1.0f;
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

void ComputeVehicleDriveForces(const Matrix3& r, VehicleBody* b, Vehicle& vehicle, float step) {
    Matrix3 inverse;
    Matrix3Inverse(&inverse, r);
    const Vector3 local = Transform(inverse, b->velocity);
    const float vx = local.x, vy = local.y;
    const bool occupied = vehicle.IsOccupied();
    int grounded = 0;
    for (unsigned char flag : b->wheelOnGround) grounded += flag ? 1 : 0;
    const bool crawling = std::fabs(vx) < 0.01f;
    const Vector3 force = Resistance(*b, vx, vy, grounded, crawling);
    // What the weight and the resistance do to the body's velocity per
    // second, in its own frame: the grip works against it over the step.
    const Vector3 gravity = Transform(inverse, Vector3{0.0f, 0.0f, -Gravity});
    const float inverseMass = b->mass > 0.0f ? 1.0f / b->mass : 0.0f;
    const float driftX = gravity.x + force.x * inverseMass, driftY = gravity.y + force.y * inverseMass;

    const float wheelSpeed = b->rearWheelAngularVelocity * b->wheelRadius;
    const float slipFloor = std::max({std::fabs(vx), std::fabs(wheelSpeed), 0.01f});
    b->frontWheelAngularVelocity = b->wheelRadius != 0.0f ? vx / b->wheelRadius : 0.0f;

    // An out-of-range gear would read past the ratio table.
    const int gear = std::clamp(b->gear, 0, 5);
    const float ratio = b->gearRatios[gear];
    b->engineSpeed = ToRpm(ratio * b->rearWheelAngularVelocity * b->differentialRatio * 60.0f / (2.0f * kPi));
    const float engineTorque = Vehicle::GetEngineTorque(b->engineSpeed);

    const float drive = engineTorque * ratio * b->gearEfficiency * b->differentialRatio * b->throttleInput +
                        static_cast<float>(b->engineSpeed) * kVehicleEngineBraking;
    const float spinUp = b->wheelRadius * drive / kVehicleWheelInertia;
    const float slip = SteppedSlip(wheelSpeed - vx, slipFloor, spinUp - driftX, TractionGive(*b, occupied),
                                   b->rearAxleLoad, step);
    b->tractionForce = b->rearAxleLoad * slip * 2.0f;
    b->rearWheelAngularAcceleration =
        (occupied ? drive - b->tractionForce * b->wheelRadius : drive) / kVehicleWheelInertia;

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
    const float frontSlide = front.y + yawTerm + step * (s * driftX + c * driftY);
    const float rearSlide = vy - yawTerm + step * driftY;
    const float share =
        LateralShare(LateralGive(*b, grounded, c, !crawling), frontSlide, rearSlide, frontForce, rearForce, step);
    frontForce *= share;
    rearForce *= share;

    // No wheel on the ground, no grip at the wheels; below walking pace, no spin.
    const Vector3 lateral{0.0f, grounded > 0 ? c * frontForce + rearForce : 0.0f, 0.0f};
    const float yawTorque =
        crawling ? -spinZ : -(b->frontAxleDistance * frontForce - b->rearAxleDistance * rearForce);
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
