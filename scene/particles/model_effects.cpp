/*
 * Places explosion models in the world and draws them from far to near until their life ends. Each
 * effect loads its own model when added; the update sorts the list before dropping finished
 * entries, and the draw follows that order.
 */
#include "gfx/models/model_node.h"
#include "scene/particles/particle_manager.h"

namespace {
const char* const kExplosionModel = "data\\particles\\explosion.mbm";
}

void ParticleManager::AddModelEffect(const Vector3& position) {
    // Built in place, so the model is loaded straight into the list's own entry and need not be
    // copied or moved in.
    modelEffects.emplace_back();
    ModelEffect& effect = modelEffects.back();
    effect.life = kModelEffectLife;
    effect.position = position;
    // A model that does not load leaves the effect empty; it is not drawn.
    effect.model.Load(kExplosionModel, false, false, true);
}

void ParticleManager::UpdateModelEffects(float dt) {
    modelEffects.sort([](const ModelEffect& a, const ModelEffect& b) { return CompareByCameraDistance(a, b); });
    for (auto it = modelEffects.begin(); it != modelEffects.end();) {
        it->life -= dt;
        if (it->life <= 0.0f) it = modelEffects.erase(it);
        else ++it;
    }
}

void ParticleManager::RenderModelEffects() {
    for (ModelEffect& effect : modelEffects) {
        ModelNode* root = effect.model.GetRootNode();
        if (!root) continue;
        root->SetPosition(effect.position, false);
        GfxUploadMatrixUniforms();
        effect.model.Draw(false);
    }
}
