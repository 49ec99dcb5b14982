// The world's side of the bot AI: the goal objectives of each side, which
// the level file, the missions and the level editor read and change.
#include <algorithm>

#include "ai/bot_director.h"
#include "world/world.h"

std::vector<SideObjective>* World::GetSideCommander(int side) {
    SideCommander* commander = bots.CommanderOf(side);
    return commander ? &commander->objectives : nullptr;
}

SideObjective* World::AddGoal(int side, const Vector3* position, int minimum, float radius) {
    if (!ValidSide(side)) return nullptr;
    SideCommander* commander = bots.CommanderOf(side);
    if (!commander) return nullptr;
    bots.AddObjective(side, static_cast<int>(ObjectiveKind::HoldArea), minimum, radius, *position, true, -1,
                      Vector3{0.0f, 0.0f, 0.0f});
    return &commander->objectives.back();
}

void World::RemoveObjective(SideObjective* objective) {
    for (SideCommander& commander : bots.GetSideCommanders()) {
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

int World::CountObjectives() {
    int count = 0;
    for (const SideCommander& commander : bots.GetSideCommanders())
        count += static_cast<int>(commander.objectives.size());
    return count;
}
