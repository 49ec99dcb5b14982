#pragma once
// What the bot code reads of a soldier, in one place: position, weapon
// kind as the bots count it, the local-player test, eye and aim points.
#include "ai/bot_math.h"
#include "ai/bot_tables.h"
#include "ai/soldier_bot.h"
#include "world/soldier.h"

class BotDirector;
class BotSquad;
struct SideObjective;

namespace bot {

inline const Vector3& Pos(const Soldier* s) { return s->motion.position; }
inline const Vector3& Heading(const Soldier* s) { return s->motion.heading; }
bool IsLocalPlayer(const Soldier* s);
// The current weapon's kind; a soldier without one counts as a sword.
int WeaponKind(const Soldier* s);
// Kind of the current weapon, -1 without one.
int RawWeaponKind(const Soldier* s);
bool HasWeapon(const Soldier* s);
// The translation of a model node's world matrix; false without the node.
bool NodePoint(Soldier* s, const char* name, Vector3* out);
bool HasNode(Soldier* s, const char* name);
// The ray the bots see along from `from` to `to`: between the "Head" (else
// "Chest") nodes when both soldiers have one, else from the position
// raised by 0.75 to the other's position.
void EyeRay(Soldier* from, Soldier* to, Vector3* eye, Vector3* direction);
// The nearest hit of the world ray from `eye` along unit `direction`
// (every list, ignoring `looker`) is `other`.
bool RayHitsSoldier(Soldier* looker, Soldier* other, const Vector3& eye, const Vector3& direction);
BotDirector* DirectorOf(const Soldier* s);
// The area a squad holds by its order; null without a squad, that order or
// a valid objective.
const SideObjective* HeldObjective(const BotSquad* squad);
// The ground height the bots reckon with: their grids' ground (the world's
// terrain), else the terrain itself.
float GroundHeight(const Soldier* s, float x, float y);
// The waypoint z is always 0; Moving, HasWaypoint and OnSquadPath cleared.
void StopAt(Soldier* s, const Vector3& point);
inline void Stop(Soldier* s) { StopAt(s, Pos(s)); }

}  // namespace bot

namespace bot {
// Where the soldier's cover stands and how wide it is (an obstacle's
// radius; 0 for a vehicle, whose hiding distance is fixed). False without
// a cover, or when its vehicle is gone.
bool CoverShape(const Soldier* s, Vector3* position, float* radius, bool* vehicle);
}  // namespace bot
