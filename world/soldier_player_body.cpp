// The player view of a live soldier. The soldier class has not joined the
// world yet, so no soldier can be viewed: every caller handles null (no
// local player) already.
#include "world/player_body.h"

std::unique_ptr<PlayerBody> MakePlayerBody(Soldier*) { return nullptr; }
