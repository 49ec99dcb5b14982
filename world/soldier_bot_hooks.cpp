// The bot reactions to harm and death; the bot code replaces these.
#include "world/soldier.h"

void Soldier::ReactToAttack(PositionedObject*) {}
void Soldier::NotifyAiOfDeath(const Projectile*) {}
