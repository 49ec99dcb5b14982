/*
 * Gives test worlds their missing sides and a bot commander for each, and lets tests look up squad
 * membership and kill soldiers through the normal damage path.
 */
#include "world_bots_fixture.h"

#include <algorithm>

#include "ai/bot_director.h"
#include "ai/side_commander.h"

void WorldBotsTest::SetUpBots(int sides) {
    while (world->GetSideCount() < sides) world->AddSide();
    BotsOf(world.get())->SetUpLevel(world.get(), ground);
}

int WorldBotsTest::SquadListings(const Soldier* soldier, int side) {
    SideCommander* commander = BotsOf(world.get())->CommanderOf(side);
    if (!commander) return 0;
    int count = 0;
    // Counts every entry, so a soldier listed twice gives 2.
    for (const BotSquad& squad : commander->squads)
        if (!squad.removed) count += static_cast<int>(std::count(squad.members.begin(), squad.members.end(), soldier));
    return count;
}

void WorldBotsTest::Kill(Soldier* soldier) {
    Attack blow;
    blow.position = *soldier->GetPosition();
    blow.amount = 1000.0f;
    soldier->TakeDamage(blow);
}
