// Limb tear-off and soldiers coming apart.
#include "world/collision/body_part_hits.h"

#include <cstring>
#include <list>
#include <vector>

#include "core/math/matrix.h"
#include "core/sys/threads.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "physics/collision_body.h"
#include "physics/rigid_body.h"
#include "world/collision/body_part_launch.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

// Child recursion guard; the soldier's bone tree is four deep.
constexpr int kMaxDetachDepth = 32;

Vector3 NodePosition(ModelNode* node) {
    const Matrix4& m = node->GetWorldMatrix();
    return Vector3{m.m[3], m.m[7], m.m[11]};
}

Vector3 SphereCentre(ModelNode* node, const CollisionPart& part) {
    if (!part.model) return NodePosition(node);
    Vector3 centre;
    Matrix4TransformPoint(&centre, node->GetWorldMatrix(), part.model->sphereCentre);
    return centre;
}

int Detach(const std::string& name, const Vector3& velocity, Soldier* soldier, int depth) {
    if (depth > kMaxDetachDepth || !soldier->model.GetRootNode()) return 0;
    ModelNode* node = soldier->model.FindNode(name);
    if (!node || node == soldier->model.GetRootNode() || !node->parent) return 0;

    const std::vector<ModelNode*> children(node->children.begin(), node->children.end());
    for (ModelNode* child : children) Detach(child->name, velocity, soldier, depth + 1);

    // A node without a collision part of its own (no mesh) could not be hit
    // or picked up as a loose part; it stays on the soldier.
    CollisionPart* part = soldier->collision.root ? soldier->collision.FindPartByNodeName(name) : nullptr;
    if (!part || part->node != node || part == soldier->collision.root) return 0;

    // The free body's position is its sphere's centre, where the item pass
    // keeps it: the limb flies on from where it was, not off by its centre.
    RigidBody body;
    body.position = SphereCentre(node, *part);
    body.velocity = velocity;
    body.mass = kLoosePartMass;
    body.restitution = kLoosePartRestitution;

    soldier->collision.DetachPart(node);
    part->parent = nullptr;  // a tree of its own now
    node->Detach(true);
    soldier->world->AddLooseBodyPart(node, &body, part, soldier->type, kLoosePartPickupDelay);
    soldier->animation.ExcludeBoneTree(node);
    return 1;
}

// Walks the part table, launching each piece by where its node is when its
// turn comes (pieces keep their world place when they come off).
template <class Launch>
void DetachEach(Soldier* soldier, Launch launch) {
    if (!soldier->world) return;
    ScopedLock hold(soldier->world->lock);
    for (const char* name : kBodyPartNames) {
        ModelNode* node = soldier->model.GetRootNode() ? soldier->model.FindNode(name) : nullptr;
        if (!node) continue;
        Detach(name, launch(NodePosition(node)), soldier, 0);
    }
}

bool IsRightArm(const char* part) { return std::strcmp(part, "RLowerArm") == 0 || std::strcmp(part, "RUpperArm") == 0; }

}  // namespace

int DetachBodyPart(const std::string& name, const Vector3& velocity, Soldier* soldier) {
    if (!soldier || !soldier->world) return 0;
    ScopedLock hold(soldier->world->lock);
    return Detach(name, velocity, soldier, 0);
}

void DetachAllBodyParts(Soldier* soldier) {
    if (!soldier) return;
    const Vector3 velocity = *soldier->GetVelocity();
    DetachEach(soldier, [&](const Vector3&) { return velocity; });
}

void ScatterBodyPartsFromBody(Soldier* soldier) {
    if (!soldier) return;
    const Vector3 centre = soldier->collision.sphereCentre;
    const float radius = soldier->collision.sphereRadius;
    const Vector3 drift = *soldier->GetVelocity();
    DetachEach(soldier, [&](const Vector3& node) { return LaunchFromBody(node, centre, radius, drift); });
}

void ScatterBodyPartsFromHit(Soldier* soldier, const Vector3& direction, const Vector3& point) {
    if (!soldier) return;
    const Vector3 drift = *soldier->GetVelocity();
    DetachEach(soldier, [&](const Vector3& node) { return LaunchFromHit(node, point, direction, drift); });
}

void ScatterBodyPartsRadial(Soldier* soldier) {
    if (!soldier) return;
    const Vector3 position = *soldier->GetPosition();
    DetachEach(soldier, [&](const Vector3& node) { return LaunchRadial(node, position); });
}

void HandleBodyPartHit(Soldier* soldier, const char* part, int mode, const Vector3* direction,
                       const Vector3* point) {
    if (!soldier || !soldier->world) return;
    ScopedLock hold(soldier->world->lock);
    if (soldier->health > 0.0f) {
        if (!part || soldier->GetBodyPartHealth(part) > 0.0f) return;
        const Vector3 velocity = *soldier->GetVelocity();
        if (IsRightArm(part)) soldier->DropCurrentWeapon(&velocity);
        DetachBodyPart(part, velocity, soldier);
        soldier->ReattachSpareBodyParts();
        return;
    }
    if (mode == kBodyPartHitBullet && direction && point) ScatterBodyPartsFromHit(soldier, *direction, *point);
    else if (mode == kBodyPartHitMelee) ScatterBodyPartsRadial(soldier);
    else DetachAllBodyParts(soldier);
}
