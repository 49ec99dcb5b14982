// What the scene reads of the world: the lists the visibility passes walk
// and the water test.
#include <algorithm>
#include <cmath>

#include "scene/trees/tree.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world.h"

// Answers the water test and fills the lists from which the scene culls, draws and casts shadows.
// The gather methods append to the caller's vector without clearing it, and most entries point
// into live world objects, so they must not outlast those objects. No world lock is taken in the
// code here, so a caller has to keep the lists from changing meanwhile. Body parts and debris
// share one record type and are passed over once they have no node.
bool IsPointInWater(const std::vector<WaterQuad*>& quads, const Vector3& p, float* depth) {
    bool inside = false;
    // Larger than any real depth, so the first quad that holds the point replaces it.
    float best = 1e13f;
    for (const WaterQuad* quad : quads) {
        const Vector3* c = quad->corners;
        // The mean of the corners serves as both the surface height and the origin for the
        // rectangle test, so a tilted quad is treated as level at its centre's height.
        const Vector3 m{(c[0].x + c[1].x + c[2].x + c[3].x) * 0.25f, (c[0].y + c[1].y + c[2].y + c[3].y) * 0.25f,
                        (c[0].z + c[1].z + c[2].z + c[3].z) * 0.25f};
        // A point exactly at the surface is not under water. Written as a negation, the test also
        // skips a height that is not a number.
        if (!(p.z < m.z)) continue;
        // The quad's yaw: its first edge turned back onto +x.
        const float ex = c[1].x - c[0].x, ey = c[1].y - c[0].y;
        const float a = -std::atan2(ey, ex);
        // Width runs along corners 0 to 1 and length along corners 0 to 3, so the corners must be
        // stored in order around the quad.
        const float w = std::sqrt(ex * ex + ey * ey + (c[1].z - c[0].z) * (c[1].z - c[0].z));
        const float lx = c[3].x - c[0].x, ly = c[3].y - c[0].y, lz = c[3].z - c[0].z;
        const float l = std::sqrt(lx * lx + ly * ly + lz * lz);
        const float dx = p.x - m.x, dy = p.y - m.y;
        // Turns the offset from the centre by the negative yaw, so u runs along the first edge and
        // v across it. With a first edge of (0, 4) the yaw is 90 degrees, and an offset of (0, 1)
        // becomes u = 1, v = 0.
        const float u = dx * std::cos(a) - dy * std::sin(a);
        const float v = dy * std::cos(a) + dx * std::sin(a);
        // Strict on all four edges: with w = 4, u = 2 is outside, and a quad of no width or length
        // holds nothing.
        if (-w / 2 < u && u < w / 2 && -l / 2 < v && v < l / 2) {
            inside = true;
            // Where quads overlap the lowest surface counts: for a point at height 3 under
            // surfaces at 5 and 8, the depths are 2 and 5, and 2 is kept.
            best = std::fmin(best, m.z - p.z);
        }
    }
    // Outside all quads depth is left unwritten, so a caller may read it only after a true result.
    if (inside && depth) *depth = best;
    return inside;
}

bool World::IsUnderWater(const Vector3& point, float* depth) { return IsPointInWater(waterQuads, point, depth); }

// Each entry refers to the tree's own culled member, not to a copy of its value.
void World::GatherTrees(std::vector<CullTree>& out) {
    for (Tree* tree : trees) out.push_back(CullTree{&tree->collision, &tree->culled});
}

// Weapons and grenades come from the owning lists here, so carried ones are included as well as
// those on the ground.
void World::GatherModels(CullModelList list, std::vector<CullModelEntry>& out) {
    switch (list) {
    case CullModelList::Soldiers: GatherSoldierModels(out); break;
    case CullModelList::Vehicles:
        for (Vehicle* vehicle : vehicles) out.push_back(CullModelEntry{&vehicle->collision, &vehicle->model});
        break;
    case CullModelList::Objects:
        for (GenericObject* object : genericObjects) out.push_back(CullModelEntry{&object->collision, &object->model});
        break;
    case CullModelList::Grenades:
        for (Grenade* grenade : grenades) out.push_back(CullModelEntry{&grenade->collision, &grenade->model});
        break;
    case CullModelList::Weapons:
        for (Weapon* weapon : weapons) out.push_back(CullModelEntry{&weapon->collision, &weapon->model});
        break;
    default: break;
    }
}

void World::GatherScraps(CullScrapList list, std::vector<CullScrap>& out) {
    // Any list other than Soldiers or Vehicles falls through to debrisB. GatherPoolNodes pairs the
    // three lists with its sources in the same way.
    const std::vector<LooseBodyPart*>& parts =
        list == CullScrapList::Soldiers ? looseParts : list == CullScrapList::Vehicles ? debrisA : debrisB;
    for (LooseBodyPart* part : parts)
        if (part->node) out.push_back(CullScrap{part->node, part->collision});
}

namespace {

void AppendPartNodes(const std::vector<LooseBodyPart*>& parts, std::vector<ModelNode*>& out) {
    for (const LooseBodyPart* part : parts)
        if (part->node) out.push_back(part->node);
}

}  // namespace

