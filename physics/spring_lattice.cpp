/*
 * Simulates a block of particles joined by damped springs. Build lays out the grid, pins the
 * corners, links neighbours and derives stableStep_ from the springs and masses. Step uses that
 * value to divide its time into sub-steps, and StepOnce sums forces, integrates and bounces
 * particles off the floor for each one. Springs refer to particles by index, so the particle array
 * must keep its order, and changing stiffness, damping or mass after Build leaves stableStep_ out
 * of date.
 */
#include "physics/spring_lattice.h"

#include <cmath>

#include "core/math/vector_ops.h"
#include "physics/rigid_body_dynamics.h"

namespace {

constexpr float LatticeGravity = 9.8f;  // along -y
// An acceleration is limited to this / dt^2, so that one step moves a
// particle by at most about this far.
constexpr float AccelerationLimit = 10.0f;
// Shorter than this, a spring has no direction to pull along.
constexpr float MinSpringLength = 1e-6f;
// h^2 w^2 + 2 h g must stay below 4 for a damped spring under these
// steps; half of that leaves room for the estimate of w and g.
constexpr float StabilityBound = 2.0f;

// One step along each direction; a spring goes to the neighbour one and
// two steps along each, in this order.
constexpr int kDirections[13][3] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {-1, -1, 1}, {1, -1, 1},
                                    {-1, 1, 1}, {1, 1, 1},  {1, -1, 0}, {1, 1, 0},   {1, 0, -1},
                                    {1, 0, 1},  {0, -1, 1}, {0, 1, 1}};

bool Finite(float f) { return std::isfinite(f); }

}  // namespace

bool SpringLattice::Build(uint32_t countX, uint32_t countY, uint32_t countZ, float spacingX, float spacingY,
                          float spacingZ, float totalMass, const Vector3& centre, float stiffness, float damping,
                          float floorRestitution) {
    // Clearing before the checks means a rejected call also drops any lattice held earlier.
    Clear();
    const uint64_t count = uint64_t(countX) * countY * countZ;
    const bool finite = Finite(spacingX) && Finite(spacingY) && Finite(spacingZ) && Finite(totalMass) &&
                        Finite(centre.x) && Finite(centre.y) && Finite(centre.z) && Finite(stiffness) &&
                        Finite(damping) && Finite(floorRestitution);
    if (count == 0 || count > MaxLatticeParticles || !finite || !(totalMass > 0.0f) || stiffness < 0.0f ||
        damping < 0.0f)
        return false;

    nx = countX;
    ny = countY;
    nz = countZ;
    dx = spacingX;
    dy = spacingY;
    dz = spacingZ;
    restitution = floorRestitution;

    particles.reserve(count);
    const float mass = totalMass / static_cast<float>(count);
    for (uint32_t k = 0; k < nz; ++k)
        for (uint32_t j = 0; j < ny; ++j)
            for (uint32_t u = 0; u < nx; ++u) {
                LatticeParticle p;
                // Offsets are symmetric about the centre: with nx = 4 and dx = 1 they are -1.5,
                // -0.5, 0.5 and 1.5.
                p.position = Vector3{centre.x + (float(u) - float(nx - 1) / 2.0f) * dx,
                                     centre.y + (float(j) - float(ny - 1) / 2.0f) * dy,
                                     centre.z + (float(k) - float(nz - 1) / 2.0f) * dz};
                p.mass = mass;
                // A block with fewer than three particles along some axis has no inside at all.
                const bool inside = u > 0 && u + 1 < nx && j > 0 && j + 1 < ny && k > 0 && k + 1 < nz;
                p.surface = inside ? -1 : 0;
                particles.push_back(p);
            }
    // The count check ensures ny is at least 1, so this cannot wrap. When nx or nz is 1, corners
    // coincide and one particle is simply marked twice.
    const uint32_t top = ny - 1;
    particles[Index(0, top, 0)].fixed = 1;
    particles[Index(nx - 1, top, nz - 1)].fixed = 1;
    particles[Index(0, top, nz - 1)].fixed = 1;
    particles[Index(nx - 1, top, 0)].fixed = 1;

    for (uint32_t k = 0; k < nz; ++k)
        for (uint32_t j = 0; j < ny; ++j)
            for (uint32_t u = 0; u < nx; ++u) {
                AddSprings(u, j, k, 1, stiffness, damping);
                AddSprings(u, j, k, 2, stiffness, damping);
            }

    // The shortest stable step, from a bound on the fastest vibration and
    // the strongest damping any particle feels (all masses are equal).
    std::vector<float> stiffnessSum(count, 0.0f), dampingSum(count, 0.0f);
    for (const LatticeSpring& s : springs) {
        stiffnessSum[s.first] += s.stiffness;
        stiffnessSum[s.second] += s.stiffness;
        dampingSum[s.first] += s.damping;
        dampingSum[s.second] += s.damping;
    }
    float w2 = 0.0f, g = 0.0f;
    for (uint64_t i = 0; i < count; ++i) {
        w2 = std::fmax(w2, 2.0f * stiffnessSum[i] / mass);
        g = std::fmax(g, 2.0f * dampingSum[i] / mass);
    }
    // Positive root of w2 h^2 + 2 g h = StabilityBound. With g = 0 and w2 = 200 it is sqrt(400) /
    // 200 = 0.1. Without stiffness the equation is linear, which the other branch solves.
    if (w2 > 0.0f)
        stableStep_ = (-g + std::sqrt(g * g + StabilityBound * w2)) / w2;
    else
        stableStep_ = g > 0.0f ? StabilityBound / (2.0f * g) : 0.0f;
    if (!Finite(stableStep_)) stableStep_ = 0.0f;
    return true;
}

