#pragma once
// A soft block of point masses joined by damped springs, hanging from its
// four top corners and bouncing on a floor. The lattice has its own
// vertical axis: gravity and the floor act along y.
#include <cstdint>
#include <vector>

#include "core/math/types.h"

struct LatticeParticle {
    int32_t surface = 0;  // -1 inside the block, 0 on a face
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    Vector3 extraAcceleration{0.0f, 0.0f, 0.0f};
    Vector3 force{0.0f, 0.0f, 0.0f};
    float mass = 0.0f;
    unsigned char fixed = 0;  // never moves, receives no force
};

struct LatticeSpring {
    int32_t first = 0;
    int32_t second = 0;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float restLength = 0.0f;
};

// Bounds the memory of a lattice: up to 26 springs a particle.
constexpr uint32_t MaxLatticeParticles = 65536;
// Bounds the work of one Step when the springs need shorter steps.
constexpr int MaxLatticeSubSteps = 128;

class SpringLattice {
public:
    // Particle (u, j, k) has index u + nx (j + ny k). False, leaving the
    // lattice empty, for a count of 0, more than MaxLatticeParticles
    // particles, a mass that is not positive, a negative stiffness or
    // damping, or an argument that is not a finite number.
    bool Build(uint32_t nx, uint32_t ny, uint32_t nz, float dx, float dy, float dz, float totalMass,
               const Vector3& centre, float stiffness, float damping, float restitution);
    // Advances the lattice by dt, in equal sub-steps short enough for its
    // springs to stay stable. A lattice that would need more than
    // MaxLatticeSubSteps advances by that many stable sub-steps only (it
    // falls behind instead of blowing up). A step that is not a positive
    // number does nothing; a stall counts as MaxIntegrationStep.
    void Step(float dt);
    void Clear();

    // The sub-steps Step(dt) takes.
    int SubStepsFor(float dt) const;
    uint32_t Index(uint32_t u, uint32_t j, uint32_t k) const { return u + nx * (j + ny * k); }

    std::vector<LatticeSpring> springs;
    std::vector<LatticeParticle> particles;
    uint32_t nx = 0, ny = 0, nz = 0;
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;
    float restitution = 0.0f;  // of the floor

private:
    void StepOnce(float dt);
    void AddSprings(uint32_t u, uint32_t j, uint32_t k, int reach, float stiffness, float damping);

    float stableStep_ = 0.0f;  // 0: no spring limits the step
};
