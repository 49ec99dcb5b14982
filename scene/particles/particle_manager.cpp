/*
 * Owns the emitters and simple effects of one world and runs their whole life. Emitters sit by
 * value in one list per kind, while activeEmitters points to them in order of creation and drives
 * updating and drawing across kinds. Update first aims the shared globals at its own world, then
 * ages everything and removes what has ended; Render draws solid models, then additive light, then
 * a darkening pass. The record pool and quad buffers are shared by the managers and last until the
 * final one goes.
 */
#include "scene/particles/particle_manager.h"

#include "core/debug/debug_pane.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model_node.h"
#include "scene/particles/particle_pool.h"
#include "scene/particles/particle_quads.h"
#include "scene/particles/particle_visibility.h"
#include "scene/particles/particle_world.h"
#include "scene/particles/view_basis.h"

ParticleManager* g_ParticleManager = nullptr;

namespace {

// Managers now alive; the one that brings this to 0 destroys the shared pool and buffers.
int g_managerCount = 0;

const char* const kLightTexture = "data\\particles\\light.png";
const char* const kBoltGlowTexture = "data\\particles\\bolt_glow.png";
const char* const kBoltCoreTexture = "data\\particles\\bolt_core.png";
const char* const kCloudTexture = "data\\particles\\cloud.png";

// Kinds the HUD and the ricochet-spark pass draw themselves.
bool DrawnInOwnPass(int kind) { return kind == kEmitterRicochet || kind == kEmitterHudSprite; }

}  // namespace

ParticleManager::ParticleManager() {
    LoadParticleTexture(lightTexture, kLightTexture);
    LoadParticleTexture(boltGlowTexture, kBoltGlowTexture);
    LoadParticleTexture(boltCoreTexture, kBoltCoreTexture);
    LoadParticleTexture(cloudTexture, kCloudTexture);
    CreateParticleBuffers();
    ParticlePool::Create();
    ++g_managerCount;
}

ParticleManager::~ParticleManager() {
    // Emitters must go first, while the pool that holds their records still exists.
    Clear();
    // Another world may live on; it must not reach this one's manager or
    // visibility through the globals.
    if (g_ParticleManager == this) {
        g_ParticleManager = nullptr;
        particleVisibility = nullptr;
    }
    if (--g_managerCount == 0) {
        g_ParticleManager = nullptr;
        particleVisibility = nullptr;
        ParticlePool::Destroy();
        ReleaseParticleBuffers();
    }
}

// The manager is set before Init because an Init may reach the world through it. An emitter whose
// Init fails is taken out again and never enters activeEmitters, so no pointer to it is left
// behind.
template <class Kind>
ParticleEmitter* ParticleManager::StartInList(std::list<Kind>& list, const EmitterParams* params) {
    list.emplace_back();
    Kind& emitter = list.back();
    emitter.manager = this;
    if (!emitter.Init(params)) {
        list.pop_back();
        return nullptr;
    }
    activeEmitters.push_back(&emitter);
    return &emitter;
}

// The manager keeps ownership of the result. The pointer is good until the first Update that finds
// the emitter no longer alive, or until Clear, so a caller must not hold it beyond that.
ParticleEmitter* ParticleManager::CreateEmitter(int kind, const EmitterParams* params) {
    // Init functions such as the flame stream's read params without a test of their own.
    if (!params) return nullptr;
    switch (kind) {
    case kEmitterTrail: return StartInList(trails, params);
    case kEmitterFlameStream: return StartInList(flameStreams, params);
    case kEmitterAttachedFire: return StartInList(attachedFires, params);
    case kEmitterRicochet: return StartInList(ricochets, params);
    case kEmitterHudSprite: return StartInList(hudSprites, params);
    case kEmitterMuzzleFlash: return StartInList(muzzleFlashes, params);
    case kEmitterExplosion: return StartInList(explosions, params);
    case kEmitterBouncingFire: return StartInList(bouncingFires, params);
    default: return nullptr;
    }
}

template <class Kind>
bool ParticleManager::EraseFromList(std::list<Kind>& list, const ParticleEmitter* emitter) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (&*it == emitter) {
            list.erase(it);
            return true;
        }
    return false;
}

