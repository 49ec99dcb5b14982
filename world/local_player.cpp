/*
 * Defines the player pointer, null at start, and the control switch, initially on.
 */
#include "world/local_player.h"

Soldier* g_LocalPlayer = nullptr;
bool g_PlayerControlEnabled = true;