// The table holds just one of each two opposite directions, so visiting every particle joins a
// pair once, not twice. Signed 64-bit neighbour coordinates let a step below 0 show up as negative
// instead of wrapping.
void SpringLattice::AddSprings(uint32_t u, uint32_t j, uint32_t k, int reach, float stiffness, float damping) {
    for (const auto& d : kDirections) {
        const int64_t nu = int64_t(u) + d[0] * reach, nj = int64_t(j) + d[1] * reach, nk = int64_t(k) + d[2] * reach;
        if (nu < 0 || nj < 0 || nk < 0 || nu >= nx || nj >= ny || nk >= nz) continue;
        const float lx = float(d[0]) * dx, ly = float(d[1]) * dy, lz = float(d[2]) * dz;
        LatticeSpring s;
        s.first = static_cast<int32_t>(Index(u, j, k));
        s.second = static_cast<int32_t>(Index(uint32_t(nu), uint32_t(nj), uint32_t(nk)));
        s.stiffness = stiffness;
        s.damping = damping;
        // Equals the spacing at Build, so springs start relaxed: direction (1, 1, 0) with dx = 3,
        // dy = 4 and reach 2 gives 5 * 2 = 10.
        s.restLength = std::sqrt(lx * lx + ly * ly + lz * lz) * float(reach);
        springs.push_back(s);
    }
}

void SpringLattice::Clear() {
    // Assigning fresh vectors drops the old storage, whereas clear() would keep its capacity.
    springs = std::vector<LatticeSpring>();
    particles = std::vector<LatticeParticle>();
    nx = ny = nz = 0;
    dx = dy = dz = 0.0f;
    restitution = 0.0f;
    stableStep_ = 0.0f;
}

int SpringLattice::SubStepsFor(float dt) const {
    dt = SafeStep(dt);
    if (!(stableStep_ > 0.0f) || dt <= stableStep_) return 1;
    const float n = std::ceil(dt / stableStep_);
    // Compared as a float before the cast, because a huge ratio would not fit an int. With a
    // stable step of 0.1, dt = 0.25 gives ceil(2.5) = 3.
    return n >= float(MaxLatticeSubSteps) ? MaxLatticeSubSteps : static_cast<int>(n);
}

void SpringLattice::Step(float dt) {
    if (!(dt > 0.0f)) return;  // also not a number
    dt = SafeStep(dt);
    const int n = SubStepsFor(dt);
    // Past the sub-step limit the lattice falls behind rather than apart.
    float h = dt / float(n);
    // Only bites at the sub-step limit: a stable step of 0.005 and dt = 1 would need 200
    // sub-steps, so 128 run and the lattice advances 0.64.
    if (stableStep_ > 0.0f && h > stableStep_) h = stableStep_;
    for (int i = 0; i < n; ++i) StepOnce(h);
}

// Forces are rebuilt from gravity on each sub-step, while extraAcceleration is only read and so
// keeps acting until its owner changes it.
void SpringLattice::StepOnce(float dt) {
    for (LatticeParticle& p : particles)
        if (!p.fixed) p.force = Vector3{0.0f, -LatticeGravity * p.mass, 0.0f};

    for (const LatticeSpring& s : springs) {
        LatticeParticle& a = particles[s.first];
        LatticeParticle& b = particles[s.second];
        const Vector3 d = Sub(a.position, b.position);
        const float length = std::sqrt(Dot(d, d));
        if (!(length > MinSpringLength)) continue;  // coincident: no direction to pull along
        // Positive when stretched, which draws both ends together; damping acts only on the
        // relative speed along the spring. Length 3, rest length 2 and stiffness 10 without
        // damping give f = 10.
        const float f = (length - s.restLength) * s.stiffness + s.damping * Dot(Sub(a.velocity, b.velocity), d) / length;
        const float k = f / length;
        const Vector3 pull{d.x * k, d.y * k, d.z * k};
        if (!a.fixed) a.force = Sub(a.force, pull);
        if (!b.fixed) b.force = Vector3{b.force.x + pull.x, b.force.y + pull.y, b.force.z + pull.z};
    }

    const float limit = AccelerationLimit / (dt * dt);
    for (LatticeParticle& p : particles) {
        if (p.fixed) continue;
        Vector3 a{p.extraAcceleration.x + p.force.x / p.mass, p.extraAcceleration.y + p.force.y / p.mass,
                  p.extraAcceleration.z + p.force.z / p.mass};
        const float size = std::sqrt(Dot(a, a));
        if (size > limit) {
            const float k = limit / size;
            a = Vector3{a.x * k, a.y * k, a.z * k};
        }
        // Velocity must be updated before position, which then uses the new value; the stability
        // bound relies on this order.
        p.velocity = Vector3{p.velocity.x + a.x * dt, p.velocity.y + a.y * dt, p.velocity.z + a.z * dt};
        p.position = Vector3{p.position.x + p.velocity.x * dt, p.position.y + p.velocity.y * dt,
                             p.position.z + p.velocity.z * dt};
        if (p.position.y <= 0.0f) {
            p.position.y = 0.0f;
            p.velocity.y = -p.velocity.y;
            // Restitution scales the sideways speed too: (2, -4, 0) at 0.5 leaves as (1, 2, 0).
            p.velocity = Vector3{p.velocity.x * restitution, p.velocity.y * restitution, p.velocity.z * restitution};
        }
    }
}
