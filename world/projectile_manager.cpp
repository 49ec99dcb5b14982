/*
 * Flies projectiles from the shot to their removal. Spawn fills one in from its type's row,
 * reports the dangerous types as threats and starts the effects. Update then steps each one; a
 * blast, a flame's end or too great a distance only clears the alive flag, and the next Update
 * retires and erases the entry. Two side lists keep one flame stream and one muzzle flash emitter
 * per shooter, shared by his shots. They hold bare soldier pointers, so ForgetOwner must run
 * before a soldier goes away.
 */
#include "world/projectile_manager.h"

#include <cmath>

#include "core/debug/debug_pane.h"
#include "core/helpers/orientation.h"
#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "gfx/models/model_node.h"
#include "scene/lighting_manager.h"
#include "scene/particles/emitters.h"
#include "scene/particles/particle_manager.h"
#include "scene/visibility_updater.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

constexpr float kTumbleTurnsPerSecond = 2.0f;
constexpr float kBlastLightTime = 1.5f;
const Vector3 kGrenadeBlastLight{5.0f, 4.0f, 1.0f};
const Vector3 kShellBlastLight{1.0f, 2.0f, 5.0f};
constexpr int kFieryBlast = 0;
constexpr int kEnergyBlast = 1;

// Rockets, shells and hand grenades are what bots run from.
bool IsThreatType(int type) {
    return type == kProjectileRocket || type == kProjectileShell || type == kProjectileHandGrenade;
}

float FuseOf(int type) {
    if (type >= kProjectileHandGrenade) {
        // Row 0 gives the fuse for all thrown grenades, whatever their type. Without that row the
        // fuse is 0 and the grenade goes off in its first step after impact.
        const GrenadeType* row = GrenadeTypeTable::Get(0);
        return row ? row->fuseTime : 0.0f;
    }
    if (type == kProjectileShell) return kShellFuse;
    if (type == kProjectileFlame) return kFlameLife;
    return 0.0f;
}

ParticleManager* ParticlesOf(World* world) { return world ? world->GetParticleManager() : nullptr; }

}  // namespace

ProjectileManager::~ProjectileManager() {
    // The world clears it first; a manager of its own (tests) lets go of
    // its effects here.
    Clear();
}

void ProjectileManager::SetWorld(World* owner) {
    world = owner;
    worldEvents = CreateWorldProjectileEvents(owner);
    // This also drops a replacement set earlier, so SetEvents has to be called after SetWorld.
    events = worldEvents.get();
}

void ProjectileManager::SetEvents(ProjectileEvents* replacement) {
    // Null goes back to the world's own events. A replacement is not owned here and must stay
    // alive while it is set.
    events = replacement ? replacement : worldEvents.get();
}

// Returns null for a type without a row and for a flame that only feeds the stream. A Projectile
// can be neither copied nor moved, so the returned address holds until Update or Clear removes the
// entry.
Projectile* ProjectileManager::Spawn(int type, const Vector3* position, const Vector3* velocity, float damage,
                                     Soldier* owner, const void* withEffects) {
    const ProjectileType* row = ProjectileTypeTable::Get(type);
    if (!row) return nullptr;
    projectiles.emplace_back();
    Projectile& p = projectiles.back();
    p.type = type;
    p.damage = damage;
    p.owner = owner;
    ProjectileMotion& m = p.motion;
    m.position = m.previousPosition = p.start = *position;
    // The velocity is split into speed and unit direction: (30, 0, 40) gives speed 50 and
    // direction (0.6, 0, 0.8).
    m.speed = Vector3Length(*velocity);
    // A shot without speed keeps the default direction rather than 0/0.
    if (m.speed > 0.0f && std::isfinite(m.speed)) m.direction = Mul(*velocity, 1.0f / m.speed);
    else m.speed = 0.0f;
    m.acceleration = row->acceleration;
    m.mass = row->mass;
    m.drag = row->drag;
    m.gravityFactor = row->gravityFactor;
    m.restitution = row->restitution;
    p.timer = FuseOf(type);
    if (!row->model.empty() && p.model.Load(row->model, true, false, true)) {
        ModelNode* root = p.model.GetRootNode();
        Matrix4 start;
        Matrix4Identity(&start);
        if (type == kProjectileRocket) Matrix4FromDirection(&start, m.direction);
        start.m[3] = m.position.x;
        start.m[7] = m.position.y;
        start.m[11] = m.position.z;
        root->SetTransform(start, false);
    }
    // One damaging flame per shooter per stream period: the others only
    // feed the visible stream.
    if (type == kProjectileFlame && withEffects) {
        // A running timer means this shooter's damaging flame for the period is already out. The
        // new one is still the last element and not yet reported as a threat, so popping it leaves
        // no pointer behind.
        const FlameStreamEntry* stream = FindFlameStream(owner);
        if (stream && stream->timer != 0.0f) {
            StartEffects(p, owner);
            projectiles.pop_back();
            return nullptr;
        }
    }
    if (IsThreatType(type) && events) events->AddThreat(&p);
    if (withEffects) StartEffects(p, owner);
    return &p;
}

