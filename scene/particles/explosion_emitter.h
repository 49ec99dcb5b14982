#pragma once
// Kind 6: every blast of the game, in three variants: 0 a fiery burst of
// sparks and cores followed by dark smoke, 1 a blue energy blast of blades,
// cores and a shock circle, 2 and above an impact burst along a surface
// that also throws five burning balls. Three rings of its own, three live
// groups, and the only second (darkening) render pass.
#include "platform/renderer.h"
#include "scene/particles/particle_emitter.h"

class ExplosionEmitter : public ParticleEmitter {
public:
    ExplosionEmitter() : ParticleEmitter(kEmitterExplosion, 0) {}
    ~ExplosionEmitter() override;
    bool IsAlive() const override;
    bool Init(const EmitterParams* params) override;
    void Release() override;
    void Update(float dt) override;
    void Render() override;
    void RenderSecondPass() override;

    int variant = 0;
    Texture coreTexture;
    Texture ballTexture;
    Texture sparkTexture;
    Texture glowTexture;
    std::vector<Particle*> coreRing;
    std::vector<Particle*> ballRing;
    std::vector<Particle*> sparkRing;
    std::vector<Particle*> coreLive;
    std::vector<Particle*> ballLive;

private:
    void InitFiery();
    void InitEnergy();
    void InitImpact(const EmitterParams* params);
    void UpdateGroups(float dt);
    void SpawnSmoke();
};

// A core's fade curve over its life: faint while above 2.5 s, full from
// 2.5 down to 2, then fading to nothing.
float ExplosionCoreCurve(float life);
// A smoke ball's growth curve: 0 at birth with life 5, full from 3.5 s down
// to 2.5 s, then shrinking.
float ExplosionSmokeCurve(float life);
