#pragma once
// The emitter kinds other than the explosion: each claims its ring in Init,
// emits and simulates in Update and draws through the shared batch
// renderers in Render.
#include "platform/renderer.h"
#include "scene/particles/particle_emitter.h"

struct PointLight;
class Soldier;

// Kind 0: a puff of flame every 0.05 s at its position until its owner
// calls Expire (rocket and grenade trails).
class TrailEmitter : public ParticleEmitter {
public:
    TrailEmitter() : ParticleEmitter(kEmitterTrail, 1) {}
    ~TrailEmitter() override { Release(); }
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
    void Render() override;

    float timer = 0.0f;  // since the last emission
    Texture texture;
    float lift = 0.0f;   // gravity scale of its puffs
};

// Kind 1: flames the owner emits one by one, lit by a steady light that
// follows their centre and brightens with their number.
class FlameStreamEmitter : public ParticleEmitter {
public:
    FlameStreamEmitter() : ParticleEmitter(kEmitterFlameStream, 1) {}
    ~FlameStreamEmitter() override { Release(); }
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
    void Render() override;
    void EmitParticle(const Vector3& velocity);

    Texture texture;
    PointLight* light = nullptr;
    float intensity = 0.0f;
};

// Kind 2: flames every 0.03 s from a point that follows a model node.
class AttachedFireEmitter : public ParticleEmitter {
public:
    AttachedFireEmitter() : ParticleEmitter(kEmitterAttachedFire, 1) {}
    ~AttachedFireEmitter() override { Release(); }
    void Expire() override;
    void AttachToNode(ModelNode* node, const Vector3& worldPoint) override;
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
    void Render() override;

    Texture texture;
    ModelNode* node = nullptr;  // followed, or null
    float timer = 0.0f;
    Vector3 localOffset{0.0f, 0.0f, 0.0f};  // the emitting point in the node's space
};

// Kind 3: five sparks thrown off a surface at once, drawn as lines by the
// manager (ParticleManager::RenderRicochetSparks).
class RicochetEmitter : public ParticleEmitter {
public:
    RicochetEmitter() : ParticleEmitter(kEmitterRicochet, 1) {}
    ~RicochetEmitter() override { Release(); }
    bool IsAlive() const override { return !live.empty(); }
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
};

// Kind 4: one sprite falling and spinning across the screen, drawn by the
// HUD. Its screen y is carried in z, so gravity pulls it along the screen.
class HudSpriteEmitter : public ParticleEmitter {
public:
    HudSpriteEmitter() : ParticleEmitter(kEmitterHudSprite, 1) {}
    ~HudSpriteEmitter() override { Release(); }
    bool IsAlive() const override { return !live.empty(); }
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
    void Render() override;

    Texture texture;
    float gravity = 0.0f;
    float drag = 0.0f;
};

// Kind 5: a tracer streak and a muzzle flash per shot of one shooter.
class MuzzleFlashEmitter : public ParticleEmitter {
public:
    MuzzleFlashEmitter() : ParticleEmitter(kEmitterMuzzleFlash, 0) {}
    ~MuzzleFlashEmitter() override { Release(); }
    bool IsAlive() const override;
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
    void Render() override;
    // Returns the streak record, which the bullet then drags along.
    Particle* EmitShot(const Vector3& velocity, Soldier* shooter);

    Texture streakTexture;
    Texture flashTexture;
    std::vector<Particle*> flashRing;
    std::vector<Particle*> liveFlashes;
    int flashIndex = 0;
    Soldier* shooter = nullptr;  // who fired last, or null
};

// Kind 7: a burning ball that flies for 3 s, bouncing off the terrain and
// leaving a trail of flames.
class BouncingFireEmitter : public ParticleEmitter {
public:
    BouncingFireEmitter() : ParticleEmitter(kEmitterBouncingFire, 1) {}
    ~BouncingFireEmitter() override { Release(); }
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
    void Render() override;

    Texture texture;
    float timer = 0.0f;
};

// Every particle texture is loaded the same way.
bool LoadParticleTexture(Texture& texture, const char* path);
