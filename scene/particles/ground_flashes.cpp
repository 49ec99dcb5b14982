/*
 * Keeps a list of flat light squares that grow fast, fade and drop out, and draws them through the
 * shared quad batches. Growth ends after 8 / 25 = 0.32 seconds, long before the fade begins.
 */
#include <algorithm>

#include "core/math/color.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_manager.h"

namespace {
constexpr float kGrowth = 25.0f;  // half side per second
constexpr float kFullSize = 8.0f;
}  // namespace

void ParticleManager::AddGroundFlash(const Vector3& position) {
    GroundFlash flash;
    flash.position = position;
    flash.size = 0.0f;
    flash.life = kGroundFlashLife;
    groundFlashes.push_back(flash);
}

void ParticleManager::UpdateGroundFlashes(float dt) {
    for (auto it = groundFlashes.begin(); it != groundFlashes.end();) {
        it->size = std::min(it->size + kGrowth * dt, kFullSize);
        // Tested before the life drops, so a flash clamped to 0 stays for one more frame at alpha
        // 0 and goes in the next update.
        if (it->life <= 0.0f) {
            it = groundFlashes.erase(it);
            continue;
        }
        it->life = std::max(it->life - dt, 0.0f);
        ++it;
    }
}

void ParticleManager::RenderGroundFlashes() {
    auto flash = groundFlashes.begin();
    DrawQuadBatches(&lightTexture, [&](const QuadSlot& slot) {
        if (flash == groundFlashes.end()) return false;
        const GroundFlash& f = *flash++;
        // White and opaque for the first second, then through orange to nothing.
        const float a = std::min(f.life, 1.0f);
        // At life 0.5, a is 0.5 and the colour is (1, 0.75, 0.5) at half alpha.
        BuildFlatQuad(slot, f.position, Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f},
                      ColorToPacked(1.0f, 0.5f + 0.5f * a, a, a), f.size);
        return true;
    });
}
