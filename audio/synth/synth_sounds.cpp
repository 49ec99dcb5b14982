/*
 * Turns gameplay events into synthesized sounds. Each play function first checks the distance to
 * the listener, then has a create function draw random parameters and build a generator, and hands
 * that generator to SoundManager::PlaySynth, which takes ownership. The impact sounds also depend
 * on the hit angle, which shifts pitch, loudness and decay.
 */
#include "audio/synth/synth_sounds.h"

#include <atomic>
#include <cmath>

#include "audio/sound_manager.h"
#include "audio/synth/fm_generators.h"
#include "audio/synth/partial_generator.h"
#include "core/debug/debug_pane.h"
#include "core/math/random.h"

namespace {

std::atomic<SynthListenerSource> g_listenerSource{nullptr};

// |normal . direction|: 0 for a grazing hit, 1 for a head-on one.
float HitCosine(const Vector3& normal, const Vector3& direction) {
    // Both vectors must have unit length for the result to stay within 0 to 1, the range the
    // impact formulas are built on.
    return std::fabs(normal.x * direction.x + normal.y * direction.y + normal.z * direction.z);
}

}  // namespace

void SetSynthListenerSource(SynthListenerSource source) { g_listenerSource.store(source); }

bool IsWithinSynthRange(const Vector3& point) {
    // No camera, no listener to measure from: nothing is synthesized.
    const SynthListenerSource source = g_listenerSource.load();
    Vector3 c;
    if (!source || !source(&c)) return false;
    const float dx = point.x - c.x, dy = point.y - c.y, dz = point.z - c.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= kSynthCullDistance;
}

std::unique_ptr<FmToneGenerator> CreateGunshotGenerator(bool lower) {
    const float d = lower ? -90.0f : 0.0f;
    const float fc = 390.0f - 100.0f * RandomUnit() + d;
    const float fm = 190.0f - 80.0f * RandomUnit() + d;
    auto gen = std::make_unique<FmToneGenerator>(fc, fm);
    // Drawn into locals first because C++ leaves the evaluation order of function arguments open;
    // two calls inside one argument list could swap their numbers.
    const float r = RandomUnit();
    const float r2 = RandomUnit();
    // The end value 0 is what lets the voice finish, since FmVoice::IsFinished waits for the
    // amplitude envelope to stand at 0.
    gen->SetAmplitudeEnvelope(1.0f + 0.25f * r, 0.05f, 0.07f, 0.25f + 0.05f * r2, 0.0f);
    gen->SetPitchEnvelope(0.9f, 0.01f, 1.0f, 0.3f, 1.0f);
    const float i0 = 10.0f - 2.0f * RandomUnit();
    gen->SetIndexEnvelope(i0, 0.002f, 5.5f, 0.25f, 1.0f);
    return gen;
}

std::unique_ptr<PartialGenerator> CreateBulletHitGenerator(const Vector3& normal, const Vector3& direction) {
    const float w = HitCosine(normal, direction);
    // A head-on hit (w = 1) gives 0.28 per partial, a grazing one (w = 0) 0.175. The decay rates
    // below fall as w grows, so head-on hits also ring longer.
    const float m = 0.35f * (0.3f * w + 0.5f);
    auto gen = std::make_unique<PartialGenerator>();
    float r = RandomUnit();
    gen->AddPartial(1200.0f + 320.0f * (1.0f - w) + 100.0f * r, 29.0f - 6.0f * w, m);
    r = RandomUnit();
    gen->AddPartial(7000.0f + 500.0f * w + 250.0f * r, 35.0f - 8.0f * w, m);
    r = RandomUnit();
    gen->AddPartial(9000.0f + 270.0f * (1.0f - w) + 500.0f * r, 50.0f - 10.0f * w, m);
    return gen;
}

std::unique_ptr<PartialGenerator> CreateBulletObjectHitGenerator(const Vector3& normal, const Vector3& direction) {
    const float w = HitCosine(normal, direction);
    // A grazing hit raises both partials by 30 Hz and a head-on one by nothing, while the first
    // partial's amplitude goes from 0.475 up to 0.55.
    const float k = 30.0f * (1.0f - w);
    const float o = 1.5f + 0.3f * w;
    auto gen = std::make_unique<PartialGenerator>();
    float r = RandomUnit();
    gen->AddPartial(320.0f + k + 30.0f * r, 22.0f - 6.0f * w, 0.25f * o + 0.1f);
    r = RandomUnit();
    gen->AddPartial(50.0f + k + 5.0f * r, 28.0f - 4.0f * w, 0.17f * o + 0.07f);
    return gen;
}

std::unique_ptr<PartialGenerator> CreateBulletGroundHitGenerator(const Vector3& normal, const Vector3& direction) {
    const float w = HitCosine(normal, direction);
    const float q = 1.3f + 0.3f * w;
    auto gen = std::make_unique<PartialGenerator>();
    float r = RandomUnit();
    // The angle and the random unit share the factor 30: a grazing hit with r = 0.5 gives 250 + 45
    // = 295 Hz, a head-on one 265 Hz.
    gen->AddPartial(250.0f + 30.0f * (1.0f - w + r), 22.0f - 6.0f * w, 0.25f * q + 0.1f);
    r = RandomUnit();
    gen->AddPartial(30.0f + 20.0f * (1.0f - w) + 5.0f * r, 28.0f - 4.0f * w, 0.17f * q + 0.1f);
    return gen;
}

std::unique_ptr<FmExplosionGenerator> CreateExplosionGenerator() {
    return std::make_unique<FmExplosionGenerator>(40.0f, 90.0f, 0.7f);
}

void PlayGunshotSound(const Vector3& position, bool lower) {
    // Checked before the generator is built, so a sound out of range draws no random numbers.
    if (!IsWithinSynthRange(position)) return;
    SoundManager::PlaySynth(CreateGunshotGenerator(lower).release(), position);
}

void PlayBulletHitSound(const Vector3& point, const Vector3& normal, const Vector3& direction) {
    if (!IsWithinSynthRange(point)) return;
    SoundManager::PlaySynth(CreateBulletHitGenerator(normal, direction).release(), point);
}

void PlayBulletObjectHitSound(const Vector3& point, const Vector3& normal, const Vector3& direction) {
    if (!IsWithinSynthRange(point)) return;
    SoundManager::PlaySynth(CreateBulletObjectHitGenerator(normal, direction).release(), point);
}

void PlayBulletGroundHitSound(const Vector3& point, const Vector3& normal, const Vector3& direction) {
    if (!IsWithinSynthRange(point)) return;
    SoundManager::PlaySynth(CreateBulletGroundHitGenerator(normal, direction).release(), point);
}

void PlayExplosionSound(const Vector3& position) {
    if (!IsWithinSynthRange(position)) return;
    SoundManager::PlaySynth(CreateExplosionGenerator().release(), position);
    DebugPane::SetHookVector3(position, "playexplosionpos");
}
