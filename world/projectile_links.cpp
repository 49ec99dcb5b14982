// The projectile manager's seams to the soldier, collision and bot code.
// Those classes join the world separately; until each does, its answer
// here is "nothing": no owner position (so no distance limit), no blast
// damage, no threat or alert lists.
#include "world/projectile_manager.h"

#include "world/world.h"

namespace {

class WorldProjectileEvents : public ProjectileEvents {
public:
    explicit WorldProjectileEvents(World* world) : world(world) {}
    bool GetOwnerPosition(Soldier*, Vector3*) override { return false; }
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
