// Pass 2: every walking soldier moves for the frame and is resolved
// against other soldiers, objects, trees, vehicles and the terrain; falls
// out of the world kill, melee swings hurt.
//
// Candidates: within the pass a soldier meets the soldiers of the grid
// cells around it (SoldierNeighbours, built once a pass), every object and
// tree (few, and the sphere tests reject at once), and the terrain
// triangles of the collision grid cells its sphere reaches.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/math/matrix.h"
#include "core/math/overlap.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "gfx/models/model_node.h"
#include "physics/collision_body.h"
#include "physics/collision_tests.h"
#include "physics/rigid_body_dynamics.h"
#include "scene/trees/tree.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/collision_manager.h"
#include "world/collision/soldier_neighbours.h"
#include "world/collision/world_query_lists.h"
#include "world/generic_object.h"
#include "world/local_player.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

// A soldier whose position changed by less than this on every axis has
// not moved.
constexpr float kMoveEpsilon = 0.00001f;
// Below this height with no ground under it a soldier has fallen out.
constexpr float kFallOutHeight = -75.0f;
constexpr float kFallOutDamage = 1000.0f;
constexpr float kNoGroundHeight = -1000.0f;
constexpr float kNearGroundHeight = 0.5f;
// Faces with a normal z at most this are walls, not floors.
constexpr float kSteepNormalZ = 0.5f;
constexpr float kLandGravityFactor = 2.0f;
constexpr float kWaterGravityFactor = 1.0f;
constexpr float kWaterStepShare = 0.5f;
// Shares of the radius sum two soldiers keep apart sideways and upright.
constexpr float kStandApartShare = 0.5714286f;  // 4/7
constexpr float kStackShare = 0.86956525f;      // 20/23
constexpr float kObjectSphereShare = 0.71428573f;  // 5/7 of the soldier's radius
constexpr float kWalkSpeedTypeFactor = 3.0f;
constexpr float kMeleeDamage = 200.0f;
const char* const kMeleeNode = "LLowerArm";
// The probe rays start this far above the soldier's feet.
constexpr float kProbeLift = 1.0f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 Displacement(const SoldierMotion& m) { return Sub(m.position, m.previousPosition); }

float SidewaysMove(const SoldierMotion& m) {
    const Vector3 d = Displacement(m);
    const float move = std::sqrt(d.x * d.x + d.y * d.y);
    return std::isfinite(move) ? move : 0.0f;
}

bool HasMoved(const SoldierMotion& m) {
    const Vector3 d = Displacement(m);
    return std::fabs(d.x) > kMoveEpsilon || std::fabs(d.y) > kMoveEpsilon || std::fabs(d.z) > kMoveEpsilon;
}

bool IsLocalPlayer(const Soldier* soldier) { return soldier == g_LocalPlayer; }

Ray DownFrom(const Vector3& p) { return Ray{Vector3{p.x, p.y, p.z + kProbeLift}, Vector3{0.0f, 0.0f, -1.0f}}; }

// The world box of a body's first part (a tree's trunk), or null when it
// has none. The parts are kept where their nodes are by whoever moves them.
const OrientedBox* FirstPartBox(CollisionBody& body) {
    CollisionPart* part = body.FirstSolidPart();
    if (!part || !part->root) return nullptr;
    part->TransformRootBox();
    return &part->root->box;
}

void KillFallenSoldier(Soldier* soldier) {
    Attack fall;
    fall.position = soldier->motion.position;
    fall.amount = kFallOutDamage;
    fall.source = nullptr;
    fall.bodyPart = "All";
    soldier->TakeDamage(fall);
    if (soldier->health <= 0.0f) DetachAllBodyParts(soldier);
}

