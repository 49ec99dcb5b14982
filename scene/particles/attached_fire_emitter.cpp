/*
 * Keeps a fire burning at a point that rides on a moving model node. AttachToNode stores the point
 * once in the node's own space, and Update turns it back into world space before ageing the flames
 * and adding new ones. Life starts at 1 and is not counted down here, so emission goes on until
 * Expire zeroes it.
 */
#include "core/math/matrix.h"
#include "gfx/models/model_node.h"
#include "scene/particles/emitters.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_visibility.h"

namespace {
const char* const kFlameTexture = "data\\particles\\flame.png";
constexpr int kRing = 80;
constexpr float kFlameLife = 1.5f;
constexpr float kEmitInterval = 0.03f;
}  // namespace

bool AttachedFireEmitter::Init(const EmitterParams* params) {
    ringIndex = 0;
    timer = 0.0f;
    node = nullptr;
    if (!ClaimRing(kRing)) return false;
    LoadParticleTexture(texture, kFlameTexture);
    particleLife = kFlameLife;
    position = params->position;
    life = 1.0f;
    return true;
}

void AttachedFireEmitter::AttachToNode(ModelNode* target, const Vector3& worldPoint) {
    if (target) {
        Matrix4 inverse;
        Matrix4Inverse(&inverse, target->GetWorldMatrix());
        Matrix4TransformPoint(&localOffset, inverse, worldPoint);
    }
    node = target;
}

void AttachedFireEmitter::Expire() {
    life = 0.0f;
    node = nullptr;
}

void AttachedFireEmitter::Release() {
    // Cleared before the early return, so the node is dropped even when no ring is held. Init
    // loads the texture only after claiming the ring, so an empty ring leaves no texture to
    // release.
    node = nullptr;
    if (ring.empty()) return;
    texture.Release();
    ReleaseRing();
}

void AttachedFireEmitter::Update(float dt) {
    if (node) Matrix4TransformPoint(&position, node->GetWorldMatrix(), localOffset);
    AgeFlames(dt, 5.0f, 1.0f, 0.5f, -0.1f, 0.0f);
    timer += dt;
    if (timer > kEmitInterval && life > 0.0f) {
        // Born with 1 s of the 1.5 s fade: two thirds of the way to the birth colour.
        EmitPuff(0.1f, 1.0f);
        timer = 0.0f;
    }
}

void AttachedFireEmitter::Render() {
    if (ParticleCulled(position)) return;
    RenderParticleBatch(this, &texture, Vector4{0.5f, 0.5f, 1.0f, 1.0f}, Vector4{0.2f, 0.5f, 0.75f, 0.0f});
}
