// The soldier pass's deaths and melee hits tear soldiers apart.
#include "physics/soldier_pass_links.h"

#include "physics/body_part_hits.h"

void DetachAllBodyPartsLink(Soldier* soldier) { DetachAllBodyParts(soldier); }
void HandleBodyPartHitLink(Soldier* soldier, const char* part, int mode) {
    HandleBodyPartHit(soldier, part, mode, nullptr, nullptr);
}