// The soldier's sphere at its displaced centre against a body's first box:
// pushed out along a wall's normal.
void PushOutOfFirstBox(Soldier* soldier, CollisionBody& body) {
    if (!TestSphereSphere(body.GetSphere(), soldier->collision.GetSphere())) return;
    const OrientedBox* box = FirstPartBox(body);
    if (!box) return;
    SoldierMotion& m = soldier->motion;
    const Vector3 displacement = Displacement(m);
    const Vector3 centre = soldier->collision.sphereCentre;
    const Sphere moved{Add(centre, displacement), soldier->collision.sphereRadius * kObjectSphereShare};
    const Vector3 reference = HasMoved(m) ? centre : Sub(centre, m.heading);
    // The contact is looked for from behind where the step started: from
    // only the radius behind the step's end, a long step (a slow frame)
    // that ends past a trunk's middle would be pushed out beyond it.
    const float step = HasMoved(m) ? Length(displacement) : 0.0f;
    const float back = std::isfinite(step) && step > 0.0f ? step + moved.radius : 0.0f;
    Vector3 normal{0.0f, 0.0f, 0.0f};
    float depth = 0.0f;
    if (!SphereBoxContact(*box, moved, reference, &normal, &depth, back)) return;
    // Only walls push. Falling beside a trunk, the sphere is already inside
    // the tall box and the contact is its bottom face: pushing along that
    // would drive the soldier the trunk's height into the ground.
    if (std::fabs(normal.z) > kSteepNormalZ || !Finite(normal) || !std::isfinite(depth)) return;
    m.position = Add(m.position, Mul(normal, depth));
}

// The soldiers' pushes only look at the living: one standing on a soldier
// who died would stand on him (in the air) until he came back to life.
void LetGoOfDeadSupport(Soldier* s) {
    if (!s->motion.onSoldier || (s->supportSoldier && s->supportSoldier->health > 0.0f)) return;
    s->motion.onSoldier = 0;
    s->supportSoldier = nullptr;
}

struct TerrainTriangle {
    Vector3 p0, p1, p2, normal;
};

TerrainTriangle LandTriangle(const QuadGrid& grid, const WallContact& c) {
    const CollisionMesh& land = grid.land;
    const auto corner = [&](int k) {
        return land.vertices[static_cast<size_t>(land.indices[static_cast<size_t>(c.offset + k)])];
    };
    return TerrainTriangle{corner(0), corner(1), corner(2), land.normals[static_cast<size_t>(c.number)]};
}

bool ValidLandTriangle(const QuadGrid& grid, const CellTriangle& t) {
    const CollisionMesh& land = grid.land;
    if (t.offset < 0 || t.number < 0) return false;
    if (static_cast<size_t>(t.offset) + 2 >= land.indices.size()) return false;
    if (static_cast<size_t>(t.number) >= land.normals.size()) return false;
    for (int k = 0; k < 3; ++k) {
        const int index = land.indices[static_cast<size_t>(t.offset + k)];
        if (index < 0 || static_cast<size_t>(index) >= land.vertices.size()) return false;
    }
    return true;
}

float PlaneDistance(const TerrainTriangle& t, const Vector3& point) { return Vector3Dot(Sub(point, t.p0), t.normal); }

// The local player meets an object only where a probe finds a steep face:
// straight down while it stands on an object, else along its move.
bool ProbeMeetsSteepFace(const SoldierMotion& m, GenericObject& object) {
    Ray probe;
    if (m.onObject) {
        probe = DownFrom(m.position);
    } else if (HasMoved(m)) {
        probe = Ray{m.previousPosition, UnitOrZero(Displacement(m))};
    } else {
        return false;
    }
    HitRecord face;
    return IntersectRayBody(probe, &object.collision, &face, 3, 1) && face.normal.z < kSteepNormalZ;
}

struct GroundUnder {
    float height = 0.0f;
    Vector3 normal{0.0f, 0.0f, 1.0f};
};

