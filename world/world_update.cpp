// The per-frame step of the world and its change flags.
#include <algorithm>
#include <cmath>

#include "core/debug/debug_pane.h"
#include "core/debug/debug_states.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "core/profiles/profiles.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model_node.h"
#include "physics/collision_instance.h"
#include "scene/trees/tree.h"
#include "scene/visibility_updater.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/world.h"
#include "world/world_renderer_link.h"

namespace {

// Game time between smoke ticks. The test is strictly greater: at steps of 0.016 the timer reads
// 0.048 after three frames, so the tick comes on the fourth, at 0.064.
constexpr float kSmokeInterval = 0.05f;
// Phase gained per unit of game time, so a full turn from 0 to 1 takes 1 / 0.02 = 50 units.
constexpr float kPhaseRate = 0.02f;
constexpr float kUnderWaterWaver = 0.5f;
constexpr double kCollisionBudgetMs = 100.0;

// Smoke of a burning part: the tint of its soldier's type.
Vector3 PartSmokeColour(int soldierType) {
    Vector3 tint;
    GetSoldierTypeColour(&tint, soldierType);
    return tint;
}

Vector3 RandomUnitCubePoint() { return Vector3{RandomUnit(), RandomUnit(), RandomUnit()}; }

}  // namespace

// Two clocks run through the frame: dt is the raw frame time, and g is the same step but 0 while
// the world is stopped. Play time and the weapon view take dt, so they go on during a pause; what
// takes g stands still. The steps below are still called with g at 0, so each has to cope with a
// zero step.
void World::Update(float dt) {
    const float g = timeRunning ? dt : 0.0f;
    SetViewerWatches();
    AddPlayTime(dt);
    // The game clock of the Slayer and Flag modes.
    if (descriptor.gameType == kGameTypeSlayer || descriptor.gameType == kGameTypeFlag) gameClock += 30.0f * g;
    MoveUnits(dt, g);
    // Comes after MoveUnits has given up the world lock, so pools asked for up to the end of the
    // move are rebuilt in this frame without that lock held.
    RebuildDuePools();
    // Torn-off parts.
    UpdateLooseBodyParts(g);
    UpdateBots(g);
    MoveTreesAndObjects(g);
    // Weapons and grenades lying about.
    UpdateDroppedItems(g);
    // Dialogue.
    if (dialogueEnabled) dialogue.Update(g);
    // The first-person weapon pass, with the unpaused frame time.
    g_GameCamera.UpdateWeaponView(dt);
    // Particles and terrain segment visibility.
    particles.Update(g);
    terrain.Update(g);
    const int treeCount = static_cast<int>(trees.size());
    DebugPane::SetHookInt(treeCount, "treecount");
    // The visibility thread walks the moved world again, and the
    // renderer rebuilds the pools of the lists that changed.
    if (visibility) visibility->MarkDirty();
    FlushChanges();
    // The lighting and the reflections keep to where the player was.
    if (const Soldier* player = GetLocalPlayer()) viewerPosition = *player->GetPosition();
    AdvanceTimeOfDay(g);
    WaverUnderWater();
}

// Puts the terrain height under the viewer, got in three different ways, side by side in the debug
// pane for comparison. A ray or height query that finds nothing leaves its watch untouched.
void World::SetViewerWatches() {
    const Vector3 at = *GetViewerPosition();
    Vector3 hit, normal;
    // The ray starts 1000 above the viewer and points straight down, so it also meets ground that
    // lies higher than he does.
    const Ray down{Vector3{at.x, at.y, at.z + 1000.0f}, Vector3{0.0f, 0.0f, -1.0f}};
    if (terrain.RayCast(down, &hit, &normal, false, 1)) DebugPane::SetHookFloat(hit.z, "plrTerrainZ1");
    float z = 0.0f;
    if (terrain.GetHeightAt(at.x, at.y, &z, nullptr, nullptr)) DebugPane::SetHookFloat(z, "plrTerrainZ2");
    const float sampled = terrain.SampleHeight(at.x, at.y);
    DebugPane::SetHookFloat(sampled, "plrTerrainZ3");
    const GenericObject* nearest = nullptr;
    // Objects at this distance or beyond never count as nearest; with none closer, the watch is
    // not set.
    float best = 1e8f;
    for (const GenericObject* object : genericObjects) {
        const float d = std::sqrt(Vector3DistanceSquared(*object->GetPosition(), at));
        if (d < best) {
            best = d;
            nearest = object;
        }
    }
    if (nearest) DebugPane::SetHookVector3(*nearest->GetPosition(), "objNearZ");
}

