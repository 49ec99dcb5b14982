// The mass-spring lattice: its particles and springs as built, its rest
// shape, its response to a pull, hanging and settling at the game's step
// sizes, the floor, and the guards against bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

#include "physics/dynamics_test_support.h"
#include "physics/spring_lattice.h"

using namespace dynamics_tests;

namespace {

struct Shape {
    uint32_t nx, ny, nz;
};

SpringLattice Built(Shape s, float stiffness = 50.0f, float damping = 0.5f, Vector3 centre = V(0, 10, 0),
                    float mass = 1.0f) {
    SpringLattice lattice;
    EXPECT_TRUE(lattice.Build(s.nx, s.ny, s.nz, 0.5f, 0.4f, 0.3f, mass, centre, stiffness, damping, 0.5f));
    return lattice;
}

float KineticEnergy(const SpringLattice& l) {
    float e = 0.0f;
    for (const LatticeParticle& p : l.particles) e += 0.5f * p.mass * Dot(p.velocity, p.velocity);
    return e;
}

float LowestY(const SpringLattice& l) {
    float y = std::numeric_limits<float>::max();
    for (const LatticeParticle& p : l.particles) y = std::min(y, p.position.y);
    return y;
}

// Independently of the direction table: every pair whose grid offset is one
// or two steps along a direction with components in {-1, 0, 1}.
size_t ExpectedSpringCount(Shape s) {
    size_t count = 0;
    const int n = int(s.nx * s.ny * s.nz);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const int du = b % int(s.nx) - a % int(s.nx);
            const int dj = (b / int(s.nx)) % int(s.ny) - (a / int(s.nx)) % int(s.ny);
            const int dk = b / int(s.nx * s.ny) - a / int(s.nx * s.ny);
            const int m = std::max({std::abs(du), std::abs(dj), std::abs(dk)});
            if (m == 1) ++count;
            if (m == 2 && du % 2 == 0 && dj % 2 == 0 && dk % 2 == 0) ++count;
        }
    return count;
}

TEST(SpringLattice, BuildsItsParticlesAndSprings) {
    const Shape shapes[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 3, 2}, {5, 1, 1}, {1, 4, 1}, {2, 5, 3}, {6, 6, 6}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.nx << " x " << s.ny << " x " << s.nz);
        const SpringLattice l = Built(s);
        const size_t n = size_t(s.nx) * s.ny * s.nz;
        ASSERT_EQ(l.particles.size(), n);
        EXPECT_EQ(l.springs.size(), ExpectedSpringCount(s));

        // Each pair once; the first particle is the one the spring was
        // added for, in particle order.
        std::set<std::pair<int, int>> pairs;
        int last = 0;
        for (const LatticeSpring& sp : l.springs) {
            EXPECT_TRUE(pairs.insert({std::min(sp.first, sp.second), std::max(sp.first, sp.second)}).second);
            EXPECT_GE(sp.first, last);
            last = sp.first;
            EXPECT_EQ(sp.stiffness, 50.0f);
            EXPECT_EQ(sp.damping, 0.5f);
        }

        // Mass shared evenly; the four top corners fixed, nothing else.
        size_t fixed = 0, inside = 0;
        for (const LatticeParticle& p : l.particles) {
            EXPECT_FLOAT_EQ(p.mass, 1.0f / float(n));
            fixed += p.fixed;
            inside += p.surface == -1;
            if (p.fixed) {
                EXPECT_NEAR(p.position.y, 10.0f + (float(s.ny) - 1) / 2 * 0.4f, 1e-5f);
            }
        }
        const size_t corners = std::set<uint32_t>{l.Index(0, s.ny - 1, 0), l.Index(s.nx - 1, s.ny - 1, s.nz - 1),
                                                  l.Index(0, s.ny - 1, s.nz - 1), l.Index(s.nx - 1, s.ny - 1, 0)}
                                   .size();
        EXPECT_EQ(fixed, corners);
        const auto innerCount = [](uint32_t c) { return c > 2 ? c - 2 : 0u; };
        EXPECT_EQ(inside, size_t(innerCount(s.nx)) * innerCount(s.ny) * innerCount(s.nz));
    }
}

