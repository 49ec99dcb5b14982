#pragma once
// The world's collision service. Once a frame, after the units have moved,
// World::Update hands it the frame step and calls Run, which takes the
// seven passes in turn under a wall-clock budget: a slow frame spreads the
// work over the next frames instead of stalling the game. It also answers
// the ray, segment, item and water queries of the rest of the game.
//
// It owns nothing: every object it touches belongs to the World, whose
// lists it reads without the world lock (only the main thread changes
// them, and the world's add and remove functions lock). Changes to a node
// tree or a collision body made by a pass take the world lock, since the
// visibility thread syncs bodies under it.
//
// Where the passes live:
//   0 UpdateProjectiles     projectile_pass.cpp (the projectile hits)
//   1 UpdateStaticObjects   collision_manager.cpp (no work)
//   2 UpdateSoldiers        soldier_pass.cpp
//   3 UpdateVehicles        vehicle_pass.cpp (vehicle_step.cpp, vehicle_contacts.cpp)
//   4 UpdateObjects         object_pass.cpp
//   5 UpdateItems           item_pass.cpp
//   6 CheckBudget           collision_manager.cpp
#include <cstdint>
#include <functional>
#include <memory>
#include <list>
#include <vector>

#include "core/math/primitives.h"
#include "physics/hit_record.h"

class GenericObject;
class Grenade;
class Projectile;
class Soldier;
class SoldierNeighbours;
class Tree;
class Vehicle;
class Weapon;
class World;
struct LooseBodyPart;
struct RigidBody;
struct SoldierMotion;
struct VehicleBody;

// The world lists a ray or segment query tests, as mask bits; the lists
// are tested in the order kStaticObjects, kGenericObjects, kSoldiers,
// kVehicles, kGrenades, kWeapons, kTerrain, kTrees, kLooseParts.
// Dropped items and loose parts are those lying in the world
// (groundGrenades, groundWeapons, groundParts), not those carried.
namespace QueryMask {
constexpr int kTerrain = 0x01;
constexpr int kVehicles = 0x02;
constexpr int kSoldiers = 0x04;
constexpr int kGenericObjects = 0x08;
constexpr int kStaticObjects = 0x10;
constexpr int kGrenades = 0x20;
constexpr int kWeapons = 0x40;
constexpr int kTrees = 0x80;
constexpr int kLooseParts = 0x100;
}  // namespace QueryMask

// A dropped item or loose part a sphere touches: its position in its list.
enum ItemRefKind : int32_t { kItemRefGrenade = 0, kItemRefWeapon = 1, kItemRefLoosePart = 2 };
struct ItemRef {
    int32_t index = 0;
    int32_t kind = kItemRefGrenade;
};

// A terrain triangle a sliding soldier's sphere pushes into.
struct WallContact {
    int32_t offset = 0;  // into the terrain grid's land.indices
    int32_t number = 0;  // the triangle's normal
    float depth = 0.0f;  // radius minus the centre's distance from the plane
    float planeDistance = 0.0f;
};
// Largest signed plane distance first (a strict ordering).
bool CompareContactDepth(const WallContact& a, const WallContact& b);

class CollisionManager {
public:
    static constexpr int kPassCount = 7;
    // The millisecond clock of the budget (timeGetTime): wraps at 2^32.
    using Clock = std::function<uint32_t()>;

    CollisionManager();
    ~CollisionManager();
    CollisionManager(const CollisionManager&) = delete;
    CollisionManager& operator=(const CollisionManager&) = delete;

    // Tests drive the budget with a clock of their own; null restores the
    // machine's.
    void SetClock(Clock clock);

    // --- The rotation --------------------------------------------------------
    // True while time is left (always, when untimed). An elapsed time equal
    // to the budget still counts as time left; the difference is taken in
    // 32-bit arithmetic, so a wrap of the clock does no harm.
    bool CheckBudget();
    // The pass of that index; false, doing nothing, outside 0..6.
    bool RunPass(int index);
    // One frame: the passes from passIndex on, until one reports the
    // budget spent or all seven have run. A budget below 0.00001 ms runs
    // nothing.
    void Run(bool setBudget, double budget);

    // --- The passes (each ends with CheckBudget) ------------------------------
    bool UpdateProjectiles();
    bool UpdateStaticObjects();
    bool UpdateSoldiers();
    bool UpdateVehicles();
    bool UpdateObjects();
    bool UpdateItems();

    // --- Soldier pass --------------------------------------------------------------
    void CollideSoldier(float step, Soldier* soldier);
    void SeparateSoldiers(Soldier* moving, Soldier* other);
    void CollideSoldierWithObject(Soldier* soldier, GenericObject* object);
    void CollideSoldierWithTree(Soldier* soldier, Tree* tree);
    void CollideLocalPlayerWithObject(Soldier* soldier, GenericObject* object);
    // The attacker's left forearm against every other living soldier; true
    // when it hit someone.
    bool MeleeHit(Soldier* attacker, HitRecord* hit);

    // --- Object and item passes -----------------------------------------------------
    // One integration step of a free body, kept above the terrain: it
    // bounces off the ground or comes to rest there. orientation may be
    // null; owner is not read.
    void StepItemBody(float step, RigidBody* body, Matrix3* orientation, const void* owner);
    // The same, and a body that comes to rest also stops turning.
    void StepObjectBody(float step, RigidBody* body, Matrix3* orientation, const void* owner);
    // Pulls the item toward the soldier's chest when it is within reach.
    void AttractItem(Soldier* soldier, const Sphere& item, RigidBody* body);