void ProjectileManager::StartEffects(Projectile& p, Soldier* owner) {
    ParticleManager* particles = ParticlesOf(world);
    if (!particles) return;
    const Vector3 at = p.motion.position;
    const Vector3 shot = Mul(p.motion.direction, p.motion.speed);
    if (p.type == kProjectileBullet) {
        // Further shots reuse the shooter's emitter and restart its timer, so steady fire keeps a
        // single entry.
        if (MuzzleEntry* entry = FindMuzzleEntry(owner)) {
            entry->emitter->position = at;
            p.effect = entry->emitter->EmitShot(shot, owner);
            entry->timer = kMuzzleEntryTime;
        } else {
            EmitterParams params;
            params.position = at;
            auto* emitter = static_cast<MuzzleFlashEmitter*>(particles->CreateEmitter(kEmitterMuzzleFlash, &params));
            if (emitter) {
                p.effect = emitter->EmitShot(shot, owner);
                muzzleEntries.push_back(MuzzleEntry{owner, kMuzzleEntryTime, emitter});
            }
        }
    }
    VisibilityUpdater* visibility = world->GetVisibilityUpdater();
    // Bullets have had their flash by now, culled or not; trails, flame streams and shell fires
    // are not started at a culled point.
    if (visibility && visibility->IsPointCulled(at)) return;
    EmitterParams params;
    params.position = at;
    if (p.type == kProjectileRocket) {
        p.effect = particles->CreateEmitter(kEmitterTrail, &params);
    } else if (p.type == kProjectileFlame) {
        if (FlameStreamEntry* stream = FindFlameStream(owner)) {
            stream->emitter->position = at;
            stream->emitter->EmitParticle(shot);
            // Only a timer that has run out is restarted. Restarting it on each puff would keep it
            // from reaching 0 under steady fire, and no further flame would do damage.
            if (stream->timer == 0.0f) stream->timer = kFlameStreamTime;
        } else {
            auto* emitter = static_cast<FlameStreamEmitter*>(particles->CreateEmitter(kEmitterFlameStream, &params));
            if (emitter) {
                emitter->EmitParticle(shot);
                flameStreams.push_back(FlameStreamEntry{emitter, owner, kFlameStreamTime});
            }
        }
    } else if (p.type == kProjectileShell) {
        p.effect = particles->CreateEmitter(kEmitterAttachedFire, &params);
        ModelNode* root = p.model.GetRootNode();
        if (p.effect && root) {
            Vector3 origin;
            Matrix4GetTranslation(root->GetWorldMatrix(), &origin);
            p.effect->AttachToNode(root, origin);
        }
    }
}

// Must run while the entry still exists, because the threat is withdrawn by its address. The alert
// is raised whatever ended the projectile, be it a blast, the range limit or Clear.
void ProjectileManager::Retire(Projectile& p) {
    if (IsThreatType(p.type) && events) {
        events->AddAlert(p.motion.position, kProjectileAlertRadius);
        events->RemoveThreat(&p);
    }
    if (p.effect) {
        p.effect->Expire();
        p.effect = nullptr;
    }
}

void ProjectileManager::Blast(Projectile& p, int variant, const Vector3& lightColour) {
    // The entry itself stays in the list, so UpdateProjectile can go on using p after the blast.
    p.alive = false;
    const Vector3 at = p.motion.position;
    if (events) events->Explode(at, kExplosionRadius, p.damage, p.owner);
    if (ParticleManager* particles = ParticlesOf(world)) {
        EmitterParams params;
        params.position = at;
        params.variant = variant;
        particles->CreateEmitter(kEmitterExplosion, &params);
    }
    if (LightingManager* lighting = world ? world->GetLightingManager() : nullptr)
        lighting->AddPointLight(Vector3{at.x, at.y, at.z + 1.0f}, lightColour, kBlastLightTime);
}

namespace {

// Two turns a second about the horizontal axis across the flight.
void Tumble(Projectile& p, float dt) {
    ModelNode* root = p.model.GetRootNode();
    if (!root) return;
    const Vector3 axis{p.motion.direction.y, -p.motion.direction.x, 0.0f};
    if (axis.x == 0.0f && axis.y == 0.0f) return;  // flying straight up or down
    Matrix3 turn, turned;
    // At 60 frames a second this is 12 degrees a frame.
    Matrix3FromAxisAngle(&turn, axis, kTumbleTurnsPerSecond * kTwoPi * dt);
    Matrix3Multiply(&turned, root->rotation, turn);
    root->SetRotation(turned, false);
}

}  // namespace