TEST(SpringLattice, SmallestLatticesFromTheEdgeCases) {
    const SpringLattice one = Built({1, 1, 1});
    ASSERT_EQ(one.particles.size(), 1u);
    EXPECT_EQ(one.particles[0].fixed, 1);
    EXPECT_TRUE(one.springs.empty());

    const SpringLattice cube = Built({2, 2, 2});
    EXPECT_EQ(cube.springs.size(), 28u);  // 12 edges, 12 face diagonals, 4 body diagonals
    int fixedTop = 0;
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t u = 0; u < 2; ++u) fixedTop += cube.particles[cube.Index(u, 1, k)].fixed;
    EXPECT_EQ(fixedTop, 4);
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t u = 0; u < 2; ++u) EXPECT_EQ(cube.particles[cube.Index(u, 0, k)].fixed, 0);
}

TEST(SpringLattice, RestShapeIsTheBuiltGridAroundItsCentre) {
    const Shape shapes[] = {{2, 2, 2}, {4, 3, 5}, {3, 6, 2}};
    for (const Shape& s : shapes) {
        const SpringLattice l = Built(s, 50.0f, 0.5f, V(1, 7, -2));
        Vector3 mean{0, 0, 0};
        for (const LatticeParticle& p : l.particles) mean = V(mean.x + p.position.x, mean.y + p.position.y, mean.z + p.position.z);
        const float n = float(l.particles.size());
        EXPECT_TRUE(Near(V(mean.x / n, mean.y / n, mean.z / n), V(1, 7, -2), 1e-4f));
        // Particle (u, j, k) on the grid of spacings (0.5, 0.4, 0.3).
        const LatticeParticle& corner = l.particles[l.Index(s.nx - 1, 0, s.nz - 1)];
        EXPECT_TRUE(Near(corner.position, V(1 + (s.nx - 1) * 0.25f, 7 - (s.ny - 1) * 0.2f, -2 + (s.nz - 1) * 0.15f), 1e-5f));
        // Every spring starts at its rest length, so only gravity acts.
        for (const LatticeSpring& sp : l.springs) {
            const float length = Length(Minus(l.particles[sp.first].position, l.particles[sp.second].position));
            EXPECT_NEAR(length, sp.restLength, 1e-5f);
        }
    }
}

TEST(SpringLattice, FirstStepOfARestingLatticeIsFreeFall) {
    SpringLattice l = Built({3, 3, 3});
    const float dt = 0.001f;
    ASSERT_EQ(l.SubStepsFor(dt), 1);
    l.Step(dt);
    for (const LatticeParticle& p : l.particles) {
        if (p.fixed) {
            EXPECT_TRUE(Near(p.velocity, V(0, 0, 0), 0.0f));
            continue;
        }
        EXPECT_TRUE(Near(p.velocity, V(0, -9.8f * dt, 0), 1e-4f));
    }
}

TEST(SpringLattice, PulledParticleIsPulledBackAndDragsItsNeighbours) {
    // The same lattice with and without the pull, so that gravity cancels.
    const Shape s{3, 3, 3};
    SpringLattice calm = Built(s, 200.0f, 0.0f), pulled = Built(s, 200.0f, 0.0f);
    // The middle of the bottom face: none of its springs reaches a fixed
    // corner, and (0, 2, 1) is out of reach of all of them.
    const uint32_t corner = pulled.Index(1, 0, 1), neighbour = pulled.Index(0, 0, 1), far = pulled.Index(0, 2, 1);
    ASSERT_EQ(pulled.SubStepsFor(0.001f), 1);
    const Vector3 pull{0.2f, -0.1f, 0.0f};
    Vector3& p = pulled.particles[corner].position;
    p = V(p.x + pull.x, p.y + pull.y, p.z + pull.z);
    calm.Step(0.001f);
    pulled.Step(0.001f);
    const auto extra = [&](uint32_t i) { return Minus(pulled.particles[i].velocity, calm.particles[i].velocity); };
    EXPECT_LT(Dot(extra(corner), pull), 0.0f);      // back toward where it was
    EXPECT_GT(Dot(extra(neighbour), pull), 0.0f);   // after it
    EXPECT_TRUE(Near(extra(far), V(0, 0, 0), 1e-6f));  // beyond the reach of its springs
    // Newton's third law: the pulls on all free particles cancel, as no
    // spring of the pulled particle ends at a fixed one.
    Vector3 total{0, 0, 0};
    for (uint32_t i = 0; i < pulled.particles.size(); ++i)
        if (!pulled.particles[i].fixed) {
            const Vector3 e = extra(i);
            total = V(total.x + e.x, total.y + e.y, total.z + e.z);
        }
    EXPECT_LT(Length(total), 0.01f * Length(extra(corner)));
}