// The ground under the soldier. Where there is none it is far below, and
// false when the soldier has fallen out of the world (and died of it).
bool FindGroundUnder(const Terrain& terrain, Soldier* s, GroundUnder* ground) {
    SoldierMotion& m = s->motion;
    if (terrain.GetHeightAt(m.position.x, m.position.y, &ground->height, &ground->normal, &m.groundTriangle))
        return true;
    m.onGround = 0;
    m.onObject = 0;
    ground->height = kNoGroundHeight;
    if (m.position.z < kFallOutHeight) {
        KillFallenSoldier(s);
        return false;
    }
    return true;
}

// On the ground it stays on it, unless the drop is more than gravity
// pulls it in one step.
void FollowGround(float step, float ground, const Vector3& groundNormal, float height, SoldierMotion* m) {
    if (height > Gravity * step * step * m->gravityFactor) {
        m->onGround = 0;  // walked off an edge
    } else {
        m->position.z = ground;
        m->groundNormal = groundNormal;
    }
}

// Standing on a body, it keeps to the body's top; with no top under it
// the flag drops. Gravity goes on pulling on a vehicle or a tree (only the
// ground, an object or a soldier suspend it): without the fall speed
// taken away each step, it grows until one step drops the feet below the
// probe and the soldier sinks through.
void FollowSupport(CollisionBody* body, int probeMode, SoldierMotion* m, unsigned char* flag, bool stopFall) {
    HitRecord top;
    if (!body || !IntersectRayBody(DownFrom(m->position), body, &top, probeMode, 1)) {
        *flag = 0;
        return;
    }
    m->position = top.point;
    m->groundNormal = top.normal;
    if (stopFall && m->velocity.z < 0.0f) m->velocity.z = 0.0f;
}

// The object, vehicle or tree a landing soldier hit becomes its support;
// its body, or null.
CollisionBody* TakeSupport(Soldier* s, int mask, void* object) {
    if (mask == QueryMask::kGenericObjects) {
        s->supportObject = static_cast<GenericObject*>(object);
        return s->supportObject ? &s->supportObject->collision : nullptr;
    }
    if (mask == QueryMask::kVehicles) {
        s->supportVehicle = static_cast<Vehicle*>(object);
        return QueryBodyOf(s->supportVehicle);
    }
    s->supportTree = static_cast<Tree*>(object);
    return s->supportTree ? &s->supportTree->collision : nullptr;
}

// A box-level hit stops where the step ended, inside the box; only a later
// move would lift the soldier out. The support's own probe puts the feet on
// its top at once.
void StandOnTop(CollisionBody* support, int mode, SoldierMotion* m) {
    HitRecord top;
    if (support && IntersectRayBody(DownFrom(m->position), support, &top, mode, 1) && top.point.z > m->position.z) {
        m->position = top.point;
        m->groundNormal = top.normal;
    }
}

// The terrain triangles too steep to walk that the moved sphere, heading
// in direction, pushes into.
std::vector<WallContact> SteepContacts(const QuadGrid& grid, const Sphere& sphere, const Vector3& position,
                                       const Vector3& direction) {
    std::vector<CellTriangle> candidates;
    candidates.reserve(32);
    grid.GatherTriangles(position.x, position.y, sphere.radius, candidates);
    std::vector<WallContact> contacts;
    for (const CellTriangle& candidate : candidates) {
        if (!ValidLandTriangle(grid, candidate)) continue;
        WallContact contact{candidate.offset, candidate.number, 0.0f, 0.0f};
        const TerrainTriangle t = LandTriangle(grid, contact);
        if (t.normal.z > kSteepNormalZ || Vector3Dot(direction, t.normal) > 0.0f) continue;
        if (!IntersectSphereTriangle(sphere, t.p0, t.p1, t.p2, t.normal, &contact.depth)) continue;
        contact.planeDistance = PlaneDistance(t, sphere.centre);
        contacts.push_back(contact);
    }
    return contacts;
}

WallContact TakeDeepest(std::vector<WallContact>* contacts) {
    std::stable_sort(contacts->begin(), contacts->end(), CompareContactDepth);
    const WallContact first = contacts->front();
    contacts->erase(contacts->begin());
    return first;
}

