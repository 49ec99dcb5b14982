#pragma once
// A drivable four-wheeled vehicle: its model and collision body, the rigid
// body with the drive-train parameters, the controls a driving soldier sets
// (throttle and steering target), the automatic gearbox and the wheel
// animation. The vehicle pass of the collision manager moves the body; this
// class only turns controls into body inputs and shows the result.
//
// Model nodes: "Body" (the hull; its collision part is the first child of
// the collision root), "FLWheel", "FRWheel", "BLWheel", "BRWheel" and the
// seats named by the vehicle type (the driver's is "Driver").
#include <string>
#include <vector>

#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/vehicle_body.h"
#include "world/positioned_object.h"

class ModelNode;
class World;

// Wheel order everywhere: front left, front right, back left, back right.
enum VehicleWheel { kWheelFrontLeft = 0, kWheelFrontRight = 1, kWheelBackLeft = 2, kWheelBackRight = 3 };
extern const char* const kVehicleWheelNodes[4];

// The steering angle follows its target at this rate (radians per second).
constexpr float kVehicleSteerRate = 2.0f;
// Automatic gearbox thresholds (revolutions per minute).
constexpr int kVehicleShiftUpRpm = 4000;
constexpr int kVehicleShiftDownRpm = 2000;

class Vehicle : public PositionedObject {
public:
    // Loads the type's model and collision body and sets the drive-train
    // parameters. A type outside the table, or a model that cannot be
    // loaded, leaves a vehicle without a model (still simulated as a body).
    Vehicle(World* world, int type);
    virtual ~Vehicle();
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    const Vector3* GetPosition() const override { return &body.position; }
    void SetPosition(const Vector3* p) override { body.position = *p; }
    void SetYaw(float a) override;
    // World matrix of the model root; identity without a model.
    const Matrix4* GetTransform() override;
    // Root transform, body position and heading from the matrix.
    void SetTransform(const Matrix4* m) override;
    const Vector3* GetVelocity() const override { return &body.velocity; }
    void SetVelocity(const Vector3*) override {}

    // SetTransform with that body's orientation and position.
    void SetTransformFromBody(const VehicleBody* state);
    // Once a frame after the soldiers think: transform, throttle decay,
    // steering, gears and wheel nodes.
    virtual void Update(float dt);

    // 690 up to 5000 rpm, falling in a straight line to 0 at 6000.
    static float GetEngineTorque(int rpm);
    // World position of the wheel node; (0, 0, 0) for a bad index or a
    // missing node.
    void GetWheelPosition(Vector3* out, int wheel);
    // World position of the "Body" node whatever the seat; (0, 0, 0) when
    // the node is missing.
    void GetBodyPosition(Vector3* out, int seat);
    // Indices of the free seats, in order; true when there is one.
    bool ListFreeSeats(std::vector<int>* seats) const;

    // Clamped to [-1, 1].
    void SetThrottle(float throttle);
    void SetSteerTarget(float target) { steeringTarget = target; }
    void SetOccupied() { occupied = 1; }
    void ClearControls();
    bool IsOccupied() const { return occupied != 0; }

    // The label-value lines the debug view shows.
    std::string DebugInfoText() const;
    // Draws DebugInfoText in white near the right edge of the screen.
    void DrawDebugInfo() const;

    Model* GetModel() { return &model; }
    bool HasModel() const { return model.GetRootNode() != nullptr; }
    // The "Body" collision part (first child of the collision root), or
    // null when the model has none.
    CollisionPart* GetHullPart() const;
    // The hull part's world box for the current transform (nodes synced
    // first); false without a hull part.
    bool GetHullBox(OrientedBox* out);

    VehicleBody secondBody;
    int occupied = 0;
    Model model;
    Model wheelModels[4];  // never loaded
    CollisionBody collision;
    int type = 0;
    std::vector<unsigned char> seatStates;
    VehicleBody body;
    World* world;
    float steeringTarget = 0.0f;

private:
    void LoadModelAndBody();
    void ComputeBodyInertia();
    void UpdateWheelNodes();
};
