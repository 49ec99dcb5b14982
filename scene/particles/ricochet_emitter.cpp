/*
 * Throws a small burst of sparks off a struck surface. Init claims the records and launches all
 * the sparks at once, and Update moves them under gravity without drag and drops the spent ones
 * from live. A dropped record stays claimed by the emitter until Release gives the ring back.
 */
#include "core/math/vector.h"
#include "scene/particles/emitters.h"
#include "scene/particles/particle_quads.h"
#include "scene/particles/particle_step.h"

namespace {
constexpr int kSparks = 5;
constexpr float kSparkSpeed = 6.0f;
}  // namespace

bool RicochetEmitter::Init(const EmitterParams* params) {
    if (!ClaimRing(kSparks)) return false;
    particleLife = 1.0f;
    life = 0.0f;
    position = params->position;
    const Vector3& v = params->velocity;
    const Vector3& n = params->normal;
    // The incoming direction mirrored off the surface, so the sparks fly
    // away from it.
    const float twiceDot = 2.0f * Vector3Dot(n, v);
    // Needs a unit normal: v = (1,0,-1) on n = (0,0,1) gives a dot of -1 and r = (1,0,1).
    const Vector3 r{v.x - twiceDot * n.x, v.y - twiceDot * n.y, v.z - twiceDot * n.z};
    for (Particle* spark : ring) {
        spark->life = 1.0f;
        spark->position = params->position;
        const float qx = RandomSigned();
        const float qy = RandomSigned();
        const float qz = RandomSigned();
        // The mirrored direction weighs 0.3 to 0.9, while the scatter and the normal each weigh
        // -0.1 to 0.5. r keeps the length of v, so a longer v scatters less.
        const float s1 = 0.3f * RandomSigned() + 0.6f;
        const float s2 = 0.3f * RandomSigned() + 0.2f;
        const float s3 = 0.3f * RandomSigned() + 0.2f;
        const Vector3 d{r.x * s1 + qx * s2 + n.x * s3, r.y * s1 + qy * s2 + n.y * s3, r.z * s1 + qz * s2 + n.z * s3};
        const Vector3 unit = SafeNormalised(d);
        spark->velocity = Vector3{unit.x * kSparkSpeed, unit.y * kSparkSpeed, unit.z * kSparkSpeed};
        live.push_back(spark);
    }
    return true;
}

void RicochetEmitter::Release() { ReleaseRing(); }

void RicochetEmitter::Update(float dt) {
    for (size_t i = 0; i < live.size();) {
        Particle* p = live[i];
        ParticleStep(dt, p->position, p->velocity, 1.0f, 0.0f);
        p->life -= dt;
        if (p->life < 0.0f) {
            // The next spark slides into slot i, so i must not advance.
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}