// The wall's normal laid flat; false for a wall with no sideways normal.
bool LevelNormal(const QuadGrid& grid, const WallContact& contact, Vector3* level) {
    const Vector3 n = LandTriangle(grid, contact).normal;
    *level = Vector3{n.x, n.y, 0.0f};
    if (Vector3Dot(*level, *level) < 0.00001f) return false;
    Vector3Normalize(level);
    return true;
}

// Along a crease between walls already met.
Vector3 CreasePush(const Vector3& level, const std::vector<Vector3>& used) {
    Vector3 push = level;
    for (const Vector3& u : used)
        if (Vector3Dot(push, u) < -0.00001f) {
            push = Cross(push, Cross(u, push));
            Vector3Normalize(&push);
        }
    return push;
}

// How far the push along a crease must go to clear a wall depth deep.
float PushLength(const Vector3& push, const Vector3& level, float depth) {
    const float cosine = std::max(-1.0f, std::min(1.0f, Vector3Dot(push, level)));
    const float theta = std::acos(cosine);
    const float t = depth;
    return std::sqrt((t * std::sin(theta)) * (t * std::sin(theta)) + t * t);
}

// The rest are tested again from the moved sphere.
void KeepTouching(const QuadGrid& grid, const Sphere& sphere, std::vector<WallContact>* contacts) {
    std::vector<WallContact> still;
    for (WallContact c : *contacts) {
        const TerrainTriangle tri = LandTriangle(grid, c);
        if (IntersectSphereTriangle(sphere, tri.p0, tri.p1, tri.p2, tri.normal, &c.depth)) still.push_back(c);
    }
    contacts->swap(still);
}

// Slopes too steep to walk push the soldier back along them, deepest
// first; a push that cannot be worked out puts him back where he was.
void PushBackFromSteepSlopes(const QuadGrid& grid, Soldier* s) {
    SoldierMotion& m = s->motion;
    const Vector3 displacement = Displacement(m);
    const Vector3 direction = UnitOrZero(displacement);
    Sphere sphere{Add(s->collision.sphereCentre, displacement), s->collision.sphereRadius};
    std::vector<WallContact> contacts = SteepContacts(grid, sphere, m.position, direction);
    std::vector<Vector3> used;
    while (!contacts.empty()) {
        const WallContact first = TakeDeepest(&contacts);
        Vector3 level;
        if (!LevelNormal(grid, first, &level)) continue;
        used.push_back(level);
        const Vector3 push = CreasePush(level, used);
        if (!Finite(push)) {
            m.position = m.previousPosition;
            return;
        }
        const float length = PushLength(push, level, first.depth);
        sphere.centre = Add(sphere.centre, Mul(push, length));
        m.position = Add(m.position, Mul(push, length));
        KeepTouching(grid, sphere, &contacts);
    }
}

}  // namespace

bool CollisionManager::UpdateSoldiers() {
    if (world) {
        std::vector<Soldier*>& soldiers = world->soldiers;
        if (!neighbours) neighbours = std::make_unique<SoldierNeighbours>();
        neighbours->Build(soldiers);
        neighbourShift = 0.0f;
        for (const Soldier* s : soldiers)
            if (!s->motion.pendingIntegration) neighbourShift = std::max(neighbourShift, SidewaysMove(s->motion));
        for (size_t i = 0; i < soldiers.size(); ++i) {
            Soldier* s = soldiers[i];
            if (s->health <= 0.0f || s->motion.frozen) continue;
            if (s->vehicleMode == kOnFoot && s->action != kActionLeaveVehicle) {
                CollideSoldier(dt, s);
                neighbourShift = std::max(neighbourShift, SidewaysMove(s->motion));
            } else if (s->vehicleMode == kDriving && s->motion.position.z < kFallOutHeight) {
                float ground = 0.0f;
                if (!world->terrain.GetHeightAt(s->motion.position.x, s->motion.position.y, &ground, nullptr, nullptr))
                    KillFallenSoldier(s);
                continue;
            }
            SoldierMotion& m = s->motion;
            if (const SoldierType* type = s->GetType()) {
                const float cap = kWalkSpeedTypeFactor * type->speed;
                if (m.walkSpeed <= 0.0f) {
                    m.walkSpeed = 0.0f;
                    m.walkAcceleration = 0.0f;
                } else if (m.walkSpeed >= cap) {
                    m.walkSpeed = cap;
                    m.walkAcceleration = 0.0f;
                }
            }
            // One swing hurts once: the first frame it touches someone.
            if (s->meleeActive) {
                HitRecord hit;
                if (MeleeHit(s, &hit)) s->meleeActive = false;
            }
        }
        neighbours.reset();
    }
    return CheckBudget();
}

