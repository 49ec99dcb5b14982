/*
 * Runs a blast as up to three groups of particles, filled and moved according to the variant. Init
 * claims the rings first and then fills the live groups with pointers into them; Update ages the
 * groups, drops dead records and moves the rest, and the render passes draw what is left. The ball
 * ring plays a different part in each variant: late smoke, small flying points or debris. Leaving
 * a live group does not give a record back, since the rings are held until Release.
 */
#include "scene/particles/explosion_emitter.h"

#include <algorithm>
#include <cmath>

#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "scene/particles/emitters.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_pool.h"
#include "scene/particles/particle_step.h"
#include "scene/particles/particle_visibility.h"
#include "scene/particles/view_basis.h"

namespace {

const char* const kCoreTexture = "data\\particles\\core.png";
const char* const kBallTexture = "data\\particles\\ball2.png";
const char* const kSparkTexture = "data\\particles\\spark4.png";
const char* const kBladeTexture = "data\\particles\\blade.png";
const char* const kCircleTexture = "data\\particles\\circle.png";

constexpr int kSparks = 40;
constexpr int kCores = 20;
constexpr int kBalls = 20;
constexpr int kImpactBalls = 40;
constexpr int kBlades = 15;
constexpr int kDebris = 10;
constexpr int kBurningBalls = 5;
constexpr float kNeverFades = 1000000.0f;

Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 operator*(const Vector3& a, float k) { return Vector3{a.x * k, a.y * k, a.z * k}; }

// Records lose dt of life and leave at 0 or below; each survivor then gets
// `apply`.
template <class Apply>
void AgeGroup(std::vector<Particle*>& group, float dt, Apply apply) {
    // Erasing shifts the next record into slot i, so i advances only past survivors. The group
    // keeps its order, and `apply` sees the life already reduced, which the size curves depend on.
    for (size_t i = 0; i < group.size();) {
        Particle* p = group[i];
        p->life -= dt;
        if (p->life <= 0.0f) {
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        apply(p);
        ++i;
    }
}

// A group as quads, one or two per record: quad(record, slot, which) writes
// quad number `which` (0 or 1) of the record.
template <class Quad>
void DrawGroup(const std::vector<Particle*>& group, Texture* texture, bool culled, int quadsPerRecord, Quad quad) {
    // These two counters live outside the callback, so they carry over from one slot to the next
    // and a record's second quad follows its first even if a batch ends between them. With two
    // quads per record and the middle one of three records culled, the slots receive A0, A1, C0,
    // C1, and the next call returns false to end the drawing.
    size_t next = 0;
    int which = 0;
    DrawQuadBatches(texture, [&](const QuadSlot& slot) {
        while (next < group.size()) {
            const Particle* p = group[next];
            // Tested only before a record's first quad: a record that has started is finished, so
            // `which` is back at 0 whenever `next` moves on.
            if (which == 0 && culled && ParticleCulled(p->position)) {
                ++next;
                continue;
            }
            quad(p, slot, which);
            if (++which == quadsPerRecord) {
                which = 0;
                ++next;
            }
            return true;
        }
        return false;
    });
}

// Full until the last second, then falling with life. An impact core born with 3 s stays at 1 for
// 2 s and passes 0.5 when half a second remains.
float FadeOf(const Particle* p) { return std::min(p->life, 1.0f); }

}  // namespace

// The value steps up at 2.5 instead of rising smoothly: life 3 gives 0.2, life 2.6 gives 0.04, and
// life 2.5 gives 1. From 2 downwards it is continuous, with life 1 giving 0.5.
float ExplosionCoreCurve(float l) {
    if (l > 2.5f) return (l - 2.5f) * 0.4f;
    if (l > 2.0f) return 1.0f;
    return 0.5f * l;
}

float ExplosionSmokeCurve(float l) {
    if (l > 3.5f) return 1.0f - (l - 3.5f) * 2.0f / 3.0f;
    if (l > 2.5f) return 1.0f;
    return 0.4f * l;
}

// Release returns only the particle records, so the textures are given up here.
ExplosionEmitter::~ExplosionEmitter() {
    Release();
    coreTexture.Release();
    ballTexture.Release();
    sparkTexture.Release();
    glowTexture.Release();
}

// The emitter's own life is not enough. Smoke in variant 0 appears about 1 s in and lasts 5 s,
// some 3 s beyond the emitter's 3 s, and its records must stay claimed until then.
bool ExplosionEmitter::IsAlive() const {
    return life > 0.0f || !live.empty() || !coreLive.empty() || !ballLive.empty();
}

bool ExplosionEmitter::Init(const EmitterParams* params) {
    variant = params->variant;
    sparkRing.reserve(kSparks);
    // Group 0 supplies the plain records. Groups that spin or change size come from group 1, whose
    // records are the ones passed to AsRotating.
    if (!ParticlePool::Allocate(this, 0, sparkRing, kSparks)) return false;
    const int balls = variant >= 2 ? kImpactBalls : kBalls;
    coreRing.reserve(kCores);
    ballRing.reserve(static_cast<size_t>(balls));
    // The core ring is claimed before the ball ring, and Release relies on that order when it
    // tests the core ring alone. Textures are loaded only after every claim has succeeded, so a
    // failure here has just the rings to undo.
    if (!ParticlePool::Allocate(this, 1, coreRing, kCores) || !ParticlePool::Allocate(this, 1, ballRing, balls)) {
        Release();
        return false;
    }
    LoadParticleTexture(coreTexture, kCoreTexture);
    if (variant == 0) LoadParticleTexture(sparkTexture, kSparkTexture);
    if (variant == 1) {
        LoadParticleTexture(ballTexture, kBallTexture);
        LoadParticleTexture(sparkTexture, kBladeTexture);
        LoadParticleTexture(glowTexture, kCircleTexture);
    }
    particleLife = kNeverFades;
    position = params->position;
    life = variant == 1 ? 1.0f : 3.0f;
    if (variant == 0) InitFiery();
    else if (variant == 1) InitEnergy();
    else InitImpact(params);
    return true;
}

void ExplosionEmitter::InitFiery() {
    // The view axes are copied at the moment of the blast. Sparks get no forward speed, so the
    // burst spreads across the screen as seen then, and later camera movement does not redirect
    // it.
    const Vector3 f = g_ViewForward, s = g_ViewSide, u = g_ViewUp;
    for (Particle* spark : sparkRing) {
        spark->position = position + f * RandomSigned();
        // Each draw gets its own statement because C++ does not fix the order in which the
        // operands of + are evaluated. Folding them into the expression could swap the random
        // numbers between axes.
        const float up = RandomSigned();
        const float side = RandomSigned();
        spark->velocity = (u * up + s * side) * 32.0f;
        spark->life = 1.0f;
        live.push_back(spark);
    }
    for (Particle* record : coreRing) {
        RotatingParticle* core = AsRotating(record);
        const float up = RandomSigned();
        const float side = RandomSigned();
        const float forward = RandomSigned();
        const Vector3 d = u * up + s * side + f * forward;
        core->position = position + d * 3.0f;
        core->velocity = d;
        // The staggered start spreads the cores along ExplosionCoreCurve. A draw of 0.4 gives life
        // 2.6, which is faint at first and flares 0.1 s later; a draw of 0.6 gives 2.4, which is
        // already at full strength.
        core->life = 3.0f - RandomUnit();
        core->rotation = kTwoPi * RandomSigned();
        coreLive.push_back(core);
    }
}

void ExplosionEmitter::InitEnergy() {
    const Vector3 f = g_ViewForward, s = g_ViewSide, u = g_ViewUp;
    for (int k = 0; k < kBlades; ++k) {
        Particle* blade = sparkRing[static_cast<size_t>(k)];
        blade->position = position + f * RandomSigned();
        Matrix3 turn;
        // Fifteen blades stand 360 / 15 = 24 degrees apart around the view direction, starting
        // from view up, so blade 5 is turned by 120 degrees.
        Matrix3FromAxisAngle(&turn, f, kTwoPi * static_cast<float>(k) / static_cast<float>(kBlades));
        Vector3 direction;
        Matrix3TransformVector(&direction, turn, u);
        direction = direction * RandomUnit();
        // Blades are never stepped in UpdateGroups and Render normalises this vector, so only its
        // direction shows; the random length and the factor 16 do not affect the picture.
        blade->velocity = direction * 16.0f;
        blade->life = 1.0f;
        live.push_back(blade);
    }
    for (Particle* record : coreRing) {
        RotatingParticle* core = AsRotating(record);
        const float up = RandomSigned();
        const float side = RandomSigned();
        const float forward = RandomSigned();
        const float lift = RandomUnit();
        const Vector3 d = u * up + s * side + f * forward + u * lift;
        core->position = position + d;
        core->velocity = d + u * (15.0f * RandomUnit());
        core->life = 3.0f - RandomUnit();
        core->rotation = kTwoPi * RandomSigned();
        coreLive.push_back(core);
    }
    for (Particle* ball : ballRing) {
        ball->position = position + f * RandomSigned();
        const float up = RandomSigned();
        const float side = RandomSigned();
        ball->velocity = (u * up + s * side) * 32.0f;
        ball->life = 1.0f;
        ballLive.push_back(ball);
    }
}

void ExplosionEmitter::InitImpact(const EmitterParams* params) {
    const Vector3 n = params->normal;
    // Perpendicular to both the view and the normal, so it lies in the surface. Its length shrinks
    // towards 0 as the two line up, which is what the test below catches.
    Vector3 a = Cross(g_ViewForward, n);
    // Seen straight along the normal the view gives no direction in the
    // surface: take one from the world axes instead.
    if (Vector3Dot(a, a) < 1e-10f) a = Cross(std::fabs(n.x) < 0.9f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f}, n);
    // The second surface axis, at right angles to the first. With a unit normal both have the same
    // length, so the sine and cosine mix below traces a circle rather than an ellipse.
    const Vector3 b = Cross(a, n);
    for (int k = 0; k < kCores; ++k) {
        RotatingParticle* core = AsRotating(coreRing[static_cast<size_t>(k)]);
        const float theta = kTwoPi * static_cast<float>(k) / 19.0f;
        const Vector3 direction = SafeNormalised(a * -std::sin(theta) + b * std::cos(theta));
        // Lifted half a unit off the surface, while the velocity has no part along the normal: the
        // cores start as a ring spreading over it.
        core->position = position + n * 0.5f;
        core->velocity = direction * 6.0f;
        core->life = 3.0f;
        core->rotation = kTwoPi * RandomSigned();
        core->size = 0.0f;
        coreLive.push_back(core);
    }
    for (int k = 0; k < kDebris; ++k) {
        RotatingParticle* debris = AsRotating(ballRing[static_cast<size_t>(k)]);
        const float qx = RandomSigned();
        const float qy = RandomSigned();
        const float qz = RandomSigned();
        debris->position = position;
        // Averaging the random vector with the normal leans the debris away from the surface. For
        // a normal of (0, 0, 1), a draw of (1, 0, -1) gives (0.5, 0, 0), which skims along it, and
        // a draw of zero goes straight out.
        const Vector3 d = SafeNormalised(Vector3{qx, qy, qz} * 0.5f + n * 0.5f);
        debris->velocity = d * (2.5f - 2.0f * RandomUnit());
        debris->life = 4.0f;
        debris->rotation = RandomSigned();
        debris->size = RandomUnit() + 0.1f;
        ballLive.push_back(debris);
    }
    for (int k = 0; k < kBurningBalls; ++k) {
        const float qx = RandomSigned();
        const float qy = RandomSigned();
        const float qz = RandomSigned();
        EmitterParams ball;
        ball.position = params->position;
        // A direction of length 1 here: the ball's Init multiplies it by its launch speed of 10.
        ball.velocity = SafeNormalised(Vector3{qx, qy, qz} * 0.5f + n * 0.5f);
        // A ball that finds no room is left out; the explosion still goes.
        if (manager) manager->CreateEmitter(kEmitterBouncingFire, &ball);
    }
}