TEST(SpringLattice, HangsFromItsCornersAndComesToRest) {
    // Stiffer springs sag less; every lattice settles with its corners in
    // place.
    const float stiffnesses[] = {20.0f, 80.0f, 320.0f};
    float lastSag = std::numeric_limits<float>::max();
    for (float k : stiffnesses) {
        SCOPED_TRACE(testing::Message() << "stiffness " << k);
        SpringLattice l = Built({4, 4, 4}, k, 0.2f);
        const float bottom = LowestY(l);
        std::vector<Vector3> fixedAt;
        for (const LatticeParticle& p : l.particles)
            if (p.fixed) fixedAt.push_back(p.position);
        for (int i = 0; i < 60 * 5; ++i) l.Step(1.0f / 60.0f);
        const float sag = bottom - LowestY(l);
        EXPECT_GT(sag, 0.0f);
        EXPECT_LT(sag, lastSag);
        lastSag = sag;
        EXPECT_LT(KineticEnergy(l), 1e-4f);
        size_t f = 0;
        for (const LatticeParticle& p : l.particles)
            if (p.fixed) {
                EXPECT_TRUE(Near(p.position, fixedAt[f++], 0.0f));
            }
    }
}

TEST(SpringLattice, StableAtTheGameStepSizes) {
    // Soft to stiff springs, under every step the game takes: positions stay
    // finite and near the lattice, and the motion dies down.
    const float stiffnesses[] = {10.0f, 500.0f, 5000.0f};
    for (float k : stiffnesses)
        for (float dt : kGameSteps) {
            SCOPED_TRACE(testing::Message() << "stiffness " << k << " dt " << dt);
            SpringLattice l = Built({4, 4, 4}, k, 1.0f, V(0, 10, 0), 10.0f);
            EXPECT_LE(l.SubStepsFor(dt), MaxLatticeSubSteps);
            const int steps = int(5.0f / dt);
            for (int i = 0; i < steps; ++i) l.Step(dt);
            for (const LatticeParticle& p : l.particles) {
                ASSERT_TRUE(Finite(p.position));
                EXPECT_LT(Length(Minus(p.position, V(0, 10, 0))), 10.0f);
            }
            EXPECT_LT(KineticEnergy(l), 1e-3f);
        }
}

TEST(SpringLattice, StiffSpringsTakeShorterSubSteps) {
    const SpringLattice soft = Built({4, 4, 4}, 1.0f, 0.0f), stiff = Built({4, 4, 4}, 5000.0f, 1.0f);
    EXPECT_EQ(soft.SubStepsFor(1.0f / 60.0f), 1);
    EXPECT_GT(stiff.SubStepsFor(1.0f / 60.0f), 1);
    EXPECT_GE(stiff.SubStepsFor(0.1f), stiff.SubStepsFor(1.0f / 60.0f));
}

TEST(SpringLattice, FloorBouncesAFreeParticleWithTheRestitution) {
    SpringLattice l;
    ASSERT_TRUE(l.Build(2, 2, 2, 1, 1, 1, 8.0f, V(0, 5, 0), 0.0f, 0.0f, 0.5f));
    LatticeParticle& p = l.particles[l.Index(0, 0, 0)];
    p.position = V(1, -0.2f, 2);
    p.velocity = V(2, -4, 6);
    l.Step(0.01f);
    // Gravity first, then the floor: y := 0, v.y negated, all of v halved.
    const float vy = -4.0f - 9.8f * 0.01f;
    EXPECT_NEAR(p.position.y, 0.0f, 0.0f);
    EXPECT_TRUE(Near(p.velocity, V(1, -vy * 0.5f, 3), 1e-5f));
    EXPECT_TRUE(Near(V(p.position.x, 0, p.position.z), V(1.02f, 0, 2.06f), 1e-5f));
}

TEST(SpringLattice, AccelerationIsLimitedToTenOverTheStepSquared) {
    // Soft enough for a single step of 0.1, pulled far enough that the
    // spring would give more than 1000.
    SpringLattice l;
    ASSERT_TRUE(l.Build(2, 2, 2, 1, 1, 1, 1.0f, V(0, 100, 0), 1.0f, 0.0f, 0.5f));
    ASSERT_EQ(l.SubStepsFor(0.1f), 1);
    LatticeParticle& p = l.particles[l.Index(1, 0, 1)];
    p.position = V(5000, 100, 0);
    l.Step(0.1f);
    for (const LatticeParticle& q : l.particles) EXPECT_LE(Length(q.velocity) / 0.1f, 1000.0f * 1.0001f);
    EXPECT_NEAR(Length(p.velocity), 100.0f, 0.01f);
}

