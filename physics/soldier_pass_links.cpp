// Until limbs can be torn off, a soldier stays in one piece.
#include "physics/soldier_pass_links.h"

void DetachAllBodyPartsLink(Soldier*) {}
void HandleBodyPartHitLink(Soldier*, const char*, int) {}
