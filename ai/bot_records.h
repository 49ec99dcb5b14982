#pragma once
// The plain records of the bot AI: objectives, alerts, flags, spotted
// enemies and the enums they use. The per-soldier bot fields and their
// flag bits are SoldierBot's (ai/soldier_bot.h).
#include <cstdint>
#include <list>

#include "core/math/types.h"

class BotSquad;
class Projectile;
class SideCommander;
class Soldier;
class Weapon;

enum class ObjectiveKind : uint8_t { HoldArea = 2, Investigate = 7, CaptureFlag = 8 };

// Shares the numbers 2, 7 and 8 with ObjectiveKind: a squad's order is its
// objective's kind while it is assigned.
enum class SquadOrder : uint8_t {
    None = 0,
    HoldArea = 2,
    JoinSquad = 4,
    MoveTo = 5,
    FollowPlayer = 6,
    Investigate = 7,
    CaptureFlag = 8
};

// A soldier's place in its squad path: the id of one path entry (the
// soldier's pathNode). Paths are cut and replaced while members still point
// into them, so an id is looked up, never trusted; 0 is the end of the path.
using BotPathNode = int;
constexpr BotPathNode kPathEnd = 0;


struct BotAlert {
    Vector3 position;
    float radius;
    SideCommander* source;  // that side's squads are not alerted; may be null
};

struct FlagRecord {
    int32_t owner;
    Vector3 home;
    Weapon* flag;  // a weapon of kind 6, or null
};

struct SideObjective {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 direction{0.0f, 0.0f, 0.0f};
    ObjectiveKind kind = ObjectiveKind::HoldArea;
    // The members of the squads assigned to it, kept as they join and leave
    // (BotSquad's membership operations), so letting a squad go subtracts
    // what it added.
    uint8_t assigned = 0;
    uint8_t wanted = 0;
    float radius = 0.0f;
    std::list<BotSquad*> squads;
    // The flag record's index for a flag objective, else -1. An index,
    // since the flag table grows while objectives point at it.
    int32_t target = -1;
    uint8_t active = 0;
};

struct SpottedRecord {
    Soldier* soldier;
    Vector3 position;  // last known, z always 0
};