TEST(SpringLattice, CoincidentParticlesStayFinite) {
    // All spacings 0: every spring has no length and no direction.
    SpringLattice l;
    ASSERT_TRUE(l.Build(3, 3, 3, 0, 0, 0, 1.0f, V(0, 2, 0), 100.0f, 1.0f, 0.5f));
    for (int i = 0; i < 200; ++i) l.Step(1.0f / 60.0f);
    for (const LatticeParticle& p : l.particles) EXPECT_TRUE(Finite(p.position) && Finite(p.velocity));
}

struct BadBuild {
    const char* name;
    uint32_t nx, ny, nz;
    float spacing, mass, stiffness, damping;
};

TEST(SpringLattice, RefusesArgumentsItCannotBuildFrom) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const BadBuild cases[] = {
        {"no particles along x", 0, 2, 2, 1, 1, 1, 1},    {"no particles along y", 2, 0, 2, 1, 1, 1, 1},
        {"no particles along z", 2, 2, 0, 1, 1, 1, 1},    {"too many particles", 100, 100, 100, 1, 1, 1, 1},
        {"counts that overflow", 65536, 65536, 2, 1, 1, 1, 1}, {"no mass", 2, 2, 2, 1, 0, 1, 1},
        {"negative mass", 2, 2, 2, 1, -1, 1, 1},           {"mass not a number", 2, 2, 2, 1, nan, 1, 1},
        {"negative stiffness", 2, 2, 2, 1, 1, -1, 1},      {"negative damping", 2, 2, 2, 1, 1, 1, -1},
        {"spacing not a number", 2, 2, 2, nan, 1, 1, 1},
    };
    for (const BadBuild& c : cases) {
        SCOPED_TRACE(c.name);
        SpringLattice l = Built({2, 2, 2});
        EXPECT_FALSE(l.Build(c.nx, c.ny, c.nz, c.spacing, c.spacing, c.spacing, c.mass, V(0, 0, 0), c.stiffness,
                             c.damping, 0.5f));
        EXPECT_TRUE(l.particles.empty());
        EXPECT_TRUE(l.springs.empty());
        l.Step(0.1f);  // an empty lattice steps safely
    }
}

TEST(SpringLattice, BadStepsDoNothing) {
    const float steps[] = {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
    for (float dt : steps) {
        SpringLattice l = Built({3, 3, 3});
        const std::vector<LatticeParticle> before = l.particles;
        l.Step(dt);
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_TRUE(Near(l.particles[i].position, before[i].position, 0.0f));
            EXPECT_TRUE(Near(l.particles[i].velocity, before[i].velocity, 0.0f));
        }
    }
    // A stall is cut to one second and stays finite.
    SpringLattice l = Built({3, 3, 3}, 500.0f);
    l.Step(std::numeric_limits<float>::infinity());
    for (const LatticeParticle& p : l.particles) EXPECT_TRUE(Finite(p.position));
}

TEST(SpringLattice, TooStiffForTheSubStepLimitFallsBehindInsteadOfApart) {
    // Light particles on very stiff springs: more sub-steps than allowed.
    SpringLattice l = Built({4, 4, 4}, 1.0e6f, 1.0f, V(0, 10, 0), 0.1f);
    ASSERT_EQ(l.SubStepsFor(0.1f), MaxLatticeSubSteps);
    std::vector<Vector3> start;
    for (const LatticeParticle& p : l.particles) start.push_back(p.position);
    for (int i = 0; i < 50; ++i) l.Step(0.1f);
    for (size_t i = 0; i < start.size(); ++i) {
        ASSERT_TRUE(Finite(l.particles[i].position));
        EXPECT_LT(Length(Minus(l.particles[i].position, start[i])), 0.5f);
    }
}

TEST(SpringLattice, ClearFreesEverything) {
    SpringLattice l = Built({3, 3, 3});
    l.Clear();
    EXPECT_TRUE(l.particles.empty());
    EXPECT_TRUE(l.springs.empty());
    EXPECT_EQ(l.particles.capacity(), 0u);
    EXPECT_EQ(l.springs.capacity(), 0u);
    EXPECT_EQ(l.nx * l.ny * l.nz, 0u);
}

}  // namespace
