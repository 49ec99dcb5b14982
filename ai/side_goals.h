#pragma once
// The goal objectives of each side's commander, which the level file, the
// missions and the level editor read and change.
#include <vector>

#include "ai/bot_records.h"

class World;

// The objective list of a side's commander; null for a side without one.
std::vector<SideObjective>* SideObjectivesOf(World& world, int side);
// A hold-area objective of that side; null for a bad side.
SideObjective* AddGoal(World& world, int side, const Vector3* position, int minimum, float radius);
void RemoveObjective(World& world, SideObjective* objective);
int CountObjectives(World& world);
