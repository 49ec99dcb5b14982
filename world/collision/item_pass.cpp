// Pass 5: items drift toward soldiers who can use them, then dropped
// weapons, dropped grenades and loose body parts move as free bodies,
// their models follow, and their boxes are pushed out of the terrain.
#include <cmath>
#include <vector>

#include "core/math/matrix.h"
#include "core/math/overlap.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "core/sys/threads.h"
#include "gfx/models/model_node.h"
#include "physics/collision_body.h"
#include "physics/rigid_body_dynamics.h"
#include "world/collision/collision_manager.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

// Soldiers of this type index reach farther and pull harder.
constexpr int kCollectorType = 1;
constexpr float kCollectorReach = 5.0f;
constexpr float kCollectorSpeed = 15.0f;
constexpr float kReach = 1.5f;
constexpr float kSpeed = 6.0f;
const char* const kAttractNode = "Chest";
constexpr size_t kTriangleReserve = 32;

// The rotation part of a node's local transform.
Matrix3 NodeRotation(const ModelNode& node) {
    Matrix4 local;
    node.GetLocalMatrix(&local);
    Matrix3 r;
    Matrix3FromMatrix4(&r, local);
    return r;
}

// translate(position) . R . translate(-centre), with R cleaned through a
// unit quaternion so that the integration's drift does not shear it.
Matrix4 BodyTransform(const Matrix3& integrated, const Vector3& position, const Vector3& centre) {
    Quaternion q;
    QuaternionFromMatrix3(&q, integrated);
    Quaternion unit;
    QuaternionNormalize(q, &unit);
    Matrix3 r;
    QuaternionToMatrix3(unit, &r);
    Vector3 turned;
    Matrix3TransformVector(&turned, r, centre);
    Matrix4 m;
    Matrix4FromMatrix3(&m, r);
    m.m[3] = position.x - turned.x;
    m.m[7] = position.y - turned.y;
    m.m[11] = position.z - turned.z;
    return m;
}

// The shape pushed out of the terrain: the first child part's box, or the
// root part's when the mesh sits on the root.
CollisionPart* ContactPart(CollisionBody& body) {
    if (!body.root) return nullptr;
    for (CollisionPart* child : body.root->children)
        if (child) return child;
    return body.root;
}

}  // namespace

void CollisionManager::AttractItem(Soldier* s, const Sphere& item, RigidBody* b) {
    if (!s || !b) return;
    Vector3 target = s->motion.position;
    ModelNode* chest = s->model.GetRootNode() ? s->model.FindNode(kAttractNode) : nullptr;
    if (chest) Matrix4GetTranslation(chest->GetWorldMatrix(), &target);
    const Vector3 w{target.x - item.centre.x, target.y - item.centre.y, target.z - item.centre.z};
    const float distance = std::sqrt(Vector3Dot(w, w));
    // An item at the chest itself has no direction to be pulled in: it only
    // gets the lift.
    const Vector3 u = distance > 0.0f ? Mul(w, 1.0f / distance) : Vector3{0.0f, 0.0f, 0.0f};
    const bool collector = s->type == kCollectorType;
    const float reach = collector ? kCollectorReach : kReach;
    const float speed = collector ? kCollectorSpeed : kSpeed;
    if (!(distance <= s->collision.sphereRadius * reach + item.radius)) return;
    b->attractSteps = b->attracted ? b->attractSteps + 1.0f : 1.0f;
    // A pull toward the chest with a sideways swirl and a lift.
    b->velocity = Vector3{u.y * speed / 3.0f + u.x * speed, -u.x * speed / 3.0f + u.y * speed,
                          speed / 3.0f + u.z * speed};
    b->resting = 0;
    b->attracted = 1;
}

