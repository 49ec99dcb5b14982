#pragma once
// What the soldier pass asks of the body-part hits: a soldier killed by a
// fall comes apart, a soldier struck by a melee blow may lose the limb.
class Soldier;

void DetachAllBodyPartsLink(Soldier* soldier);
// mode 2: a melee blow.
void HandleBodyPartHitLink(Soldier* soldier, const char* part, int mode);
