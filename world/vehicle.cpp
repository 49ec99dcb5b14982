/*
 * Turns a driver's throttle and steering into inputs for the rigid body and shows that body
 * through the model's nodes. Construction loads the model and collision body first, because the
 * inertia tensor is computed from the collision geometry. Each Update copies the body's pose to
 * the model root, lets the throttle fall towards 0, moves the steering angle towards its target,
 * shifts at most one gear and then turns the wheel nodes. The body member is the shared state: the
 * setters, the transform code and the wheel animation all read or write it.
 */
#include "world/vehicle.h"

#include <algorithm>
#include <cmath>

#include "core/math/matrix.h"
#include "core/sys/string_utils.h"
#include "core/sys/threads.h"
#include "gfx/models/model_node.h"
#include "physics/inertia.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

const char* const kVehicleWheelNodes[4] = {"FLWheel", "FRWheel", "BLWheel", "BRWheel"};

namespace {

// GetTransform hands out the address of this matrix when there is no model, so it has to outlive
// the call.
const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
constexpr float kVehicleMass = 3000.0f;

Matrix3 RotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3{{c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f}};
}

// A missing node gives the origin, which a caller cannot tell from a node that really stands at
// (0, 0, 0).
Vector3 NodePosition(Model& model, const char* name) {
    Vector3 out{0.0f, 0.0f, 0.0f};
    if (ModelNode* node = model.FindNode(name)) Matrix4GetTranslation(node->GetWorldMatrix(), &out);
    return out;
}

}  // namespace

Vehicle::Vehicle(World* owner, int vehicleType) : type(vehicleType), world(owner) {
    // A type outside the table has no row, so the vehicle gets no seats and ListFreeSeats finds
    // none.
    if (const VehicleType* row = VehicleTypeTable::Get(type)) seatStates.assign(row->seatNames.size(), 0);
    LoadModelAndBody();
    body.mass = kVehicleMass;
    // Half the weight rests on each axle: 3000 x 4.9 = 14700, together mass x 9.8.
    body.rearAxleLoad = body.mass * 4.9f;
    body.frontAxleLoad = body.mass * 4.9f;
    ComputeBodyInertia();
    // Copied last, so that the second body starts with the mass, axle loads and inertia set above.
    secondBody = body;
}

Vehicle::~Vehicle() { collision.Release(); }

void Vehicle::LoadModelAndBody() {
    const VehicleType* row = VehicleTypeTable::Get(type);
    if (!row || !model.Load(row->model, true, false, true)) return;
    collision.Create(model, PathGetFileName(row->model), nullptr);
}

void Vehicle::ComputeBodyInertia() {
    // The root's geometry, or the hull's when the root is a bare node. No
    // geometry at all leaves the tensor zero: the body then cannot spin,
    // which is safer than the infinite spin of a singular tensor.
    const CollisionPart* part = collision.root;
    if (part && !part->model) part = GetHullPart();
    if (!part || !part->model || part->model->mesh.vertices.empty()) return;
    body.ComputeInertia(part->model->mesh.vertices, part->model->sphereCentre);
}

CollisionPart* Vehicle::GetHullPart() const {
    if (!collision.root || collision.root->children.empty()) return nullptr;
    return collision.root->children.front();
}

bool Vehicle::GetHullBox(OrientedBox* out) {
    CollisionPart* hull = GetHullPart();
    if (!hull || !hull->IsEnabled() || !hull->root) return false;
    // The order matters: the parts take over the node transforms before the box is computed from
    // them, otherwise the box would be that of an earlier pose.
    collision.SyncWithNodes();
    hull->TransformRootBox();
    *out = hull->root->box;
    return true;
}

// A positive yaw turns the opposite way to RotationZ: the matrix equals RotationZ(-a), so a = pi/2
// gives the heading (0, -1, 0).
void Vehicle::SetYaw(float a) {
    const float c = std::cos(a), s = std::sin(a);
    const Vector3 p = body.position;
    const Matrix4 m{{c, s, 0.0f, p.x, -s, c, 0.0f, p.y, 0.0f, 0.0f, 1.0f, p.z, 0.0f, 0.0f, 0.0f, 1.0f}};
    // Set here as well because SetTransform returns early without a model root and would leave the
    // old heading.
    body.heading = Vector3{c, -s, 0.0f};
    SetTransform(&m);
    body.orientation = Matrix3{{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f}};
    // The world inertia depends on the orientation, so it is recomputed after each change made
    // here.
    WorldInverseInertia(&body.worldInverseInertia, body.orientation, body.inverseInertia);
}

