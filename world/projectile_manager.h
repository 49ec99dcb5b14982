#pragma once
// Creates, moves and removes every projectile of one world, runs their
// fuses, trails and tumbling, and keeps the per-shooter muzzle flashes and
// flame streams. Hits are found by the collision code, which walks
// GetProjectiles() and clears `alive` (or sets `stuck`/`frozen`); the
// manager removes dead ones on its next Update. Main thread only.
#include <list>
#include <memory>

#include "core/math/types.h"
#include "world/projectile.h"

class FlameStreamEmitter;
class MuzzleFlashEmitter;
class ParticleEmitter;
class Soldier;
class World;

// What the manager asks of the rest of the world: the shooter's position,
// explosions and the bots' threat and alert lists. World installs its own
// (see projectile_links.cpp); tests install recorders.
class ProjectileEvents {
public:
    virtual ~ProjectileEvents() = default;
    // False when the owner's position is unknown (no distance limit then).
    virtual bool GetOwnerPosition(Soldier* owner, Vector3* out) = 0;
    virtual void Explode(const Vector3& at, float radius, float damage, Soldier* source) = 0;
    // A dangerous projectile appeared / is gone (soldiers forget it too).
    virtual void AddThreat(Projectile* projectile) = 0;
    virtual void RemoveThreat(Projectile* projectile) = 0;
    virtual void AddAlert(const Vector3& at, float radius) = 0;
};

// The world's answers: the seams to the soldier, collision and bot code.
std::unique_ptr<ProjectileEvents> CreateWorldProjectileEvents(World* world);

constexpr float kExplosionRadius = 4.0f;
constexpr float kProjectileAlertRadius = 100.0f;
constexpr float kMuzzleEntryTime = 0.2f;
constexpr float kFlameStreamTime = 0.1f;

struct MuzzleEntry {
    Soldier* owner = nullptr;
    float timer = 0.0f;
    MuzzleFlashEmitter* emitter = nullptr;
};

struct FlameStreamEntry {
    FlameStreamEmitter* emitter = nullptr;
    Soldier* owner = nullptr;
    float timer = 0.0f;
};

class ProjectileManager {
public:
    ProjectileManager() = default;
    ~ProjectileManager();
    ProjectileManager(const ProjectileManager&) = delete;
    ProjectileManager& operator=(const ProjectileManager&) = delete;

    // Also installs the world's events.
    void SetWorld(World* world);
    // Others in their place (tests); null restores the world's.
    void SetEvents(ProjectileEvents* replacement);

    // One projectile of type (the firing weapon's kind, or 7 + grenade
    // type). withEffects: non-null for the first projectile of a shot (the
    // firing weapon), which brings the muzzle flash and flight effects.
    // Returns the stored projectile, or null when none was stored (a flame
    // feeding an existing stream, or an unknown type).
    Projectile* Spawn(int type, const Vector3* position, const Vector3* velocity, float damage, Soldier* owner,
                      const void* withEffects);
    void Update(float dt);
    void Clear();
    // The soldier is going: nothing keeps pointing at it.
    void ForgetOwner(Soldier* owner);

    std::list<Projectile>& GetProjectiles() { return projectiles; }
    const std::list<Projectile>& GetProjectiles() const { return projectiles; }
    int Count() const { return static_cast<int>(projectiles.size()); }
    const std::list<MuzzleEntry>& GetMuzzleEntries() const { return muzzleEntries; }
    const std::list<FlameStreamEntry>& GetFlameStreams() const { return flameStreams; }

private:
    void Retire(Projectile& projectile);
    void StartEffects(Projectile& projectile, Soldier* owner);
    void UpdateProjectile(Projectile& projectile, float dt);
    void Blast(Projectile& projectile, int variant, const Vector3& lightColour);
    void UpdateShooterLists(float dt);
    FlameStreamEntry* FindFlameStream(Soldier* owner);
    MuzzleEntry* FindMuzzleEntry(Soldier* owner);

    std::list<Projectile> projectiles;
    std::list<MuzzleEntry> muzzleEntries;
    std::list<FlameStreamEntry> flameStreams;
    World* world = nullptr;
    std::unique_ptr<ProjectileEvents> worldEvents;
    ProjectileEvents* events = nullptr;  // worldEvents or a replacement; may be null
};