    // --- Queries ---------------------------------------------------------------------
    // The nearest hit among the masked lists into *hit; false, leaving the
    // record alone, when nothing is hit. ignore (may be null) is skipped,
    // the terrain included. mode is the tests' precision; extra their
    // trailing value (the terrain's mode for rays).
    bool RayQuery(const Ray& ray, int mask, HitRecord* hit, const void* ignore, int mode, int extra);
    bool SegmentQuery(const LineSegment& segment, int mask, HitRecord* hit, const void* ignore, int mode,
                      int extra);
    // Appends every dropped grenade, dropped weapon and loose part (once its
    // pickup delay is over) whose sphere touches the given one; the index
    // is into World::groundGrenades, groundWeapons or groundParts.
    void FindItemsTouching(const Sphere& sphere, std::vector<ItemRef>* out);
    bool IsUnderWater(Vector3 point, float* depth = nullptr);

    // --- Projectile pass (projectile_pass.cpp, projectile_handlers.cpp) -------------------
    // The nearest hit goes to the handler of its hit kind and projectile kind.
    void DispatchProjectileHit(Projectile* projectile, const HitRecord& hit);
    // A thrown grenade on the ground: placed on it and reflected, or at rest.
    void BounceProjectileOnTerrain(Projectile* projectile, const HitRecord& hit);
    void OnBulletHitSoldier(Projectile* projectile, Soldier* soldier, const HitRecord& hit);
    void OnBulletHitLoosePart(Projectile* projectile, LooseBodyPart* part, const HitRecord& hit);
    void OnBulletHitGrenade(Projectile* projectile, Grenade* grenade, const HitRecord& hit);
    void OnBulletHitWeapon(Projectile* projectile, Weapon* weapon, const HitRecord& hit);
    void OnBulletHitObject(Projectile* projectile, GenericObject* object, const HitRecord& hit);
    void OnBulletHitVehicle(Projectile* projectile, Vehicle* vehicle, const HitRecord& hit);
    void OnBulletHitTree(Projectile* projectile, Tree* tree, const HitRecord& hit);
    void OnRocketHitSoldier(Projectile* projectile, Soldier* soldier, const HitRecord& hit);
    void OnRocketHit(Projectile* projectile, void* object, const HitRecord& hit);
    void OnStickyHitSoldier(Projectile* projectile, Soldier* soldier, const HitRecord& hit);
    void OnStickyHitVehicle(Projectile* projectile, Vehicle* vehicle, const HitRecord& hit);
    void OnStickyHitLoosePart(Projectile* projectile, LooseBodyPart* part, const HitRecord& hit);
    void OnStickyHitGrenade(Projectile* projectile, Grenade* grenade, const HitRecord& hit);
    void OnStickyHitWeapon(Projectile* projectile, Weapon* weapon, const HitRecord& hit);
    // Every contact of the flame's sphere on one soldier shares its damage
    // per second.
    void OnFlameHitSoldier(Projectile* projectile, Soldier* soldier, const std::list<HitRecord>& contacts);
    void ShakeTree(Projectile* projectile, Tree* tree, const HitRecord& hit);

    // --- Explosions (explosions.cpp) ----------------------------------------------------
    // The blast pushes, damages and sets off everything it reaches; source
    // (may be null) gets the kills. Leaves the caller's sphere with the
    // radius of its core, 0.25, which the dropped items were tested against.
    void Explode(Sphere* blast, float damage, Soldier* source);
    void BlastSoldier(const Sphere& blast, float damage, Soldier* soldier, const HitRecord& hit, Soldier* source);
    void BlastGenericObject(const Sphere& blast, float damage, GenericObject* object, const HitRecord& hit);
    // A free body pushed from point, turning about centre.
    void BlastImpulse(const Sphere& blast, float damage, RigidBody* body, const Vector3& point,
                      const Vector3& centre);
    // A vehicle whose main body part is centred at bodyCentre, reached at
    // contact: thrown away from the blast centre, taking no damage.
    void BlastVehicle(const Vector3& blastCentre, const Vector3& bodyCentre, const Vector3& contact,
                      VehicleBody* body);

    // --- State -------------------------------------------------------------------------------
    float dt = 0.0f;             // the frame step; every pass reads it
    World* world = nullptr;      // set once by the owning world
    double budgetMs = 1.0 / 240.0;
    uint32_t passIndex = 0;      // the pass that runs first next time, 0..6
    bool timed = true;
    uint32_t startMs = 0;        // clock value at the start of the current Run

private:
    // --- Soldier pass: the steps of CollideSoldier ---------------------------------
    void IntegrateSoldierStep(float step, SoldierMotion* motion);
    void SeparateFromOtherSoldiers(Soldier* soldier);
    void CollideSoldierWithObjects(Soldier* soldier);
    // height: of the soldier's feet above the ground.
    void KeepFooting(float step, Soldier* soldier, float ground, const Vector3& groundNormal, float height);
    void LandFromFall(Soldier* soldier, float ground, const Vector3& groundNormal, int mode);
    // flag: the soldier's onObject, onVehicle or onTree, for the mask's list.
    void LandOnSupport(Soldier* soldier, int mask, int mode, unsigned char* flag);

    Clock clock;
    // Built by UpdateSoldiers for its walk; null outside it, where every
    // soldier is a candidate.
    std::unique_ptr<SoldierNeighbours> neighbours;
    float neighbourShift = 0.0f;  // largest sideways move of a soldier this pass
};
