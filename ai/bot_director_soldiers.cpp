// The director as the soldiers' bots: the bot half it makes for each
// soldier, and what the world tells it of one (a frame's step, a blow, a
// bomb stuck to him, a target or a vehicle that goes).
#include "ai/bot_director.h"
#include "ai/soldier_bot.h"
#include "world/soldier.h"

namespace {

void DeleteSoldierBot(SoldierBot* bot) { delete bot; }

}  // namespace

SoldierBotPtr BotDirector::NewSoldierBot(Soldier* soldier) {
    return SoldierBotPtr(new SoldierBot(*soldier), &DeleteSoldierBot);
}

// Evading lasts from the bot think that set it (dodging, making room) to
// the soldier's think step of the next frame: each bot think decides anew.
void BotDirector::SoldierThought(Soldier* soldier) {
    soldier->ai->moveFlags &= static_cast<uint8_t>(~kBotEvading);
}

void BotDirector::SoldierHurt(Soldier* soldier, PositionedObject* source) { soldier->ai->ReactToAttack(source); }

void BotDirector::BombAttached(Soldier* soldier, Projectile* bomb) {
    soldier->ai->stateFlags |= kBotBombAttached;
    soldier->ai->threatProjectile = bomb;
}

void BotDirector::ForgetTarget(Soldier* soldier, const std::vector<Soldier*>& soldiers) {
    for (Soldier* other : soldiers)
        if (other->ai->target == soldier) other->ai->target = nullptr;
}

void BotDirector::ForgetVehicle(const Vehicle* vehicle, const std::vector<Soldier*>& soldiers) {
    for (Soldier* s : soldiers)
        if (s->ai->cover == vehicle && (s->ai->moveFlags & kBotVehicleCover)) {
            s->ai->cover = nullptr;
            s->ai->moveFlags &= static_cast<uint8_t>(~(kBotVehicleCover | kBotToHideSpot));
        }
}
