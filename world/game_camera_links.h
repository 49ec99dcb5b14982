#pragma once
// What the game camera asks of the world queries and the bots.
#include "core/math/types.h"

class Soldier;
class World;

// The aim ray from the camera toward far (every world list, ignoring the
// player): the first hit point, and the soldier hit first, if any.
bool CastAimRay(World* world, const Vector3& from, const Vector3& far, const Soldier* ignore, Vector3* hit,
                Soldier** soldierHit);
// The segment from to to against the terrain only.
bool CastTerrainSegment(World* world, const Vector3& from, const Vector3& to, Vector3* hit);
// A living side-0 soldier to take over near a point, or null.
Soldier* FindTakeoverSoldier(World* world, const Vector3& near);
// The soldier's squad chooses its leader again.
void ChooseSquadLeaderOf(Soldier* soldier);
// The soldier's side, or -1.
int SoldierSideOf(Soldier* soldier);