const Matrix4* Vehicle::GetTransform() {
    ModelNode* root = model.GetRootNode();
    return root ? &root->GetWorldMatrix() : &kIdentity;
}

void Vehicle::SetTransform(const Matrix4* m) {
    ModelNode* root = model.GetRootNode();
    if (!root) return;
    root->SetTransform(*m, false);
    // The translation is the last column of the row-major matrix and the heading the first, which
    // makes local x the forward axis. The orientation is not updated, so a caller that turns the
    // vehicle must set it separately.
    body.position = Vector3{m->m[3], m->m[7], m->m[11]};
    body.heading = Vector3{m->m[0], m->m[4], m->m[8]};
}

void Vehicle::SetTransformFromBody(const VehicleBody* state) {
    Matrix4 m;
    Matrix4FromMatrix3(&m, state->orientation);
    m.m[3] = state->position.x;
    m.m[7] = state->position.y;
    m.m[11] = state->position.z;
    SetTransform(&m);
}

float Vehicle::GetEngineTorque(int rpm) {
    if (rpm < 5000) return 690.0f;
    if (rpm > 5999) return 0.0f;
    // Continues the flat part without a jump: 5000 rpm gives 690, 5500 gives (4140000 - 3795000) x
    // 0.001 = 345.
    return (4140000.0f - 690.0f * static_cast<float>(rpm)) * 0.001f;
}

void Vehicle::GetWheelPosition(Vector3* out, int wheel) {
    *out = (wheel >= 0 && wheel < 4) ? NodePosition(model, kVehicleWheelNodes[wheel]) : Vector3{0.0f, 0.0f, 0.0f};
}

void Vehicle::GetBodyPosition(Vector3* out, int) { *out = NodePosition(model, "Body"); }

// Appends without clearing, so the result speaks for this vehicle only if the list is empty on
// entry.
bool Vehicle::ListFreeSeats(std::vector<int>* seats) const {
    for (std::size_t i = 0; i < seatStates.size(); ++i)
        if (seatStates[i] == 0) seats->push_back(static_cast<int>(i));
    return !seats->empty();
}

void Vehicle::SetThrottle(float throttle) { body.throttleInput = std::clamp(throttle, -1.0f, 1.0f); }

void Vehicle::ClearControls() {
    body.throttleInput = 0.0f;
    // Only the target is reset; the wheels swing back through Update, so an angle of 0.5 radians
    // needs a quarter of a second.
    steeringTarget = 0.0f;
    occupied = 0;
}

void Vehicle::Update(float dt) {
    {
        // The visibility thread culls by this sphere.
        ScopedLock hold(world ? &world->lock : nullptr);
        SetTransformFromBody(&body);
        collision.UpdateBoundingSphere();
    }

    // A held control sets the throttle again every frame; released, it
    // returns to 0 without crossing it.
    float& throttle = body.throttleInput;
    if (throttle > 0.0f)
        throttle = std::max(throttle - dt, 0.0f);
    else if (throttle < 0.0f)
        throttle = std::min(throttle + dt, 0.0f);
    throttle = std::clamp(throttle, -1.0f, 1.0f);

    const float step = kVehicleSteerRate * dt;
    const float gap = steeringTarget - body.steeringAngle;
    // The last step lands exactly on the target, which prevents swinging around it. With dt =
    // 0.016 a step is 0.032 radians.
    body.steeringAngle = std::fabs(gap) <= step ? steeringTarget : body.steeringAngle + std::copysign(step, gap);

    // The distance between the two thresholds keeps the box from shifting back and forth. Fifth is
    // the highest gear reached here, and a gear below 1 is left alone.
    if (body.engineSpeed >= kVehicleShiftUpRpm && body.gear >= 1 && body.gear <= 4)
        ++body.gear;
    else if (body.engineSpeed <= kVehicleShiftDownRpm && body.gear > 1)
        --body.gear;

    UpdateWheelNodes();
}

void Vehicle::UpdateWheelNodes() {
    Matrix3 spinFront, spinRear, front;
    Matrix3RotationY(&spinFront, body.frontWheelAngle);
    Matrix3RotationY(&spinRear, body.rearWheelAngle);
    // The negated angle gives the front wheels the same turning sense as SetYaw. Rear wheels only
    // spin.
    Matrix3Multiply(&front, RotationZ(-body.steeringAngle), spinFront);
    for (int wheel = 0; wheel < 4; ++wheel)
        if (ModelNode* node = model.FindNode(kVehicleWheelNodes[wheel]))
            node->SetRotation(wheel < 2 ? front : spinRear, false);
}
