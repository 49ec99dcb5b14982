#pragma once
// Every particle effect of one world: emitters of eight kinds, lightning
// bolts, smoke puffs, ground flashes and model effects. The world holds it
// by value, updates it once a frame and clears it with the level; the world
// renderer draws it last in its scene pass, the HUD draws its screen-space
// sprites. All managers share the two particle pools and the quad buffers,
// made by the first and freed by the last. Main thread only.
#include <list>

#include "core/math/primitives.h"
#include "platform/renderer.h"
#include "scene/particles/emitters.h"
#include "scene/particles/explosion_emitter.h"
#include "scene/particles/particle_effects.h"

class ModelNode;
class SceneWorld;

class ParticleManager {
public:
    ParticleManager();
    ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    void Update(float dt);
    // The 3D pass, inside the scene pass (render and lighting locks held).
    void Render();
    // The HUD sprites (kind 4), in screen space.
    void RenderOverlayEmitters();
    // Null when the kind is outside 0..7 or its Init fails (pools full).
    // The pointer stays valid until the first Update that finds the emitter
    // no longer alive.
    ParticleEmitter* CreateEmitter(int kind, const EmitterParams* params);
    // Destroys the emitter in its kind's list; the active list is the
    // caller's to fix.
    void RemoveEmitter(ParticleEmitter* emitter);
    void Clear();
    // Emitters that follow root or a node below it stay where they are
    // from now on: the tree is about to be freed.
    void LetGoOfNodes(const ModelNode* root);

    void AddLightningBolts(const OrientedBox& box, int count, const Vector3& colour, float strength, float size);
    void AddSmokePuff(const Vector3& position, const Vector3& velocity, const Vector3& colour, float size);
    void AddGroundFlash(const Vector3& position);
    void AddModelEffect(const Vector3& position);
    void UpdateGroundFlashes(float dt);
    void UpdateLightningBolts(float dt);
    void UpdateSmokePuffs(float dt);
    void RenderGroundFlashes();
    void RenderLightningBolts();
    void RenderSmokePuffs();
    void RenderRicochetSparks();

    SceneWorld* world = nullptr;  // set by the world right after construction
    std::list<ModelEffect> modelEffects;
    std::list<GroundFlash> groundFlashes;
    std::list<LightningBolt> bolts;
    std::list<SmokePuff> smokePuffs;
    std::list<RicochetEmitter> ricochets;
    std::list<TrailEmitter> trails;
    std::list<AttachedFireEmitter> attachedFires;
    std::list<FlameStreamEmitter> flameStreams;
    std::list<HudSpriteEmitter> hudSprites;
    std::list<MuzzleFlashEmitter> muzzleFlashes;
    std::list<ExplosionEmitter> explosions;
    std::list<BouncingFireEmitter> bouncingFires;
    std::list<ParticleEmitter*> activeEmitters;  // every live emitter in creation order
    Texture lightTexture;
    Texture boltGlowTexture;
    Texture boltCoreTexture;
    Texture cloudTexture;

private:
    template <class Kind>
    ParticleEmitter* StartInList(std::list<Kind>& list, const EmitterParams* params);
    template <class Kind>
    static bool EraseFromList(std::list<Kind>& list, const ParticleEmitter* emitter);
    void UpdateModelEffects(float dt);
    void RenderModelEffects();
};

// The manager whose Update ran last; null when there is none.
extern ParticleManager* g_ParticleManager;

// Farther from the current camera first; false without a camera or when
// either distance is exactly 0.
bool CompareByCameraDistance(const Particle& a, const Particle& b);