namespace {

// Pushes the body out of every terrain triangle the shape reaches; a fast
// body bounces off the ground normal, a slow one comes to rest.
void ResolveTerrainContacts(const QuadGrid& grid, const OrientedBox& shape, const Sphere& around, float step,
                            RigidBody* b) {
    std::vector<CellTriangle> triangles;
    triangles.reserve(kTriangleReserve);
    grid.GatherTriangles(around.centre.x, around.centre.y, around.radius, triangles);
    const CollisionMesh& land = grid.land;
    for (const CellTriangle& t : triangles) {
        if (t.offset < 0 || static_cast<size_t>(t.offset) + 2 >= land.indices.size()) continue;
        if (t.number < 0 || static_cast<size_t>(t.number) >= land.normals.size()) continue;
        const Vector3& p0 = land.vertices[static_cast<size_t>(land.indices[static_cast<size_t>(t.offset)])];
        const Vector3& p1 = land.vertices[static_cast<size_t>(land.indices[static_cast<size_t>(t.offset) + 1])];
        const Vector3& p2 = land.vertices[static_cast<size_t>(land.indices[static_cast<size_t>(t.offset) + 2])];
        const Vector3& n = land.normals[static_cast<size_t>(t.number)];
        float depth = 0.0f;
        if (!IntersectBoxTriangle(shape, p0, p1, p2, n, &depth) || !std::isfinite(depth)) continue;
        b->position = Vector3{b->position.x + n.x * depth, b->position.y + n.y * depth, b->position.z + n.z * depth};
        const float e = b->restitution;
        const float stop = Gravity * step;
        if (e * e * Vector3Dot(b->velocity, b->velocity) > stop * stop || b->attracted || b->noGravity) {
            const Vector3& g = b->groundNormal;
            const float twice = 2.0f * Vector3Dot(b->velocity, g);
            b->velocity = Vector3{(b->velocity.x - twice * g.x) * e, (b->velocity.y - twice * g.y) * e,
                                  (b->velocity.z - twice * g.z) * e};
        } else {
            b->resting = 1;
            b->velocity = Vector3{0.0f, 0.0f, 0.0f};
            b->angularVelocity = Vector3{0.0f, 0.0f, 0.0f};
        }
    }
}

}  // namespace

bool CollisionManager::UpdateItems() {
    if (!world) return CheckBudget();
    const QuadGrid& grid = world->terrain.quadGrid;

    // Pickup attraction.
    for (Soldier* s : world->soldiers) {
        if (s->health <= 0.0f) continue;
        for (Grenade* grenade : world->groundGrenades)
            if (s->CanPickUpGrenade()) AttractItem(s, grenade->collision.GetSphere(), &grenade->body);
        for (LooseBodyPart* part : world->groundParts) {
            if (part->burnTime > 0.0f || !part->node || !part->collision) continue;
            if (s->CanPickUpBodyPart(part->node->name) != 0) AttractItem(s, part->collision->GetSphere(), &part->body);
        }
        for (Weapon* weapon : world->groundWeapons)
            if (s->CanTakeAmmoFrom(weapon)) AttractItem(s, weapon->collision.GetSphere(), &weapon->body);
    }

    // Dropped weapons, then dropped grenades.
    const auto stepItem = [&](Model& model, CollisionBody& collision, RigidBody& body, const void* owner) {
        ModelNode* root = model.GetRootNode();
        if (!root) return;
        Matrix3 rotation = NodeRotation(*root);
        StepItemBody(dt, &body, &rotation, owner);
        const Vector3 centre = collision.sphereEntry ? collision.sphereEntry->centre : Vector3{0.0f, 0.0f, 0.0f};
        {
            // The visibility thread syncs bodies under the world lock.
            ScopedLock hold(world->lock);
            root->SetTransform(BodyTransform(rotation, body.position, centre), false);
            collision.UpdateBoundingSphere();
            collision.SyncWithNodes();
            collision.TransformRootBoxes();
        }
        CollisionPart* shape = ContactPart(collision);
        if (!shape || !shape->IsEnabled() || !shape->root) return;
        ResolveTerrainContacts(grid, shape->root->box, collision.GetSphere(), dt, &body);
    };
    for (Weapon* weapon : world->groundWeapons) stepItem(weapon->model, weapon->collision, weapon->body, weapon);
    for (Grenade* grenade : world->groundGrenades)
        stepItem(grenade->model, grenade->collision, grenade->body, grenade);

    // Loose body parts, each on its own node and collision instance.
    for (LooseBodyPart* part : world->groundParts) {
        if (!part->node || !part->collision) continue;
        Matrix3 rotation = NodeRotation(*part->node);
        StepObjectBody(dt, &part->body, &rotation, part);
        const Vector3 centre =
            part->collision->model ? part->collision->model->sphereCentre : Vector3{0.0f, 0.0f, 0.0f};
        {
            ScopedLock hold(world->lock);
            part->node->SetTransform(BodyTransform(rotation, part->body.position, centre), false);
            part->collision->SetWorldMatrix(part->node->GetWorldMatrix());
            part->collision->TransformRootBox();
        }
        if (!part->collision->IsEnabled() || !part->collision->root) continue;
        ResolveTerrainContacts(grid, part->collision->root->box, part->collision->GetSphere(), dt, &part->body);
    }
    return CheckBudget();
}
