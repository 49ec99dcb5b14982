// Harm, death and regeneration of a soldier, and the lightning on hit bones.
#include <algorithm>
#include <cmath>

#include "audio/voice_banks.h"
#include "core/debug/debug_states.h"
#include "core/math/vector.h"
#include "world/projectile.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

void Soldier::TakeDamage(Attack attack) {
    const bool isLocal = world && world->GetLocalPlayer() == this;
    Vector3 shakeFrom{0.0f, 0.0f, 0.0f};
    if (isLocal) {
        if (DebugStateOn("unkillable")) return;
        if (attack.source)
            Vector3Subtract(*attack.source->GetPosition(), &shakeFrom, attack.position);
        else
            Vector3Subtract(attack.position, &shakeFrom, motion.position);
        SoldierShakeCamera(world, static_cast<int>(attack.amount), shakeFrom);
    }
    if (health > 0.0f && attack.amount > 0.0f) {
        if (!playerControlled && attack.source) SoldierHurtBots(world, this, attack.source);
        health -= attack.amount;
        const int limb = GetLimbIndex(attack.bodyPart);
        if (limb >= 0) limbHealth[limb] = std::max(0.0f, limbHealth[limb] - attack.amount);
        if (health <= 0.0f) {
            health = 0.0f;
            DropAll();
            LeaveVehicle();
            // Only bullets and flames name a source, and both are projectiles.
            SoldierDiedBots(world, this, static_cast<const Projectile*>(attack.source));
            if (side == 0)
                OnAllySoldierDeath();
            else
                OnEnemySoldierDeath(motion.position);
        }
        if (attack.bodyPart != "All") hitFlash[BoneIndexFromName(attack.bodyPart)] = 1.0f;
        regenerationDelay = kRegenerationDelay;
        regenerating = false;
    }
    if (health <= 0.0f && isLocal) SoldierShakeCamera(world, 150, shakeFrom);
}

void Soldier::UpdateHealthAndFlashes(float dt) {
    const SoldierType* t = GetType();
    if (regenerating) {
        if (Bone("Head") && t) {
            health += kRegenerationRate * dt;
            if (health >= t->health) {
                health = t->health;
                regenerating = false;
            }
            for (int i = 0; i < kLimbCountForSoldier; ++i)
                limbHealth[i] = std::min(limbHealth[i] + kRegenerationRate * dt, t->limbHealth[i]);
        }
    } else {
        regenerationDelay -= dt;
        if (regenerationDelay < 0.0f) {
            regenerationDelay = 0.0f;
            regenerating = true;
        }
    }
    if (!(dt > 0.0f) || !collision.root) return;
    {
        // The visibility thread reads these spheres under the world lock.
        ScopedLock hold(world ? &world->lock : nullptr);
        collision.UpdateBoundingSphere();
        collision.SyncWithNodes();
        collision.TransformRootBoxes();
        // The triangles follow lazily: a test that reaches a leaf of a
        // part's box tree transforms that leaf (the marks say what is
        // current), and most frames no test gets below the root boxes.
    }
    Vector3 colour;
    GetSoldierTypeColour(&colour, type);
    for (int i = 0; i < kSoldierBoneCount; ++i) {
        if (!(hitFlash[i] > 0.0f)) continue;
        hitFlash[i] = std::max(0.0f, hitFlash[i] - dt);
        CollisionPart* part = collision.FindPartByNodeName(BoneNameFromIndex(i));
        if (part && part->root && world)
            world->particles.AddLightningBolts(part->root->box, 5, colour, std::min(hitFlash[i], 1.0f), 1.25f);
    }
}
