// What the projectile manager tells the world: the shooter's place, the
// collision manager's blasts and the bot director's threat and alert
// lists.
#include "world/projectile_manager.h"

#include "world/soldier.h"
#include "world/world.h"

namespace {

// Forwards the projectile manager's events to one world. It keeps a bare pointer, so the world
// must outlive it.
class WorldProjectileEvents : public ProjectileEvents {
public:
    explicit WorldProjectileEvents(World* world) : world(world) {}
    bool GetOwnerPosition(Soldier* owner, Vector3* out) override {
        // Out stays unwritten here, so the caller must go by the result.
        if (!owner) return false;
        *out = *owner->GetPosition();
        return true;
    }
    void Explode(const Vector3& at, float radius, float damage, Soldier* source) override {
        Sphere blast{at, radius};
        world->collision.Explode(&blast, damage, source);
    }
    void AddThreat(Projectile* projectile) override {
        // Without bots the call does nothing. Otherwise the projectile's own address is handed
        // over, so RemoveThreat has to come before the projectile is erased.
        if (world->bots) world->bots->AddThreatProjectile(projectile);
    }
    void RemoveThreat(Projectile* projectile) override {
        if (world->bots) world->bots->RemoveThreatProjectile(projectile);
    }
    void AddAlert(const Vector3& at, float radius) override {
        if (world->bots) world->bots->AddAlert(at, radius);
    }

private:
    World* world;
};

}  // namespace

std::unique_ptr<ProjectileEvents> CreateWorldProjectileEvents(World* world) {
    return std::make_unique<WorldProjectileEvents>(world);
}