void World::AddPlayTime(float dt) {
    // The index is checked at both ends because it may be negative or past the loaded profiles;
    // the time is then simply not counted.
    if (!g_Profiles.empty() && descriptor.profileIndex >= 0 &&
        descriptor.profileIndex < static_cast<int>(g_Profiles.size()))
        g_Profiles[descriptor.profileIndex].playTime += dt;
}

void World::MoveUnits(float dt, float g) {
    // With the AI off or units inactive, soldiers are still stepped, but by 0. SoldierStep hands
    // the local player g instead while player control is enabled, so he can move among frozen
    // units.
    const float unitStep = DebugStateOn("ai") && unitsActive ? g : 0.0f;
    // Held to the end of the function, across thinking, vehicles, projectiles, collision and
    // animation. UpdateBots takes the lock for itself afterwards.
    ScopedLock hold(lock);
    ThinkSoldiers(unitStep, g);
    const int soldierCount = static_cast<int>(soldiers.size());
    DebugPane::SetHookInt(soldierCount, "soldiercount");
    // Vehicles take their drivers' controls.
    for (Vehicle* vehicle : vehicles) vehicle->Update(g);
    const int vehicleCount = static_cast<int>(vehicles.size());
    DebugPane::SetHookInt(vehicleCount, "vehiclecount");
    // Projectiles fly; spent ones go, and run-out fuses blow up.
    projectiles.Update(g);
    // Collision passes with the raw frame time; a stopped world gives
    // them no budget, which skips them.
    collision.dt = dt;
    collision.Run(true, g > 0.0f ? kCollisionBudgetMs : 0.0);
    // Soldiers animate, hold their weapons and fire.
    UpdateSoldiers(unitStep, g);
}

void World::UpdateBots(float g) {
    if (!DebugStateOn(DebugState::Ai) || !unitsActive) return;
    ScopedLock hold(lock);
    if (bots) bots->Update(g);
}

void World::MoveTreesAndObjects(float g) {
    {
        ScopedLock hold(lock);
        for (Tree* tree : trees) tree->Update(g);
        for (GenericObject* object : genericObjects) object->UpdateTransform();
    }
    const int genericCount = static_cast<int>(genericObjects.size());
    DebugPane::SetHookInt(genericCount, "genericcount");
}

void World::AdvanceTimeOfDay(float g) {
    phase += kPhaseRate * g;
    // Carries the excess over: 0.995 plus a step of 0.01 gives 1.005, which becomes 0.005.
    if (phase > 1.0f) phase -= 1.0f;
}

void World::WaverUnderWater() {
    if (!renderer) return;
    Camera* camera = GetCurrentCamera();
    // Having no camera counts as being above water, so the target goes back to 0.
    const bool under = camera && IsUnderWater(*camera->GetPosition(), nullptr);
    RendererSetWaverTarget(renderer, under ? kUnderWaterWaver : 0.0f);
}

