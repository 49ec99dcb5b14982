#pragma once
// The two static particle pools shared by every particle manager: pool 0 of
// plain particles (tracer streaks, explosion sparks and blades) and pool 1
// of rotating ones (everything else). An emitter claims its records once
// when it starts and gives them back when it is destroyed; nothing is
// allocated per particle.
#include <vector>

class Particle;
class ParticleEmitter;

constexpr int kParticlePoolSize = 8000;

// Records [first, end) of one pool, claimed by owner.
struct PoolRange {
    const ParticleEmitter* owner = nullptr;
    int first = 0;
    int end = 0;
};

class ParticlePool {
public:
    // Both pools with every record default-constructed and no range in use;
    // nothing when they exist.
    static void Create();
    static void Destroy();
    static bool Exists();

    // Appends the addresses of count records of the pool to out, first fit
    // over the gaps between the ranges in use (one request may be split
    // over several gaps); each handed-out record is reset to its default
    // state. False, with the pool and out unchanged, when they do not fit.
    static bool Allocate(const ParticleEmitter* owner, int pool, std::vector<Particle*>& out, int count);
    // Gives back every range the owner holds in the pool.
    static void Release(const ParticleEmitter* owner, int pool);

    // The ranges in use, sorted by first (empty when the pools do not exist).
    static const std::vector<PoolRange>& Ranges(int pool);
};