void CollisionManager::CollideSoldier(float step, Soldier* s) {
    if (!world || !s) return;
    SoldierMotion& m = s->motion;
    LetGoOfDeadSupport(s);
    IntegrateSoldierStep(step, &m);
    // Other soldiers, objects and trees.
    SeparateFromOtherSoldiers(s);
    CollideSoldierWithObjects(s);
    for (Tree* tree : world->trees) CollideSoldierWithTree(s, tree);
    // Nothing below concerns a soldier who did not move.
    if (!HasMoved(m)) return;
    GroundUnder ground;
    if (!FindGroundUnder(world->terrain, s, &ground)) return;
    // How high he is above the ground, and whether that counts as near it.
    const float height = m.position.z - ground.height;
    m.nearGround = height < kNearGroundHeight ? 1 : 0;
    KeepFooting(step, s, ground.height, ground.normal, height);
    PushBackFromSteepSlopes(world->terrain.quadGrid, s);
}

// Water halves the step and the pull of gravity.
void CollisionManager::IntegrateSoldierStep(float step, SoldierMotion* m) {
    float integrationStep = step;
    m->gravityFactor = kLandGravityFactor;
    if (IsUnderWater(m->position)) {
        integrationStep = step * kWaterStepShare;
        m->gravityFactor = kWaterGravityFactor;
    }
    IntegrateSoldierMotion(integrationStep, m);
}

// Within the pass only the soldiers near enough to touch are visited, in
// list order; outside it, every soldier.
void CollisionManager::SeparateFromOtherSoldiers(Soldier* s) {
    if (!neighbours) {
        for (Soldier* other : world->soldiers)
            if (other != s && other->health > 0.0f) SeparateSoldiers(s, other);
        return;
    }
    const float reach = 2.0f * neighbours->LargestRadius() * kStandApartShare;
    // A push moves the soldier by at most one reach.
    const float radius = 2.0f * reach + SidewaysMove(s->motion) + neighbourShift;
    std::vector<int> near;
    neighbours->Gather(s->collision.sphereCentre.x, s->collision.sphereCentre.y, radius, &near);
    bool metSupport = false;
    for (int index : near) {
        Soldier* other = world->soldiers[static_cast<size_t>(index)];
        metSupport = metSupport || other == s->supportSoldier;
        if (other != s && other->health > 0.0f) SeparateSoldiers(s, other);
    }
    // Far from the one it stood on: it stands on it no longer.
    Soldier* support = s->supportSoldier;
    if (!metSupport && support && support != s && support->health > 0.0f) SeparateSoldiers(s, support);
}

void CollisionManager::CollideSoldierWithObjects(Soldier* s) {
    const bool localPlayer = IsLocalPlayer(s);
    for (GenericObject* object : world->genericObjects)
        if (!localPlayer || ProbeMeetsSteepFace(s->motion, *object)) CollideSoldierWithObject(s, object);
}

