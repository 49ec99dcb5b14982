/*
 * Answers what the bot code asks about a soldier: its weapon kind, what it can see, the ground
 * height, the area its squad holds and the cover it uses. Nothing is cached here; each answer is
 * worked out from the soldier, its ai fields and the world or director reached through it. A sight
 * test takes two steps: EyeRay gives an origin and an offset, and RayHitsSoldier takes that origin
 * with a unit direction. StopAt is the one function here that writes to the soldier's bot fields.
 */
#include "ai/bot_soldier.h"

#include "gfx/models/model_node.h"
#include "physics/hit_record.h"
#include "world/local_player.h"
#include "world/weapon.h"
#include "world/world.h"
#include "ai/bot_director.h"

namespace bot {

namespace {
constexpr float kEyeRaise = 0.75f;
constexpr int kAllLists = 511;
constexpr int kRayMode = 3;
}  // namespace

bool IsLocalPlayer(const Soldier* s) { return s && s == g_LocalPlayer; }

int RawWeaponKind(const Soldier* s) {
    const Weapon* w = s->GetCurrentWeapon();
    return w ? w->GetKind() : -1;
}

int WeaponKind(const Soldier* s) {
    // Callers that must tell an unarmed soldier from one with a sword need RawWeaponKind or
    // HasWeapon, since both cases look the same here.
    const int kind = RawWeaponKind(s);
    return kind < 0 ? BotWeaponKind::kSword : kind;
}

bool HasWeapon(const Soldier* s) { return s->GetCurrentWeapon() != nullptr; }

bool NodePoint(Soldier* s, const char* name, Vector3* out) {
    if (!s->model.GetRootNode()) return false;
    ModelNode* node = s->model.FindNode(name);
    if (!node) return false;
    const Matrix4& m = node->GetWorldMatrix();
    *out = Vector3{m.m[3], m.m[7], m.m[11]};
    return true;
}

bool HasNode(Soldier* s, const char* name) { return s->model.GetRootNode() && s->model.FindNode(name); }

// The direction is the whole offset, not a unit vector: eyes at (0, 0, 2) and (3, 4, 2) give (3,
// 4, 0), length 5, to be normalized before RayHitsSoldier.
void EyeRay(Soldier* from, Soldier* to, Vector3* eye, Vector3* direction) {
    Vector3 a, b;
    // Each end falls back on its own, so a ray may run from a head to a chest.
    const bool hasA = NodePoint(from, "Head", &a) || NodePoint(from, "Chest", &a);
    const bool hasB = NodePoint(to, "Head", &b) || NodePoint(to, "Chest", &b);
    if (hasA && hasB) {
        *eye = a;
        *direction = Sub(b, a);
        return;
    }
    *eye = Vector3{Pos(from).x, Pos(from).y, Pos(from).z + kEyeRaise};
    *direction = Sub(Pos(to), Pos(from));
}

bool RayHitsSoldier(Soldier* looker, Soldier* other, const Vector3& eye, const Vector3& direction) {
    World* world = looker->world;
    if (!world) return false;
    // A miss leaves the record as it was: start from an empty one.
    HitRecord hit;
    const Ray ray{eye, direction};
    if (!world->collision.RayQuery(ray, kAllLists, &hit, looker, kRayMode, 1)) return false;
    return hit.object == other;
}

BotDirector* DirectorOf(const Soldier* s) { return BotsOf(s->world); }

float GroundHeight(const Soldier* s, float x, float y) {
    const BotDirector* director = DirectorOf(s);
    if (director && director->navGrid.ground) return director->navGrid.ground->SampleHeight(x, y);
    return s->world ? s->world->terrain.SampleHeight(x, y) : 0.0f;
}

const SideObjective* HeldObjective(const BotSquad* squad) {
    if (!squad || squad->order != SquadOrder::HoldArea || !squad->commander || squad->objectiveIndex < 0 ||
        squad->objectiveIndex >= static_cast<int>(squad->commander->objectives.size()))
        return nullptr;
    return &squad->commander->objectives[static_cast<size_t>(squad->objectiveIndex)];
}

void StopAt(Soldier* s, const Vector3& point) {
    s->ai->waypoint = Flat(point);
    // pathNode is kept, but without kBotOnSquadPath the squad no longer counts the soldier as
    // walking on its path.
    s->ai->moveFlags &= static_cast<uint8_t>(~(kBotMoving | kBotHasWaypoint | kBotOnSquadPath));
}

}  // namespace bot

#include "ai/bot_vehicles.h"
#include "ai/obstacle_grid.h"

namespace bot {

bool CoverShape(const Soldier* s, Vector3* position, float* radius, bool* vehicle) {
    if (!s->ai->cover) return false;
    // The cover pointer has no type of its own; this flag says what it points to, so both must
    // change together.
    if (s->ai->moveFlags & kBotVehicleCover) {
        std::vector<BotVehicleView> vehicles;
        // The vehicle pointer is only compared with the vehicles of the moment, not followed, so
        // one that is gone gives false.
        GatherBotVehicles(s->world, &vehicles);
        for (const BotVehicleView& v : vehicles)
            if (v.vehicle == s->ai->cover) {
                *position = v.position;
                *radius = v.radius;
                *vehicle = true;
                return true;
            }
        return false;
    }
    const Obstacle* o = static_cast<const Obstacle*>(s->ai->cover);
    *position = Vector3{o->x, o->y, o->z};
    *radius = o->radius;
    *vehicle = false;
    return true;
}

}  // namespace bot