// Destroys the emitter but leaves its pointer in activeEmitters. Update and Clear therefore take
// that entry out right afterwards, before anything can follow it.
void ParticleManager::RemoveEmitter(ParticleEmitter* emitter) {
    if (!emitter) return;
    switch (emitter->kind) {
    case kEmitterTrail: EraseFromList(trails, emitter); break;
    case kEmitterFlameStream: EraseFromList(flameStreams, emitter); break;
    case kEmitterAttachedFire: EraseFromList(attachedFires, emitter); break;
    case kEmitterRicochet: EraseFromList(ricochets, emitter); break;
    case kEmitterHudSprite: EraseFromList(hudSprites, emitter); break;
    case kEmitterMuzzleFlash: EraseFromList(muzzleFlashes, emitter); break;
    case kEmitterExplosion: EraseFromList(explosions, emitter); break;
    case kEmitterBouncingFire: EraseFromList(bouncingFires, emitter); break;
    default: break;
    }
}

// Must be called while the nodes still exist, since it climbs their parent pointers. A fire is let
// go when root is its own node or any ancestor: passing an arm also frees a fire on the hand below
// it.
void ParticleManager::LetGoOfNodes(const ModelNode* root) {
    if (!root) return;
    for (AttachedFireEmitter& fire : attachedFires)
        for (const ModelNode* n = fire.node; n; n = n->parent)
            if (n == root) {
                fire.node = nullptr;
                break;
            }
}

void ParticleManager::Clear() {
    while (!activeEmitters.empty()) {
        RemoveEmitter(activeEmitters.front());
        activeEmitters.pop_front();
    }
    modelEffects.clear();
    groundFlashes.clear();
    bolts.clear();
    smokePuffs.clear();
}

void ParticleManager::Update(float dt) {
    // Another world's manager may have updated last, so the globals are set again before anything
    // here uses them.
    g_ParticleManager = this;
    UpdateViewBasis();
    particleVisibility = GetWorldVisibility(world);
    // Counted before anything is removed, so the debug figure includes what ends in this update.
    // Flashes, bolts and puffs are left out.
    const int count = static_cast<int>(modelEffects.size() + activeEmitters.size());
    UpdateModelEffects(dt);
    for (auto it = activeEmitters.begin(); it != activeEmitters.end();) {
        ParticleEmitter* emitter = *it;
        // An emitter that finishes during its own Update stays listed for this frame's drawing and
        // is removed by the next update.
        if (emitter->IsAlive()) {
            emitter->Update(dt);
            ++it;
        } else {
            RemoveEmitter(emitter);
            it = activeEmitters.erase(it);
        }
    }
    UpdateGroundFlashes(dt);
    UpdateLightningBolts(dt);
    UpdateSmokePuffs(dt);
    DebugPane::SetHookInt(count, "particlecount");
}

void ParticleManager::Render() {
    UseCameraFrustumForParticles();
    const bool depthWrite = GfxIsEnabled(kRenderCapDepthWrite);
    RenderModelEffects();
    // From here on light is only added, so the quads need no sorting by distance. The models come
    // before this, with depth writing as the caller left it.
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendOne);
    GfxSetEnabled(kRenderCapDepthWrite, false);
    Matrix4 identity;
    Matrix4Identity(&identity);
    // Quads are built in world coordinates, so a matrix left over from a model would misplace
    // them.
    GfxSetWorldMatrix(&identity);
    for (ParticleEmitter* emitter : activeEmitters)
        if (!DrawnInOwnPass(emitter->kind)) emitter->Render();
    RenderRicochetSparks();
    RenderGroundFlashes();
    RenderLightningBolts();
    RenderSmokePuffs();
    // Multiplies what is on screen by 1 - source: a source of 0.25 leaves three quarters. Coming
    // after the additive passes, it darkens their light too.
    GfxSetBlendFunc(kBlendZero, kBlendInvSrcColour);
    for (ParticleEmitter* emitter : activeEmitters)
        if (!DrawnInOwnPass(emitter->kind)) emitter->RenderSecondPass();
    // Depth writing returns to its saved state, but blending is set to plain alpha whatever it was
    // before.
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GfxSetEnabled(kRenderCapDepthWrite, depthWrite);
}

void ParticleManager::RenderOverlayEmitters() {
    for (ParticleEmitter* emitter : activeEmitters)
        if (emitter->kind == kEmitterHudSprite) emitter->Render();
}

// True puts a first, so sorting runs from far to near. Without a camera no pair is ordered, and
// the stable list sort leaves the sequence alone.
bool CompareByCameraDistance(const Particle& a, const Particle& b) {
    const Camera* camera = GetCurrentCamera();
    if (!camera) return false;
    Vector3 da, db;
    Vector3Subtract(a.position, &da, *camera->GetPosition());
    Vector3Subtract(b.position, &db, *camera->GetPosition());
    const float distanceA = Vector3Length(da), distanceB = Vector3Length(db);
    if (distanceA == 0.0f || distanceB == 0.0f) return false;
    return distanceA > distanceB;
}