// What it stands on: the ground, another soldier, or an object, vehicle or
// tree it follows; or, in the air, what it lands on.
void CollisionManager::KeepFooting(float step, Soldier* s, float ground, const Vector3& groundNormal, float height) {
    SoldierMotion& m = s->motion;
    const int mode = IsLocalPlayer(s) ? 3 : 2;
    if (m.onGround) {
        FollowGround(step, ground, groundNormal, height, &m);
    } else if (m.onSoldier) {
        // The soldier pushes keep it on top.
    } else if (m.onObject) {
        FollowSupport(s->supportObject ? &s->supportObject->collision : nullptr, mode, &m, &m.onObject, false);
    } else if (m.onVehicle) {
        FollowSupport(QueryBodyOf(s->supportVehicle), 2, &m, &m.onVehicle, true);
    } else if (m.onTree) {
        FollowSupport(s->supportTree ? &s->supportTree->collision : nullptr, 2, &m, &m.onTree, true);
    } else {
        LandFromFall(s, ground, groundNormal, mode);
    }
}

// Falling, it lands on an object, vehicle or tree its step passed through,
// and in any case not below the ground.
void CollisionManager::LandFromFall(Soldier* s, float ground, const Vector3& groundNormal, int mode) {
    SoldierMotion& m = s->motion;
    if (m.velocity.z <= 0.0f) {
        LandOnSupport(s, QueryMask::kGenericObjects, mode, &m.onObject);
        LandOnSupport(s, QueryMask::kVehicles, mode, &m.onVehicle);
        LandOnSupport(s, QueryMask::kTrees, mode, &m.onTree);
    }
    if (ground > m.position.z) {
        m.position.z = ground;
        m.velocity = Vector3{0.0f, 0.0f, 0.0f};
        m.groundNormal = groundNormal;
        m.onGround = 1;
    }
}

// The nearest thing of the masked list on the step's path becomes the
// soldier's support.
void CollisionManager::LandOnSupport(Soldier* s, int mask, int mode, unsigned char* flag) {
    SoldierMotion& m = s->motion;
    HitRecord hit;
    const LineSegment path{m.previousPosition, m.position};
    if (!SegmentQuery(path, mask, &hit, s, mode, 1)) return;
    m.position = hit.point;
    m.groundNormal = hit.normal;
    *flag = 1;
    CollisionBody* support = TakeSupport(s, mask, hit.object);
    m.velocity = Vector3{0.0f, 0.0f, 0.0f};
    StandOnTop(support, mode, &m);
}

void CollisionManager::SeparateSoldiers(Soldier* a, Soldier* b) {
    if (!a || !b) return;
    SoldierMotion& ma = a->motion;
    const SoldierMotion& mb = b->motion;
    if (mb.onSoldier && b->supportSoldier == a) return;
    const bool aOnB = ma.onSoldier && a->supportSoldier == b;

    const Vector3 ca = Add(a->collision.sphereCentre, Displacement(ma));
    const Vector3 cb = mb.pendingIntegration ? b->collision.sphereCentre
                                             : Add(b->collision.sphereCentre, Displacement(mb));
    const float dx = ca.x - cb.x, dy = ca.y - cb.y;
    const float dxy2 = dx * dx + dy * dy;
    const float dz = std::fabs(ca.z - cb.z);
    const float sum = a->collision.sphereRadius + b->collision.sphereRadius;
    const float apart = sum * kStandApartShare;
    const float stacked = sum * kStackShare;

    if (dxy2 <= apart * apart && (dz <= stacked || aOnB)) {
        const bool above = ca.z > cb.z && stacked - dz <= -ma.velocity.z * dt;
        if (dxy2 < apart * apart * 0.25f && (above || aOnB)) {
            ma.position.z += stacked - dz;
            ma.onSoldier = 1;
            a->supportSoldier = b;
            ma.velocity.z = 0.0f;
            return;
        }
        Vector3 away{-ma.heading.x, -ma.heading.y, 0.0f};
        if (dxy2 > 0.0f) {
            const float d = std::sqrt(dxy2);
            away = Vector3{dx / d, dy / d, 0.0f};
        }
        const float push = apart - std::sqrt(dxy2);
        ma.position.x += away.x * push;
        ma.position.y += away.y * push;
        return;
    }
    if (aOnB) ma.onSoldier = 0;
}

