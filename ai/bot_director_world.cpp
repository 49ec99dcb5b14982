// The director as the world's WorldBots: a level's start with its goals,
// the goals the level file keeps, the squad leader the camera asks for,
// and the director a new world owns.
#include "ai/bot_director.h"

#include "ai/bot_squad.h"
#include "ai/soldier_bot.h"
#include "world/level_file.h"
#include "world/soldier.h"
#include "world/world.h"

std::unique_ptr<WorldBots> MakeBotDirector() { return std::make_unique<BotDirector>(); }

BotDirector* BotsOf(World* world) { return world ? static_cast<BotDirector*>(world->bots.get()) : nullptr; }

// The goals follow the set-up, which builds the commanders that hold them
// (read before it, they would be dropped with the old commanders); then
// idle squads take them.
void BotDirector::StartLevel(World* newWorld, const std::vector<LevelGoal>& goals) {
    SetUpLevel(newWorld);
    for (const LevelGoal& goal : goals)
        if (newWorld && goal.side >= 0 && goal.side < newWorld->GetSideCount())
            AddGoal(goal.side, goal.position, goal.minimum, goal.radius);
    for (SideCommander& commander : commanders) {
        commander.AssignIdleSquads();
        commander.SweepRemovedSquads();
    }
}

SideObjective* BotDirector::AddGoal(int side, const Vector3& position, int minimum, float radius) {
    SideCommander* commander = CommanderOf(side);
    if (!commander) return nullptr;
    AddObjective(side, static_cast<int>(ObjectiveKind::HoldArea), minimum, radius, position, true, -1,
                 Vector3{0.0f, 0.0f, 0.0f});
    return &commander->objectives.back();
}

// The level's goals only: a flag's own hold area comes from the flag.
void BotDirector::AppendLevelGoals(int side, std::vector<LevelGoal>* out) {
    const SideCommander* commander = CommanderOf(side);
    if (!commander) return;
    for (const SideObjective& o : commander->objectives)
        if (o.kind == ObjectiveKind::HoldArea && o.target < 0)
            out->push_back(LevelGoal{side, o.wanted, o.radius, o.position});
}

void BotDirector::ChooseSquadLeaderOf(Soldier* soldier) {
    if (soldier && soldier->ai->squad) soldier->ai->squad->ChooseLeader();
}
