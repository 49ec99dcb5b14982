#include "world/generic_object.h"

#include <algorithm>

#include "core/math/matrix.h"
#include "core/sys/string_utils.h"
#include "gfx/models/model_node.h"
#include "world/world.h"

namespace {
const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

GenericObject::GenericObject(World* world) : world(world) {
    body.mass = 10.0f;
    body.restitution = 0.2f;
    body.heading = Vector3{1.0f, 0.0f, 0.0f};
}

GenericObject::~GenericObject() { collision.Release(); }

bool GenericObject::LoadModel(const std::string& file, float newHealth) {
    const bool loaded = model.Load(file, true, false, true);
    modelPath = file;
    health = newHealth;
    if (loaded) collision.Create(model, PathGetFileName(file), nullptr);
    return loaded;
}

const Matrix4* GenericObject::GetTransform() {
    ModelNode* root = model.GetRootNode();
    return root ? &root->GetWorldMatrix() : &kIdentity;
}

// Soldiers and vehicles meet the parts' boxes, and the visibility thread
// culls by the parts' spheres under the world lock: both follow the model
// at once, wherever it is placed or moved from.
void GenericObject::SetTransform(const Matrix4* m) {
    ModelNode* root = model.GetRootNode();
    if (!root) return;
    ScopedLock hold(world ? &world->lock : nullptr);
    root->SetTransform(*m, false);
    collision.UpdateBoundingSphere();
    collision.SyncWithNodes();
}

void GenericObject::UpdateTransform() {
    ModelNode* root = model.GetRootNode();
    if (!root) return;
    Matrix4 m;
    root->GetLocalMatrix(&m);
    m.m[3] = body.position.x;
    m.m[7] = body.position.y;
    m.m[11] = body.position.z;
    SetTransform(&m);
}

void GenericObject::ApplyDamage(int amount) { health = std::max(health - static_cast<float>(amount), 0.0f); }