void World::UpdateLooseBodyParts(float g) {
    smokeTimer += g;
    bool smokeTick = false;
    if (smokeTimer > kSmokeInterval) {
        // Starts again from 0 and drops the excess, so a long frame gives one tick, not several.
        smokeTimer = 0.0f;
        smokeTick = true;
    }
    // Fallen parts are gathered first and deleted once the walk over groundParts has ended, so the
    // list is not changed under the loop.
    std::vector<LooseBodyPart*> fallen;
    {
        ScopedLock hold(lock);
        for (LooseBodyPart* part : groundParts) {
            // Stops at exactly 0: 0.01 left and a step of 0.016 gives 0, and the part smokes no
            // more from this frame on.
            if (part->burnTime > 0.0f) part->burnTime = std::max(part->burnTime - g, 0.0f);
            if (smokeTick && g > 0.0f && part->burnTime > 0.0f) {
                Vector3 a = RandomUnitCubePoint(), b = RandomUnitCubePoint(), d;
                Vector3Subtract(a, &d, b);
                Vector3Normalize(&d);
                const float r = RandomUnit();
                // The direction d has unit length, so x and y spread between -0.5 and 0.5, while z
                // is shifted to lie between 0 and 1: d.z of -1 gives 0, and 1 gives 1. All three
                // are then scaled by the same r.
                const Vector3 velocity{(0.5f * d.x) * r, (0.5f * d.y) * r, (0.5f + 0.5f * d.z) * r};
                const Vector3 at = part->collision ? part->collision->sphereCentre : part->body.position;
                particles.AddSmokePuff(at, velocity, PartSmokeColour(part->soldierType), RandomUnit() * 0.2f);
            }
            if (part->body.position.z < kWorldFloor) fallen.push_back(part);
        }
        for (LooseBodyPart* part : fallen) DeleteLooseBodyPart(part);
    }
    // The soldier pool points at the freed nodes: rebuilt before the next
    // draw, outside the world lock (the pool lock comes first).
    if (!fallen.empty()) RebuildPoolNow(kChangedSoldiers);
    // The debris records follow their own positions.
    for (auto* list : {&debrisA, &debrisB})
        for (LooseBodyPart* part : *list) {
            if (!part->node) continue;
            // The node moves first, because the collision below copies its world matrix from it.
            part->node->SetPosition(part->body.position, false);
            if (part->collision) part->collision->SetWorldMatrix(part->node->GetWorldMatrix());
        }
}

// Takes one kind at a time: kinds joined with | match no case and set nothing. Flags stay set
// until FlushChanges.
void World::MarkChanged(int kind) {
    switch (kind) {
    case kChangedSoldiers: soldiersChanged = true; break;
    case kChangedVehicles: vehiclesChanged = true; break;
    case kChangedWeapons: weaponsChanged = true; break;
    case kChangedObjects: objectsChanged = true; break;
    case kChangedGrenades: grenadesChanged = true; break;
    default: break;
    }
}

bool World::IsChanged(int kind) const {
    switch (kind) {
    case kChangedSoldiers: return soldiersChanged;
    case kChangedVehicles: return vehiclesChanged;
    case kChangedWeapons: return weaponsChanged;
    case kChangedObjects: return objectsChanged;
    case kChangedGrenades: return grenadesChanged;
    default: return false;
    }
}

void World::FlushChanges() {
    const struct {
        bool* flag;
        unsigned kind;
    } order[] = {{&soldiersChanged, kChangedSoldiers},
                 {&objectsChanged, kChangedObjects},
                 {&weaponsChanged, kChangedWeapons},
                 {&grenadesChanged, kChangedGrenades},
                 {&vehiclesChanged, kChangedVehicles}};
    for (const auto& entry : order) {
        if (!*entry.flag) continue;
        // Each changed kind is its own request. The flag is cleared even without a renderer, so
        // changes do not pile up for a later one.
        if (renderer) RendererRequestPoolRebuild(renderer, entry.kind);
        *entry.flag = false;
    }
}

// Unlike MarkChanged, accepts several kinds joined with |. Call it without the world lock, since
// the pool lock is taken before the world's.
void World::RebuildPoolNow(int kind) {
    if (renderer) RendererRebuildPoolsNow(renderer, static_cast<unsigned>(kind));
}

// Only notes the kinds, adding to those already due; RebuildDuePools does the work in the next
// Update.
void World::RebuildPoolBeforeDraw(int kind) { poolsDue |= static_cast<unsigned>(kind); }

void World::RebuildDuePools() {
    if (poolsDue == 0) return;
    const unsigned due = poolsDue;
    // Cleared before the rebuild, so a request made while it runs is kept for the next frame.
    poolsDue = 0;
    RebuildPoolNow(static_cast<int>(due));
}
