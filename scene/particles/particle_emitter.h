#pragma once
// The base of every emitter kind. An emitter is itself a particle (its
// position is where it emits, its life says whether it still emits); it
// claims a fixed ring of pool records when it starts, moves records into
// its live list as it emits and gives the ring back when it is destroyed.
// Emitters live by value in their manager's lists and never move there, so
// their address is their identity in the pools; they are not copied.
#include <vector>

#include "scene/particles/emitter_params.h"
#include "scene/particles/particle.h"

class ParticleManager;

class ParticleEmitter : public Particle {
public:
    ParticleEmitter(EmitterKind kind, int pool);
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    ~ParticleEmitter() override = default;

    // Still emitting, or particles still live.
    bool IsAlive() const override;
    virtual bool Init(const EmitterParams* params);
    virtual void Release() {}
    virtual void Update(float dt) {}
    virtual void Render() {}
    virtual void RenderSecondPass() {}

    int kind;
    int pool;                      // of the main ring
    int count = 0;                 // records of the main ring
    int ringIndex = 0;             // the slot the next emission takes
    float particleLife = 0.0f;     // colour fade t = life / particleLife
    std::vector<Particle*> ring;   // every claimed record, in allocation order
    std::vector<Particle*> live;   // the records simulated and drawn, in emission order
    // The manager whose list holds this emitter (set before Init): the
    // world it reaches and the manager it starts further emitters on.
    ParticleManager* manager = nullptr;

protected:
    // Reserves and claims count records of pool into ring; false when the
    // pool is full.
    bool ClaimRing(int records);
    // Takes ring[ringIndex] into live (even when it is live already) and
    // moves ringIndex on.
    Particle* EmitFromRing();
    // Gives the main ring back; false when it was empty already.
    bool ReleaseRing();
    // A flame or puff from the ring at the emitter's position, at rest,
    // turned at random, with the given size and life.
    void EmitPuff(float size, float puffLife);
    // One step of live rotating records: each loses dt of life, spins
    // (wrapped) at spin, grows by growth per second up to maxSize, and then
    // either leaves (life below 0) or moves by ParticleStep. sum, when
    // given, adds up their positions before they move (the leaving ones
    // too) and count counts them.
    void AgeFlames(float dt, float spin, float growth, float maxSize, float gravity, float drag,
                   Vector3* sum = nullptr, int* count = nullptr);
};

// Pool 1 records as what they are.
inline RotatingParticle* AsRotating(Particle* p) { return static_cast<RotatingParticle*>(p); }

// rotation -= w dt when negative, else += w dt; wrapped back by 2 pi once
// it passes -2 pi or 2 pi.
void SpinWrapped(RotatingParticle* p, float w, float dt);
// The same without the wrap.
void Spin(RotatingParticle* p, float w, float dt);
