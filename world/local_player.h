#pragma once
// The soldier the player controls (null when none). The game camera sets
// it; the level loader makes the first soldier of the file the player.
class Soldier;

extern Soldier* g_LocalPlayer;
// Whether the player's control of that soldier is on.
extern bool g_PlayerControlEnabled;
