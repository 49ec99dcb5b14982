#pragma once
// A player at the controls of a running game, headless: each frame it
// looks at the world as a player would (where the enemies, the loose body
// parts and its own soldier are) and answers with the keys and mouse moves
// of the bound actions, through the fake input devices. It walks to a
// point or hunts the enemy side, turns with the mouse, fires with the left
// button when its aim is on a target, collects body parts, answers the
// dialogue's waiting lines with a key, and jumps when it gets stuck.
#include <set>

#include "core/math/vector.h"

class CameraPair;
struct LooseBodyPart;
class Soldier;
class World;

class ScriptedPlayer {
public:
    enum class Goal {
        ClearEnemies,  // hunt down every living enemy soldier
        RaiseArmy,     // fight off enemies nearby, collect the parts they leave
        ReachArea,     // walk to a point, shooting back on the way
    };

    ScriptedPlayer(Goal goal, const Vector3& area) : goal(goal), area(area) {}

    // Sets the input the next poll reads: call before the frame's poll.
    void Drive(World& world, const CameraPair& cameras, float dt);
    // Every key and button let go.
    static void ReleaseAll();

    // Seconds the player's soldier spent shooting.
    float GetSecondsFiring() const { return secondsFiring; }

private:
    struct Intent {
        bool hasLook = false;
        Vector3 look;  // the point to aim at
        bool hasWalk = false;
        Vector3 walk;  // the point to walk to
        bool fire = false;
        bool melee = false;
    };
    Intent Decide(World& world, Soldier& player);
    void Steer(const Intent& intent, Soldier& player, const CameraPair& cameras, float dt);
    void AnswerDialogue(World& world);

    Goal goal;
    Vector3 area;
    int frame = 0;
    float secondsFiring = 0.0f;
    // Stuck detection: where the soldier was when the walk was last checked.
    Vector3 lastCheck{0.0f, 0.0f, 0.0f};
    float checkTimer = 0.0f;
    float unstickTimer = 0.0f;
    int unstickSide = 1;
    float lastDt = 0.0f;
    // The part walked to, and the parts given up on.
    const LooseBodyPart* chased = nullptr;
    float chaseTime = 0.0f;
    std::set<const LooseBodyPart*> unreachable;
};