void CollisionManager::CollideSoldierWithObject(Soldier* s, GenericObject* o) {
    if (!s || !o) return;
    if (!TestSphereSphere(o->collision.GetSphere(), s->collision.GetSphere())) return;
    if (IsLocalPlayer(s)) {
        CollideLocalPlayerWithObject(s, o);
        return;
    }
    PushOutOfFirstBox(s, o->collision);
}

void CollisionManager::CollideSoldierWithTree(Soldier* s, Tree* tree) {
    if (!s || !tree) return;
    PushOutOfFirstBox(s, tree->collision);
}

void CollisionManager::CollideLocalPlayerWithObject(Soldier* s, GenericObject* o) {
    if (!s || !o || !o->collision.root || !o->collision.root->IsEnabled()) return;
    CollisionPart& part = *o->collision.root;
    part.TransformAll();
    SoldierMotion& m = s->motion;
    Sphere sphere{Add(s->collision.sphereCentre, Displacement(m)), s->collision.sphereRadius};
    const CollisionMesh& mesh = part.mesh;
    const size_t triangles = std::min(mesh.indices.size() / 3, mesh.normals.size());
    for (size_t i = 0; i < triangles; ++i) {
        const Vector3& p0 = mesh.vertices[static_cast<size_t>(mesh.indices[3 * i])];
        const Vector3& p1 = mesh.vertices[static_cast<size_t>(mesh.indices[3 * i + 1])];
        const Vector3& p2 = mesh.vertices[static_cast<size_t>(mesh.indices[3 * i + 2])];
        const Vector3& n = mesh.normals[i];
        float depth = 0.0f;
        if (!IntersectSphereTriangle(sphere, p0, p1, p2, n, &depth)) continue;
        if (n.z > kSteepNormalZ) {
            if (std::fabs(m.velocity.z) >= 0.00001f) continue;
            m.onObject = 1;
            s->supportObject = o;
            HitRecord top;
            if (IntersectRayBody(DownFrom(m.position), &o->collision, &top, 3, 1)) {
                m.position = top.point;
                m.groundNormal = top.normal;
                float ground = 0.0f;
                Vector3 groundNormal;
                if (world && world->terrain.GetHeightAt(m.position.x, m.position.y, &ground, &groundNormal, nullptr) &&
                    ground > top.point.z) {
                    m.position.z = ground;
                    m.groundNormal = groundNormal;
                }
                continue;
            }
            m.onObject = 0;  // no floor under it after all: a wall
        }
        const Vector3 push{n.x * depth, n.y * depth, 0.0f};
        sphere.centre = Add(sphere.centre, push);
        m.position = Add(m.position, push);
    }
}

bool CollisionManager::MeleeHit(Soldier* attacker, HitRecord* hit) {
    if (!world || !attacker || !hit) return false;
    CollisionPart* arm = attacker->collision.FindPartByNodeName(kMeleeNode);
    if (!arm || !arm->node) return false;
    arm->SetWorldMatrix(arm->node->GetWorldMatrix());
    bool struck = false;
    for (Soldier* other : world->soldiers) {
        if (other == attacker || other->health <= 0.0f) continue;
        if (!IntersectInstanceBody(arm, &other->collision, hit, 1)) continue;
        ModelNode* node = hit->detailKind == kHitModelNode ? static_cast<ModelNode*>(hit->detail) : nullptr;
        Attack blow;
        if (node) {
            Vector3 at;
            Matrix4GetTranslation(node->GetWorldMatrix(), &at);
            blow.position = at;
            blow.bodyPart = node->name;
        } else {
            blow.position = other->motion.position;
        }
        blow.amount = kMeleeDamage;
        blow.source = nullptr;  // melee kills credit nobody
        other->TakeDamage(blow);
        HandleBodyPartHit(other, blow.bodyPart.c_str(), kBodyPartHitMelee, nullptr, nullptr);
        struck = true;
    }
    return struck;
}
