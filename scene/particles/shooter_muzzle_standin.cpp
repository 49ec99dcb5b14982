// Stand-in until soldiers land: no shooter carries a weapon yet, so a
// muzzle flash keeps the position its owner gives it. The real answer is
// Soldier::GetMuzzlePoint.
#include "scene/particles/particle_world.h"

bool GetShooterMuzzlePoint(Soldier*, Vector3*) { return false; }