void ExplosionEmitter::Release() {
    if (!sparkRing.empty()) {
        ParticlePool::Release(this, 0);
        sparkRing.clear();
    }
    // One call returns both the core and the ball records, as they were claimed from the same
    // group. Emptying the rings makes a second Release, such as the destructor's, skip the pool.
    if (!coreRing.empty()) {
        ParticlePool::Release(this, 1);
        coreRing.clear();
        ballRing.clear();
    }
    // These point into the rings just given back, so they must be emptied with them.
    live.clear();
    coreLive.clear();
    ballLive.clear();
}

void ExplosionEmitter::Update(float dt) {
    if (life > 0.0f) life = std::max(life - dt, 0.0f);
    UpdateGroups(dt);
    // Life starts at 3, so 2.0 is reached after 1 s. Smoke lives for 5 s, longer than this 1.5 s
    // window, so a filled ballLive blocks a second batch. Coming after UpdateGroups, new smoke is
    // not aged in the update that creates it.
    if (variant == 0 && life > 0.5f && life <= 2.0f && ballLive.empty()) SpawnSmoke();
}

void ExplosionEmitter::UpdateGroups(float dt) {
    if (variant == 0) {
        AgeGroup(live, dt, [dt](Particle* p) { ParticleStep(dt, p->position, p->velocity, 1.5f, 1.0f); });
        AgeGroup(coreLive, dt, [dt](Particle* p) {
            RotatingParticle* core = AsRotating(p);
            ParticleStep(dt, core->position, core->velocity, -0.1f, 1.0f);
            Spin(core, 0.1f, dt);
            // For these cores size carries the fade, not the width: Render halves it to get the
            // curve's value back and draws them at a fixed size.
            core->size = 2.0f * ExplosionCoreCurve(core->life);
        });
        AgeGroup(ballLive, dt, [dt](Particle* p) {
            RotatingParticle* smoke = AsRotating(p);
            ParticleStep(dt, smoke->position, smoke->velocity, -0.1f, 1.0f);
            Spin(smoke, 0.5f, dt);
            smoke->size = 2.0f * ExplosionSmokeCurve(smoke->life);
        });
    } else if (variant == 1) {
        // Blades stay where they were born and only age; their growth comes from the emitter's
        // life in Render.
        AgeGroup(live, dt, [](Particle*) {});
        AgeGroup(coreLive, dt, [dt](Particle* p) {
            RotatingParticle* core = AsRotating(p);
            ParticleStep(dt, core->position, core->velocity, 0.0f, 2.0f);
            Spin(core, 2.0f, dt);
            core->size = 2.0f * ExplosionCoreCurve(core->life);
        });
        AgeGroup(ballLive, dt, [dt](Particle* p) { ParticleStep(dt, p->position, p->velocity, 1.5f, 1.0f); });
    } else {
        AgeGroup(live, dt, [dt](Particle* p) { ParticleStep(dt, p->position, p->velocity, 1.5f, 1.0f); });
        AgeGroup(coreLive, dt, [dt](Particle* p) {
            RotatingParticle* ring = AsRotating(p);
            // Read once before both steps, so they share the speed the core had when the update
            // began. At launch this is 3 * 6 = 18, and it falls as the core slows.
            const float k = 3.0f * Vector3Length(ring->velocity);
            ParticleStep(dt, ring->position, ring->velocity, -0.02f, k);
            ParticleStep(dt, ring->position, ring->velocity, -0.02f, k);
            Spin(ring, 4.0f, dt);
            ring->size += 0.4f * dt;
        });
        AgeGroup(ballLive, dt, [dt](Particle* p) {
            RotatingParticle* debris = AsRotating(p);
            ParticleStep(dt, debris->position, debris->velocity, -0.03f, 1.0f);
            Spin(debris, 0.5f, dt);
            // Growth slows as life runs down. Over the full 4 s it adds about 4 * 4 / 2 / 6 = 1.33
            // to the starting size.
            debris->size += dt * debris->life / 6.0f;
        });
    }
}

