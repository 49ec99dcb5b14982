/*
 * Draws a gun's tracers and the brief flashes at its muzzle. Each shot takes a streak from the
 * base ring and a flash from a second ring with its own index and live list. The streak is handed
 * back to the caller, because Update only counts down its life and does not move it, while the
 * flashes follow the shooter's muzzle as they shrink. The second ring has to be counted in IsAlive
 * and given back in Release separately.
 */
#include <algorithm>

#include "scene/particles/emitters.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_pool.h"
#include "scene/particles/particle_step.h"
#include "scene/particles/particle_visibility.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_world.h"

namespace {
const char* const kStreakTexture = "data\\particles\\mgstreak.png";
const char* const kFlashTexture = "data\\particles\\mgflash.png";
constexpr int kRing = 20;
constexpr float kStreakLife = 1000000.0f;  // until the bullet ends it
// The factor 8 in Update and Render is 1 / 0.125, so all of them must change together.
constexpr float kFlashLife = 0.125f;
}  // namespace

bool MuzzleFlashEmitter::Init(const EmitterParams* params) {
    ringIndex = 0;
    flashIndex = 0;
    if (!ClaimRing(kRing)) return false;
    flashRing.reserve(kRing);
    // This claim can fail after the first has succeeded; Release then gives the streak ring back.
    if (!ParticlePool::Allocate(this, 1, flashRing, kRing)) {
        Release();
        return false;
    }
    shooter = nullptr;
    LoadParticleTexture(streakTexture, kStreakTexture);
    LoadParticleTexture(flashTexture, kFlashTexture);
    particleLife = kStreakLife;
    position = params->position;
    life = 1.0f;
    return true;
}

// Slots are reused in turn, so the returned streak belongs to this shot only until the twentieth
// shot after it, which takes the same record. The flash has size 0 and shows nothing until the
// next Update sizes it.
Particle* MuzzleFlashEmitter::EmitShot(const Vector3& shotVelocity, Soldier* firedBy) {
    Particle* streak = EmitFromRing();
    streak->life = particleLife;
    streak->position = position;
    streak->velocity = shotVelocity;
    shooter = firedBy;
    RotatingParticle* flash = AsRotating(flashRing[static_cast<size_t>(flashIndex)]);
    liveFlashes.push_back(flash);
    flashIndex = (flashIndex + 1) % kRing;
    flash->life = kFlashLife;
    flash->position = position;
    flash->velocity = Vector3{0.0f, 0.0f, 0.0f};
    flash->rotation = 0.0f;
    flash->size = 0.0f;
    flash->fresh = true;
    return streak;
}

// The base test looks only at live, so without this override the manager could remove the emitter
// while a flash is still showing.
bool MuzzleFlashEmitter::IsAlive() const { return life > 0.0f || !live.empty() || !liveFlashes.empty(); }

void MuzzleFlashEmitter::Release() {
    if (!ring.empty()) {
        streakTexture.Release();
        ReleaseRing();
    }
    if (!flashRing.empty()) {
        flashTexture.Release();
        ParticlePool::Release(this, 1);
        flashRing.clear();
        liveFlashes.clear();
    }
}

void MuzzleFlashEmitter::Update(float dt) {
    Vector3 muzzle;
    // When no muzzle point is found the last position stays. Only the latest shooter is kept, so
    // older flashes jump to that muzzle too.
    if (manager && GetShooterMuzzlePoint(manager->world, shooter, &muzzle)) position = muzzle;
    for (size_t i = 0; i < live.size();) {
        Particle* streak = live[i];
        streak->life -= dt;
        if (streak->life <= 0.0f) {
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < liveFlashes.size();) {
        RotatingParticle* flash = AsRotating(liveFlashes[i]);
        if (flash->life == 0.0f) {
            liveFlashes.erase(liveFlashes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        flash->rotation = 0.01f * RandomSigned();
        // Set before the life drops: 8 * 0.125 = 1 at firing, and 0.5 with half the life left.
        flash->size = 8.0f * flash->life;
        flash->position = position;
        // A flash keeps its life through the update of the frame it was fired in.
        if (flash->fresh) flash->fresh = false;
        else flash->life = std::max(flash->life - dt, 0.0f);
        ++i;
    }
}

void MuzzleFlashEmitter::Render() {
    RenderStreakBatch(this, &streakTexture, Vector4{1.0f, 1.0f, 0.5f, 1.0f});
    GfxUnbindShaderProgram();
    const Vector4 birth{0.75f, 0.75f, 0.0f, 1.0f};
    const Vector4 death{1.0f, 0.75f, 0.75f, 0.75f};
    size_t next = 0;
    // These quads count on culling still being off from the streak pass.
    DrawQuadBatches(&flashTexture, [&](const QuadSlot& slot) {
        while (next < liveFlashes.size()) {
            const RotatingParticle* flash = AsRotating(liveFlashes[next++]);
            if (ParticleCulled(flash->position)) continue;
            BuildParticleQuad(slot, flash->position, birth, death, 8.0f * flash->life, flash->size, flash->rotation);
            return true;
        }
        return false;
    });
}
