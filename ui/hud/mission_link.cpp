/*
 * Defines the mission hooks with empty bodies, so no argument is read.
 */
#include "ui/hud/mission_link.h"

void MissionAttach(MissionScript*, World*, CGameUI*, CameraPair*) {}
void MissionReset(MissionScript*) {}
void MissionUpdate(MissionScript*, float) {}
void MissionDrawSoldierCounter(MissionScript*, float) {}