void ProjectileManager::UpdateProjectile(Projectile& p, float dt) {
    ProjectileMotion& m = p.motion;
    // A stuck shell is not stepped; it takes its position from its attached fire below.
    if (!(p.type == kProjectileShell && p.stuck)) m.Step(dt);
    if (p.type >= kProjectileHandGrenade) {
        // The fuse waits for the first impact, so a grenade in free flight does not go off. A fuse
        // of 2 with dt 0.5 blasts in the fifth stuck step, since 0 is not yet below 0.
        if (p.stuck) {
            p.timer -= dt;
            if (p.timer < 0.0f) Blast(p, kFieryBlast, kGrenadeBlastLight);
        }
        if (!m.frozen) Tumble(p, dt);
    }
    if (p.type == kProjectileFlame) {
        p.timer -= dt;
        if (p.timer < 0.0f) p.alive = false;
    }
    if (p.type == kProjectileShell) {
        if (p.stuck) {
            // The fire hangs on the model's node, so the shell goes where the fire goes. Without
            // an effect it stays where it struck.
            if (p.effect) m.position = p.effect->position;
            p.timer -= dt;
            if (p.timer < 0.0f) Blast(p, kEnergyBlast, kShellBlastLight);
        } else {
            Tumble(p, dt);
        }
    }
    if ((p.type == kProjectileRocket || p.type == kProjectileBullet) && p.effect) p.effect->position = m.position;
    if (ModelNode* root = p.model.GetRootNode()) root->SetPosition(m.position, false);
    Vector3 from;
    // The distance is taken from where the owner stands now, not from the start point, and
    // compared as squares (400 becomes 160000). A projectile without an owner has no range limit.
    if (p.owner && events && events->GetOwnerPosition(p.owner, &from) &&
        Vector3DistanceSquared(from, m.position) > kProjectileRange * kProjectileRange)
        p.alive = false;
}

void ProjectileManager::Update(float dt) {
    for (auto it = projectiles.begin(); it != projectiles.end();) {
        // Deaths from the last step and flags cleared between frames both end here. Retire comes
        // before erase because it needs the entry's address.
        if (!it->alive) {
            Retire(*it);
            it = projectiles.erase(it);
            continue;
        }
        UpdateProjectile(*it, dt);
        ++it;
    }
    UpdateShooterLists(dt);
    DebugPane::SetHookInt(Count(), "projectilecount");
}

void ProjectileManager::UpdateShooterLists(float dt) {
    for (auto it = flameStreams.begin(); it != flameStreams.end();) {
        if (!it->emitter->live.empty()) {
            // The clamp matters: Spawn and StartEffects test for exactly 0. A negative timer would
            // count as running and never restart, holding back this shooter's flames for as long
            // as the entry lives.
            it->timer = std::fmax(it->timer - dt, 0.0f);
            ++it;
        } else {
            it->emitter->Expire();
            it = flameStreams.erase(it);
        }
    }
    for (auto it = muzzleEntries.begin(); it != muzzleEntries.end();) {
        if (it->timer < 0.0f) {
            // The flash lives on while its tracers fly: it must not follow a
            // shooter nobody keeps track of any more.
            it->emitter->shooter = nullptr;
            it->emitter->Expire();
            it = muzzleEntries.erase(it);
        } else {
            // The timer may pass below 0 here; the entry then goes in the next call.
            it->timer -= dt;
            ++it;
        }
    }
}

// Each projectile is retired before the list is emptied, so no threat pointer outlives its entry.
// A second call finds the lists empty, which lets the destructor follow an earlier Clear.
void ProjectileManager::Clear() {
    for (Projectile& p : projectiles) Retire(p);
    projectiles.clear();
    for (FlameStreamEntry& stream : flameStreams) stream.emitter->Expire();
    for (MuzzleEntry& entry : muzzleEntries) {
        entry.emitter->shooter = nullptr;
        entry.emitter->Expire();
    }
    flameStreams.clear();
    muzzleEntries.clear();
}

// Projectiles in flight carry on without an owner: their blasts name no source and the range limit
// no longer applies. The emitter entries go at once, as they are looked up by address and a later
// soldier at the same address would match them. Null returns early, leaving the entries of
// ownerless shots alone.
void ProjectileManager::ForgetOwner(Soldier* owner) {
    if (!owner) return;
    for (Projectile& p : projectiles)
        if (p.owner == owner) p.owner = nullptr;
    for (auto it = flameStreams.begin(); it != flameStreams.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        it->emitter->Expire();
        it = flameStreams.erase(it);
    }
    for (auto it = muzzleEntries.begin(); it != muzzleEntries.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        it->emitter->shooter = nullptr;
        it->emitter->Expire();
        it = muzzleEntries.erase(it);
    }
}

// Null is a key like any other, so ownerless flames share one stream.
FlameStreamEntry* ProjectileManager::FindFlameStream(Soldier* owner) {
    for (FlameStreamEntry& stream : flameStreams)
        if (stream.owner == owner) return &stream;
    return nullptr;
}

MuzzleEntry* ProjectileManager::FindMuzzleEntry(Soldier* owner) {
    for (MuzzleEntry& entry : muzzleEntries)
        if (entry.owner == owner) return &entry;
    return nullptr;
}
