#pragma once
// One weapon object: carried by a soldier (one of its list is current and
// shown) or lying in the world as a rigid body. It keeps the clip and the
// reserve, and the timer that spaces its shots; the soldier asks it for
// each shot (TryFire) and creates the projectile itself. The world owns
// every weapon (World::CreateWeapon); soldiers and the ground list only
// refer to them.
#include "world/item_model.h"

constexpr float kWeaponRestitution = 0.2f;
// The flame thrower's counts are shown in these units of raw rounds.
constexpr unsigned kFlameRoundsPerShown = 6;

class Weapon final : public ItemObject {
public:
    // Full clip and reserve from the kind's row (a row whose total is below
    // its clip size gets no reserve). world may be null (tests).
    Weapon(World* world, int kind, int inWorld);
    ~Weapon() = default;
    // A fresh model and collision body of the same kind; the ammunition,
    // timer and body state copied.
    Weapon(const Weapon& other);
    Weapon& operator=(const Weapon&) = delete;

    // Carried weapons are hidden until made current.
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

    int GetKind() const { return kind; }
    const Vector3& GetPointing() const { return body.heading; }

    int kind;
    unsigned reserve = 0;
    unsigned clip = 0;
    float timer = 0.0f;
    int flagSide = 0;  // the side a Flag-game flag (kind 6) belongs to

private:
    std::string ModelPath() const;
    unsigned Shown(unsigned n) const;
};
