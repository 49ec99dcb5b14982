/*
 * Gives an item a model, a collision body and the body's inertia, and keeps model and rigid body
 * in step. The body's position is the centre of the collision sphere, not the model's origin, so
 * placement converts between the two: PlaceModelAtBody moves the root to suit the body,
 * BodyPositionOfModel goes the other way. Hidden flags sit on each node, so they can be set only
 * once the model is loaded.
 */
#include "world/item_model.h"

#include <list>

#include "core/math/matrix.h"
#include "core/sys/string_utils.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/rigid_body.h"
#include "world/world.h"

namespace {
// GetModelRootTransform hands out this address, so it must outlive the call.
const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

bool LoadItemModel(Model* model, CollisionBody* collision, const std::string& path) {
    if (!model->Load(path, true, false, true)) return false;
    collision->Create(*model, PathGetFileName(path), nullptr);
    return true;
}

void SetModelHidden(Model* model, bool hidden) {
    ModelNode* root = model->GetRootNode();
    if (!root) return;
    root->SetHidden(hidden);
    std::list<ModelNode*> below;
    root->CollectDescendants(below);
    for (ModelNode* node : below) node->SetHidden(hidden);
}

void ComputeItemInertia(RigidBody* body, const CollisionBody& collision) {
    const CollisionPart* root = collision.root;
    if (!root || !root->model) return;
    body->ComputeInertia(root->model->mesh.vertices, root->model->sphereCentre);
}

const Matrix4* GetModelRootTransform(const Model& model) {
    ModelNode* root = model.GetRootNode();
    return root ? &root->GetWorldMatrix() : &kIdentity;
}

void SetModelRootTransform(const Model& model, const Matrix4* m) {
    if (ModelNode* root = model.GetRootNode()) root->SetTransform(*m, false);
}

namespace {

Vector3 SphereCentreInModel(const CollisionBody& collision) {
    return collision.sphereEntry ? collision.sphereEntry->centre : Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace

void PlaceModelAtBody(const Model& model, const CollisionBody& collision, const Vector3& position) {
    ModelNode* root = model.GetRootNode();
    if (!root) return;
    Matrix4 m;
    root->GetLocalMatrix(&m);
    Matrix3 r;
    Matrix3FromMatrix4(&r, m);
    Vector3 turned;
    Matrix3TransformVector(&turned, r, SphereCentreInModel(collision));
    // An unturned model with its sphere centre at (0, 1, 0) and a body at (5, 2, 0) puts the root
    // at (5, 1, 0).
    m.m[3] = position.x - turned.x;
    m.m[7] = position.y - turned.y;
    m.m[11] = position.z - turned.z;
    root->SetTransform(m, false);
}

Vector3 BodyPositionOfModel(const Model& model, const CollisionBody& collision) {
    ModelNode* root = model.GetRootNode();
    if (!root) return Vector3{0.0f, 0.0f, 0.0f};
    Vector3 centre;
    Matrix4TransformPoint(&centre, root->GetWorldMatrix(), SphereCentreInModel(collision));
    return centre;
}

void ItemObject::SetInWorld(bool lying) {
    inWorld = lying ? 1 : 0;
    body.resting = 0;
    SetModelHidden(&model, !lying);
}

void ItemObject::UpdateModel() {
    ScopedLock hold(world ? &world->lock : nullptr);
    // The model moves first, as the sphere and parts are then fitted to its nodes.
    PlaceModelAtBody(model, collision, body.position);
    collision.UpdateBoundingSphere();
    collision.SyncWithNodes();
}

void ItemObject::PlaceBodyAtModel() {
    if (model.GetRootNode()) body.position = BodyPositionOfModel(model, collision);
}

ItemObject::~ItemObject() {
    collision.Release();
    body.ClearMotion();
}

void ItemObject::LoadModel(const std::string& path) {
    if (path.empty()) return;
    if (LoadItemModel(&model, &collision, path)) ComputeItemInertia(&body, collision);
}

void ItemObject::LoadCopiedModel(const std::string& path) {
    // LoadModel hands the body on for its inertia, so the copied position is saved and put back.
    const Vector3 keep = body.position;
    LoadModel(path);
    body.position = keep;
    // The newly loaded nodes know nothing of the copied inWorld, so the flag is set on them here.
    SetModelHidden(&model, !inWorld);
}
