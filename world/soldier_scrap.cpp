// A soldier who has collected all eleven body parts builds a new soldier
// from them, of the type most of the parts came from.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/vector.h"
#include "physics/hit_record.h"
#include "scene/particles/view_basis.h"
#include "world/collision/collision_manager.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

constexpr float kScrapFlash = 3.0f;
constexpr float kPlaceReach = 10.0f;
constexpr float kPlaceShort = 1.5f;

// The order the parts are counted and deleted in.
const SoldierBone kScrapOrder[kSoldierBoneCount] = {kBoneHip,       kBoneChest,     kBoneHead,      kBoneRUpperArm,
                                                    kBoneRLowerArm, kBoneLUpperArm, kBoneLLowerArm, kBoneRUpperLeg,
                                                    kBoneRLowerLeg, kBoneLUpperLeg, kBoneLLowerLeg};

}  // namespace

int MostCommonSoldierType(const std::vector<int>& partTypes, int typeCount) {
    // Counted over the types the table has, so a part of an unknown type
    // counts for nothing instead of writing past the counts.
    std::vector<int> counts(static_cast<size_t>(std::max(typeCount, 1)), 0);
    for (int type : partTypes)
        if (type >= 0 && type < static_cast<int>(counts.size())) ++counts[type];
    int best = 0;
    for (int type = 1; type < static_cast<int>(counts.size()); ++type)
        if (counts[type] > counts[best]) best = type;
    return best;
}

void Soldier::BuildScrapSoldier() {
    if (!world || !HasFullBodyPartSet()) return;
    Soldier* rebuilt = world->FindDeadSoldier();
    if (!rebuilt) {
        const Vector3 origin{0.0f, 0.0f, 0.0f};
        rebuilt = world->AddSoldier(0, side, &origin, 0.0f);
        if (!rebuilt) return;
    }
    std::vector<int> partTypes;
    for (SoldierBone bone : kScrapOrder) {
        partTypes.push_back(spareParts[bone]->soldierType);
        world->DeleteLooseBodyPart(spareParts[bone]);
        spareParts[bone] = nullptr;
    }
    SoldierLeaveSideList(world, rebuilt);
    {
        // The bot director keeps the side lists once it is there.
        ScopedLock hold(world->lock);
        for (std::vector<Soldier*>& list : world->sides) {
            auto it = std::find(list.begin(), list.end(), rebuilt);
            if (it != list.end()) {
                *it = list.back();
                list.pop_back();
            }
        }
        if (side >= 0 && side < world->GetSideCount()) world->sides[side].push_back(rebuilt);
    }

    const Vector3* viewSide = GetViewSide();
    const Vector3 across = viewSide ? *viewSide : Vector3{0.0f, 0.0f, 0.0f};
    const Vector3& p = motion.position;
    const Vector3& h = motion.heading;
    Vector3 target{p.x + 2.5f * across.x + 6.0f * h.x, p.y + 2.5f * across.y + 6.0f * h.y,
                   p.z + 0.2f + 2.5f * across.z + 6.0f * h.z};
    Vector3 toward{target.x - p.x, target.y - p.y, target.z - p.z};
    if (Vector3Length(toward) > MathEpsilon) {
        Vector3Normalize(&toward);
        HitRecord hit;
        const Ray ray{p, toward};
        if (world->collision.RayQuery(ray, QueryMask::kTerrain, &hit, nullptr, 0, 1)) {
            const float distance = std::sqrt(Vector3DistanceSquared(hit.point, p));
            if (distance < kPlaceReach)
                target = Vector3{hit.point.x - kPlaceShort * toward.x, hit.point.y - kPlaceShort * toward.y,
                                 hit.point.z - kPlaceShort * toward.z};
        }
    }
    const int type = MostCommonSoldierType(partTypes, static_cast<int>(g_SoldierTypes.size()));
    rebuilt->SetPosition(&target);
    {
        ScopedLock hold(world->lock);
        // A shell's fire on his old body stays where it burns.
        world->particles.LetGoOfNodes(rebuilt->model.GetRootNode());
        rebuilt->Setup(type, side);
    }
    SoldierJoinBots(world, rebuilt);
    for (float& flash : rebuilt->hitFlash) flash = kScrapFlash;
    world->RebuildPoolBeforeDraw(kChangedSoldiers);
}
