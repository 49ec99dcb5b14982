// The projectile manager's seams to the soldier, collision and bot code.
// Those classes join the world separately; until each does, its answer
// here is "nothing": no blast damage, no threat or alert lists. The
// owner's position is its soldier's.
#include "world/projectile_manager.h"
#include "world/soldier.h"

namespace {

class WorldProjectileEvents : public ProjectileEvents {
public:
    explicit WorldProjectileEvents(World* world) : world(world) {}
    bool GetOwnerPosition(Soldier* owner, Vector3* out) override {
        if (!owner) return false;
        *out = *owner->GetPosition();
        return true;
    }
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
