// The goal objectives of each side, which the level file, the missions and
// the level editor read and change.
#include "ai/side_goals.h"

#include <algorithm>

#include "ai/bot_director.h"
#include "world/world.h"

std::vector<SideObjective>* SideObjectivesOf(World& world, int side) {
    BotDirector* bots = BotsOf(&world);
    SideCommander* commander = bots ? bots->CommanderOf(side) : nullptr;
    return commander ? &commander->objectives : nullptr;
}

SideObjective* AddGoal(World& world, int side, const Vector3* position, int minimum, float radius) {
    if (side < 0 || side >= world.GetSideCount()) return nullptr;
    BotDirector* bots = BotsOf(&world);
    return bots ? bots->AddGoal(side, *position, minimum, radius) : nullptr;
}

void RemoveObjective(World& world, SideObjective* objective) {
    BotDirector* bots = BotsOf(&world);
    if (!bots) return;
    for (SideCommander& commander : bots->GetSideCommanders()) {
        std::vector<SideObjective>& list = commander.objectives;
        if (list.empty() || objective < &list.front() || objective > &list.back()) continue;
        const int removed = static_cast<int>(objective - &list.front());
        list.erase(list.begin() + removed);
        // Squads hold objective indices: the ones after it move down, and
        // the squads of the removed one go idle.
        for (BotSquad& squad : commander.squads) {
            if (squad.objectiveIndex == removed) {
                squad.objectiveIndex = -1;
                squad.order = IdleOrderOfSide(commander.side);
            } else if (squad.objectiveIndex > removed) {
                --squad.objectiveIndex;
            }
        }
        return;
    }
}

int CountObjectives(World& world) {
    BotDirector* bots = BotsOf(&world);
    if (!bots) return 0;
    int count = 0;
    for (const SideCommander& commander : bots->GetSideCommanders())
        count += static_cast<int>(commander.objectives.size());
    return count;
}
