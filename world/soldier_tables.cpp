// The soldier's bone and limb names and the lightning colour of each type.
#include <cstring>

#include "world/soldier.h"

namespace {

struct BoneEntry {
    const char* name;
    const char* parent;  // "" hangs under the model's root
};

// The order here is the bone index that the functions below take and return, so moving an entry
// changes which bone an index means.
const BoneEntry kBones[kSoldierBoneCount] = {
    {"Head", "Chest"},         {"Chest", "Hip"},          {"Hip", ""},
    {"RUpperArm", "Chest"},    {"RLowerArm", "RUpperArm"}, {"LUpperArm", "Chest"},
    {"LLowerArm", "LUpperArm"}, {"RUpperLeg", "Hip"},      {"RLowerLeg", "RUpperLeg"},
    {"LUpperLeg", "Hip"},      {"LLowerLeg", "LUpperLeg"},
};

// The five bones with limb health, in limb-index order.
const char* const kLimbs[kLimbCountForSoldier] = {"Head", "RUpperArm", "RLowerArm", "LUpperArm", "LLowerArm"};

}  // namespace

// An unknown name gives 0, the same result as "Head".
int BoneIndexFromName(const std::string& name) {
    for (int i = 0; i < kSoldierBoneCount; ++i)
        if (name == kBones[i].name) return i;
    return 0;
}

const char* BoneNameFromIndex(int index) {
    if (index < 0 || index >= kSoldierBoneCount) return kBones[0].name;
    return kBones[index].name;
}

// An index out of range answers as the head does, with "Chest"; index 2, the hip, gives the empty
// string.
const char* BoneParentName(int index) {
    if (index < 0 || index >= kSoldierBoneCount) return kBones[0].parent;
    return kBones[index].parent;
}

// Returns -1 for a bone without limb health, such as "Chest"; "LUpperArm" gives 3, which differs
// from its bone index 5.
int GetLimbIndex(const std::string& name) {
    for (int i = 0; i < kLimbCountForSoldier; ++i)
        if (name == kLimbs[i]) return i;
    return -1;
}

// Type 3 has no case of its own and gets white, as does any other number without one.
void GetSoldierTypeColour(Vector3* out, int type) {
    switch (type) {
    case 0: *out = Vector3{1.0f, 1.0f, 0.1f}; break;
    case 1: *out = Vector3{1.0f, 0.1f, 0.1f}; break;
    case 2: *out = Vector3{1.0f, 0.5f, 0.1f}; break;
    case 4: *out = Vector3{0.1f, 0.1f, 1.0f}; break;
    default: *out = Vector3{1.0f, 1.0f, 1.0f}; break;
    }
}
