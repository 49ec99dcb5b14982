#pragma once
// One weapon object: carried by a soldier (one of its list is current and
// shown) or lying in the world as a rigid body. It keeps the clip and the
// reserve, and the timer that spaces its shots; the soldier asks it for
// each shot (TryFire) and creates the projectile itself. The world owns
// every weapon (World::CreateWeapon); soldiers and the ground list only
// refer to them.
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "world/positioned_object.h"
#include "world/rigid_body.h"

class World;

constexpr float kWeaponRestitution = 0.2f;
// The flame thrower's counts are shown in these units of raw rounds.
constexpr unsigned kFlameRoundsPerShown = 6;

class Weapon final : public PositionedObject {
public:
    // Full clip and reserve from the kind's row (a row whose total is below
    // its clip size gets no reserve). world may be null (tests).
    Weapon(World* world, int kind, int inWorld);
    ~Weapon();
    // A fresh model and collision body of the same kind; the ammunition,
    // timer and body state copied.
    Weapon(const Weapon& other);
    Weapon& operator=(const Weapon&) = delete;

    const Vector3* GetPosition() const override { return &body.position; }
    void SetPosition(const Vector3* p) override { body.position = *p; }
    // The world matrix of the model root; identity without a model.
    const Matrix4* GetTransform() override;
    // Nothing without a model root.
    void SetTransform(const Matrix4* m) override;
    const Vector3* GetVelocity() const override { return &body.velocity; }
    void SetVelocity(const Vector3* v) override { body.velocity = *v; }

    // Lying weapons are drawn, carried ones hidden until made current.
    void SetInWorld(bool inWorld);
    void SetHidden(bool hidden);
    // Lying: the model follows the body. Carried: the shot timer runs and
    // the model points along the pointing direction at the body position.
    void Update(float dt);
    void SetPointing(const Vector3* direction);

    // One shot attempt; see weapon.cpp for how the timer overshoot lets a
    // fast weapon fire several rounds in one frame.
    bool TryFire();
    bool NeedsReload() const { return clip == 0 && reserve != 0; }
    // Fills the clip from the reserve; false when there was nothing to load.
    bool Reload();
    void Refill();
    // raw: the counts game logic uses; else the counts the HUD shows.
    unsigned GetClipAmmo(bool raw) const;
    unsigned GetReserveAmmo(bool raw) const;
    unsigned GetClipSize(bool raw) const;
    // Adds up to the kind's maximum reserve; returns the rounds taken.
    unsigned AddReserve(unsigned n);
    bool NeedsNoAmmunition() const { return kind == 0 || kind == 4; }

    bool IsInWorld() const { return inWorld != 0; }
    int GetKind() const { return kind; }
    Model* GetModel() { return &model; }
    bool HasModel() const { return model.GetRootNode() != nullptr; }
    const Vector3& GetPointing() const { return body.heading; }

    Model model;
    CollisionBody collision;
    World* world;
    int kind;
    unsigned reserve = 0;
    unsigned clip = 0;
    int inWorld = 0;
    RigidBody body;
    float timer = 0.0f;
    int flagSide = 0;  // the side a Flag-game flag (kind 6) belongs to

private:
    void LoadKindModel();
    unsigned Shown(unsigned n) const;
};
