#pragma once
// What the HUD and the game screen ask of the campaign mission script.
// The mission scripts join later; until then these do nothing (a null
// script does nothing as well).
class CameraPair;
class CGameUI;
class MissionScript;
class World;

void MissionAttach(MissionScript* missions, World* world, CGameUI* ui, CameraPair* cameras);
void MissionReset(MissionScript* missions);
void MissionUpdate(MissionScript* missions, float dt);
void MissionDrawSoldierCounter(MissionScript* missions, float alpha);
