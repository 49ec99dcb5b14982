#pragma once
// Everything that flies after a shot or a throw: bullets, rockets, flame
// puffs, sticking shells and thrown grenades. Projectiles live by value in
// the world's ProjectileManager; the collision code's projectile pass reads
// and writes the fields of ProjectileMotion and the stuck/alive flags.
#include "gfx/models/model.h"
#include "world/positioned_object.h"

class Particle;
class Soldier;

struct ProjectileMotion {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 previousPosition{0.0f, 0.0f, 0.0f};  // start of the segment the hit test sweeps
    Vector3 direction{1.0f, 0.0f, 0.0f};         // unit
    float speed = 0.0f;
    float acceleration = 0.0f;  // thrust along the direction
    float mass = 1.0f;
    float drag = 0.0f;
    float gravityFactor = 0.0f;
    float restitution = 0.0f;
    bool recordPrevious = true;  // the next step starts a new swept segment
    bool frozen = false;         // at rest: the step does nothing

    // One step of thrust, drag and gravity, then the move.
    void Step(float dt);
};

// Fuse and life times.
constexpr float kFlameLife = 1.5f;
constexpr float kShellFuse = 3.0f;
// Beyond this distance from its shooter a projectile is dropped.
constexpr float kProjectileRange = 400.0f;

class Projectile final : public PositionedObject {
public:
    Projectile() = default;
    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;

    const Vector3* GetPosition() const override { return &motion.position; }
    void SetPosition(const Vector3* p) override { motion.position = *p; }
    const Matrix4* GetTransform() override;
    void SetTransform(const Matrix4* m) override;
    // The flight direction.
    const Vector3* GetVelocity() const override { return &motion.direction; }
    void SetVelocity(const Vector3*) override {}

    // Null for bullets and flames, which are not drawn.
    Model* GetModel();
    bool IsThrownGrenade() const { return type >= 7; }

    ProjectileMotion motion;
    Vector3 start{0.0f, 0.0f, 0.0f};  // where it was fired or thrown from
    int type = 0;
    float damage = 0.0f;
    bool alive = true;
    Soldier* owner = nullptr;    // may be null; nulled when the soldier is removed
    Particle* effect = nullptr;  // trail, tracer streak or attached fire; null when none
    Model model;
    float timer = 0.0f;  // life of a flame, fuse of shells and grenades
    bool stuck = false;  // first impact seen: a shell stops, a grenade's fuse runs
};
