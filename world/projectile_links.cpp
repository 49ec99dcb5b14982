// The projectile manager's seams to the soldier, collision and bot code.
// Those classes join the world separately; until each does, its answer
// here is "nothing": no owner position (so no distance limit), no blast
// damage, no threat or alert lists.
#include "world/projectile_manager.h"

namespace {

class WorldProjectileEvents : public ProjectileEvents {
public:
    explicit WorldProjectileEvents(World* world) : world(world) {}
    bool GetOwnerPosition(Soldier*, Vector3*) override { return false; }
    void Explode(const Vector3&, float, float, Soldier*) override {}
    void AddThreat(Projectile*) override {}
    void RemoveThreat(Projectile*) override {}
    void AddAlert(const Vector3&, float) override {}

private:
    World* world;
};

}  // namespace

std::unique_ptr<ProjectileEvents> CreateWorldProjectileEvents(World* world) {
    return std::make_unique<WorldProjectileEvents>(world);
}
