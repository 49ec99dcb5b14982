#include "world/item_model.h"

#include <list>

#include "core/sys/string_utils.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/rigid_body.h"

namespace {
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

void PlaceModelRoot(const Model& model, const Vector3& position) {
    if (ModelNode* root = model.GetRootNode()) root->SetPosition(position, false);
}

void ItemObject::SetInWorld(bool lying) {
    inWorld = lying ? 1 : 0;
    body.resting = 0;
    SetModelHidden(&model, !lying);
}

void ItemObject::UpdateModel() {
    PlaceModelRoot(model, body.position);
    collision.UpdateBoundingSphere();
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
    const Vector3 keep = body.position;
    LoadModel(path);
    body.position = keep;
    SetModelHidden(&model, !inWorld);
}