// Soldiers and vehicles join as their classes do; until then their pools
// hold only the scraps, and the weapon pool only the weapons lying about.
void World::GatherPoolNodes(PoolSource source, std::vector<ModelNode*>& out) {
    // Model roots are tested before they are added, because GetRootNode may give null and a pool
    // list should hold only real nodes.
    switch (source) {
    case PoolSource::Soldiers:
        GatherSoldierNodes(out);
        AppendPartNodes(looseParts, out);
        break;
    case PoolSource::Vehicles:
        for (Vehicle* vehicle : vehicles)
            if (ModelNode* root = vehicle->model.GetRootNode()) out.push_back(root);
        AppendPartNodes(debrisA, out);
        break;
    case PoolSource::Objects:
        for (GenericObject* object : genericObjects)
            if (ModelNode* root = object->model.GetRootNode()) out.push_back(root);
        AppendPartNodes(debrisB, out);
        break;
    case PoolSource::Trees:
        for (Tree* tree : trees)
            if (ModelNode* root = tree->model.GetRootNode()) out.push_back(root);
        break;
    case PoolSource::Weapons:
        // Carried and lying weapons are gathered separately, so a weapon in neither state is not
        // drawn from this pool, though GatherModels still lists it.
        GatherCarriedWeaponNodes(out);
        for (Weapon* weapon : groundWeapons)
            if (ModelNode* root = weapon->model.GetRootNode()) out.push_back(root);
        break;
    case PoolSource::Grenades:
        for (Grenade* grenade : grenades)
            if (ModelNode* root = grenade->model.GetRootNode()) out.push_back(root);
        break;
    }
}

// Only the model is tested; a projectile that has one must also have a position, since that
// pointer is followed unchecked.
void World::GatherProjectiles(std::vector<SceneProjectile>& out) {
    for (Projectile& projectile : projectiles.GetProjectiles())
        if (Model* model = projectile.GetModel()) out.push_back(SceneProjectile{model, *projectile.GetPosition()});
}

void World::GatherWaterQuads(std::vector<SceneWaterQuad>& out) {
    for (const WaterQuad* quad : waterQuads) {
        SceneWaterQuad scene;
        // The corners are copied, so the entry does not depend on the world's quad afterwards.
        std::copy(quad->corners, quad->corners + 4, scene.corners);
        out.push_back(scene);
    }
}

// Each branch sets only the fields its kind needs; the rest keep the values a new ShadowCaster
// starts with. Vehicle, weapon and object roots are passed on untested, so a reader must be ready
// for a null root.
void World::GatherShadowCasters(ShadowCasterList list, std::vector<ShadowCaster>& out) {
    if (list == ShadowCasterList::Soldiers) {
        GatherSoldierCasters(out);
    } else if (list == ShadowCasterList::SoldierScraps) {
        for (const LooseBodyPart* part : looseParts) {
            if (!part->node) continue;
            ShadowCaster caster;
            caster.position = part->body.position;
            caster.root = part->node;
            out.push_back(caster);
        }
    } else if (list == ShadowCasterList::Vehicles) {
        for (Vehicle* vehicle : vehicles) {
            ShadowCaster caster;
            caster.position = vehicle->body.position;
            caster.root = vehicle->model.GetRootNode();
            caster.body = &vehicle->collision;
            out.push_back(caster);
        }
    } else if (list == ShadowCasterList::CarriedWeapons) {
        // Reached through the soldiers' own lists, which leaves out the weapons on the ground;
        // those have their own branch.
        for (Soldier* soldier : soldiers)
            for (Weapon* weapon : soldier->weapons) {
                ShadowCaster caster;
                caster.position = *weapon->GetPosition();
                caster.root = weapon->model.GetRootNode();
                out.push_back(caster);
            }
    } else if (list == ShadowCasterList::Weapons) {
        for (Weapon* weapon : groundWeapons) {
            ShadowCaster caster;
            caster.position = weapon->body.position;
            caster.root = weapon->model.GetRootNode();
            out.push_back(caster);
        }
    } else if (list == ShadowCasterList::Objects) {
        for (GenericObject* object : genericObjects) {
            ShadowCaster caster;
            caster.position = object->body.position;
            caster.health = object->health;
            caster.root = object->model.GetRootNode();
            caster.body = &object->collision;
            out.push_back(caster);
        }
    }
}

// A flash whose shooter was forgotten (removed, or a shot without one) stays
// where it was lit.
bool World::GetShooterMuzzlePoint(Soldier* shooter, Vector3* out) { return shooter && shooter->GetMuzzlePoint(out); }

// Reading the shake also clears it, so each amount is handed out once: after 0.5 is taken, a
// second call gives 0 unless more was set in between. The camera is global, so there should be one
// reader.
float World::TakeCameraShake() {
    const float shake = g_GameCamera.shake;
    g_GameCamera.shake = 0.0f;
    return shake;
}

// Without a local player both outputs stay untouched. Neither pointer is tested, so both must be
// given.
bool World::GetLocalPlayerSphere(Vector3* position, float* radius) {
    const Soldier* player = GetLocalPlayer();
    if (!player) return false;
    *position = *player->GetPosition();
    *radius = player->collision.sphereRadius;
    return true;
}