// Once, a second after the blast: a smoke ball rises from every live core.
void ExplosionEmitter::SpawnSmoke() {
    const Vector3 f = g_ViewForward, s = g_ViewSide, u = g_ViewUp;
    // Smoke i takes its place and speed from core i, so cores that have already died leave no
    // smoke, and the second limit keeps the index inside the ball ring.
    for (size_t i = 0; i < coreLive.size() && i < ballRing.size(); ++i) {
        RotatingParticle* smoke = AsRotating(ballRing[i]);
        const Particle* core = coreLive[i];
        smoke->position = core->position + u * RandomUnit() + f;
        const float lift = RandomUnit();
        const float drift = RandomSigned();
        smoke->velocity = core->velocity + u * lift + s * drift;
        smoke->life = 5.0f;
        smoke->rotation = RandomSigned();
        // Matches the smoke curve at life 5, so the ball is invisible if drawn before its first
        // ageing.
        smoke->size = 0.0f;
        ballLive.push_back(smoke);
    }
}

void ExplosionEmitter::Render() {
    GfxUnbindShaderProgram();
    GfxSetCullMode(kCullNone);
    if (variant == 1) {
        // The shock circle grows to full size in the first 0.1 s and fades
        // with the emitter's life.
        const float g1 = life > 0.9f ? 1.0f - (life - 0.9f) * 10.0f : 1.0f;
        // Lets the callback fill a single slot and then report the end, since the circle belongs
        // to the emitter and has no record of its own.
        bool drawn = false;
        DrawQuadBatches(&glowTexture, [&](const QuadSlot& slot) {
            if (drawn) return false;
            BuildParticleQuad(slot, position, Vector4{0.0f, 0.0f, 1.0f, 0.85f}, Vector4{0.0f, 0.0f, 1.0f, 0.0f},
                              std::min(life, 1.0f), 5.0f * g1, 0.0f);
            drawn = true;
            return true;
        });
        DrawGroup(coreLive, &coreTexture, false, 1, [](const Particle* p, const QuadSlot& slot, int) {
            // Size drives both fade and width in this variant: at the curve's peak it is 2, giving
            // a fade of 1 and a width argument of 1.4.
            const float size = p->GetSize();
            BuildParticleQuad(slot, p->position, Vector4{0.7f, 0.75f, 0.95f, 1.0f}, Vector4{0.0f, 0.0f, 1.0f, 0.0f},
                              size / 2.0f, 0.7f * size, p->GetRotation());
        });
        // Blades grow to full size over the first 0.2 s; the inner blade
        // follows the record's size (1 for these records).
        const float g = life > 0.8f ? 1.0f - (life - 0.8f) * 5.0f : 1.0f;
        // Each blade is a blue quad with a paler, smaller one over it, both three times as long as
        // wide. Their alpha follows the blade's life, while g follows the emitter's.
        DrawGroup(live, &sparkTexture, true, 2, [g](const Particle* p, const QuadSlot& slot, int which) {
            const Vector3 d = SafeNormalised(p->velocity);
            const float a = FadeOf(p);
            const float s = p->GetSize();
            if (which == 0) BuildDirectedQuad(slot, p->position, d, Vector4{0.0f, 0.2f, 1.0f, a}, 1.82f * g, 5.46f * g);
            else BuildDirectedQuad(slot, p->position, d, Vector4{0.8f, 0.8f, 1.0f, a}, 1.61f * g * s, 4.83f * g * s);
        });
        DrawGroup(ballLive, &ballTexture, true, 2, [](const Particle* p, const QuadSlot& slot, int which) {
            const Vector3 d = SafeNormalised(p->velocity);
            const float a = FadeOf(p);
            if (which == 0) BuildDirectedQuad(slot, p->position, d, Vector4{0.0f, 0.3f, 1.0f, a}, 0.25f, 0.25f);
            else BuildDirectedQuad(slot, p->position, d, Vector4{0.0f, 0.0f, 1.0f, a}, 0.1f, 0.1f);
        });
        return;
    }
    // Variants 0 and 2 draw their sparks alike (variant 2 has none).
    DrawGroup(live, &sparkTexture, true, 2, [](const Particle* p, const QuadSlot& slot, int which) {
        const Vector3 d = SafeNormalised(p->velocity);
        const float a = FadeOf(p);
        if (which == 0) BuildDirectedQuad(slot, p->position, d, Vector4{1.0f, 0.0f, 0.0f, a}, 0.125f, 0.875f);
        else BuildDirectedQuad(slot, p->position, d, Vector4{1.0f, 1.0f, 0.0f, a}, 0.1f, 0.7f);
    });
    if (variant == 0) {
        // Half the size is the fade between the two colours, so a core at life 1 has size 1 and
        // sits midway. The smoke in ballLive is left for RenderSecondPass.
        DrawGroup(coreLive, &coreTexture, false, 1, [](const Particle* p, const QuadSlot& slot, int) {
            BuildParticleQuad(slot, p->position, Vector4{0.95f, 0.95f, 0.35f, 1.0f}, Vector4{1.0f, 0.0f, 0.0f, 0.0f},
                              p->GetSize() / 2.0f, 2.0f, p->GetRotation());
        });
        return;
    }
    // Here size really is the width, growing by 0.4 per second, and the fade comes from life
    // instead.
    DrawGroup(coreLive, &coreTexture, false, 1, [](const Particle* p, const QuadSlot& slot, int) {
        BuildParticleQuad(slot, p->position, Vector4{1.0f, 0.2f, 0.2f, 1.0f}, Vector4{1.0f, 0.2f, 0.2f, 0.2f}, FadeOf(p),
                          p->GetSize(), p->GetRotation());
    });
    DrawGroup(ballLive, &coreTexture, false, 1, [](const Particle* p, const QuadSlot& slot, int) {
        BuildParticleQuad(slot, p->position, Vector4{1.0f, 0.2f, 0.1f, 1.0f}, Vector4{0.75f, 0.75f, 0.75f, 0.75f},
                          FadeOf(p), p->GetSize(), p->GetRotation());
    });
}

// Variant 0's smoke darkens what lies behind it (the manager has set the
// darkening blend).
void ExplosionEmitter::RenderSecondPass() {
    if (variant != 0) return;
    GfxUnbindShaderProgram();
    GfxSetCullMode(kCullNone);
    // As with the fiery cores, half the size is the fade, so smoke thickens and thins along its
    // curve while its width stays at 2.
    DrawGroup(ballLive, &coreTexture, false, 1, [](const Particle* p, const QuadSlot& slot, int) {
        BuildParticleQuad(slot, p->position, Vector4{0.2f, 0.2f, 0.2f, 1.0f}, Vector4{0.0f, 0.0f, 0.0f, 0.0f},
                          p->GetSize() / 2.0f, 2.0f, p->GetRotation());
    });
}
