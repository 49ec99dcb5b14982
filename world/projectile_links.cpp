// The projectile manager's seams to the soldier, collision and bot code.
// The owner's position is its soldier's; blasts go to the collision
// manager, threats and alerts to the bots.
#include "world/projectile_manager.h"
#include "world/soldier.h"

#include "world/world.h"

namespace {

class WorldProjectileEvents : public ProjectileEvents {
public:
    explicit WorldProjectileEvents(World* world) : world(world) {}
    bool GetOwnerPosition(Soldier* owner, Vector3* out) override {
        if (!owner) return false;
        *out = *owner->GetPosition();
        return true;
    }
    void Explode(const Vector3& at, float radius, float damage, Soldier* source) override {
        Sphere blast{at, radius};
        world->collision.Explode(&blast, damage, source);
    }
    void AddThreat(Projectile* projectile) override { world->bots.AddThreatProjectile(projectile); }
    void RemoveThreat(Projectile* projectile) override { world->bots.RemoveThreatProjectile(projectile); }
    void AddAlert(const Vector3& at, float radius) override { world->bots.AddAlert(at.x, at.y, at.z, radius, nullptr); }

private:
    World* world;
};

}  // namespace

std::unique_ptr<ProjectileEvents> CreateWorldProjectileEvents(World* world) {
    return std::make_unique<WorldProjectileEvents>(world);
}
