// Loose body parts a soldier collects: reattached at once when the bone is
// missing, else carried as spares by bone index.
#include <list>
#include <vector>

#include "gfx/models/model_node.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

// The node itself is added to its descendants, so the whole part becomes visible and not just what
// hangs below it.
void ShowTree(ModelNode* node) {
    std::list<ModelNode*> nodes;
    node->CollectDescendants(nodes);
    nodes.push_back(node);
    for (ModelNode* n : nodes) n->SetHidden(false);
}

// The upper arm a forearm hangs from, or -1 for the other bones.
int ForearmParent(int bone) {
    if (bone == kBoneRLowerArm) return kBoneRUpperArm;
    if (bone == kBoneLLowerArm) return kBoneLUpperArm;
    return -1;
}

}  // namespace

// Answers 1 when the part can be fitted to the body now, 2 when it can be carried as a spare, and
// 0 when it is of no use.
int Soldier::CanPickUpBodyPart(const std::string& part) {
    if (vehicleMode == kDriving) return 0;
    const int bone = BoneIndexFromName(part);
    // Turning the index back into a name shows whether the name really belongs to that bone.
    const bool known = part == BoneNameFromIndex(bone);
    if (known && (bone == kBoneHead || bone == kBoneRUpperArm || bone == kBoneLUpperArm)) {
        if (!Bone(part.c_str())) return 1;
    } else if (known && ForearmParent(bone) >= 0) {
        // A forearm fits only while its upper arm is there to hang from; otherwise it can still
        // become a spare.
        if (!Bone(part.c_str()) && Bone(BoneNameFromIndex(ForearmParent(bone)))) return 1;
    }
    return spareParts[bone] ? 0 : 2;
}

// Every check comes before the first change, so on false the part is untouched and the caller
// still has it. An empty parent name means the model's root.
bool Soldier::AttachBodyPart(LooseBodyPart* part, int bone) {
    if (!part || !part->node) return false;
    const char* parentName = BoneParentName(bone);
    ModelNode* parent = *parentName ? Bone(parentName) : model.GetRootNode();
    if (!parent) return false;
    if (!world) return false;
    ScopedLock hold(world->lock);
    part->node->AttachTo(parent, true, false, true);
    if (part->collision) collision.AttachPart(static_cast<CollisionPart*>(part->collision), parent);
    // The soldier's collision set has the shape now, so the loose part lets go of it.
    part->collision = nullptr;
    ShowTree(part->node);
    animation.RebindBone(part->node, &model);
    return true;
}

// Fitted parts are gathered first and released by the world afterwards. Without a world no part
// can attach, so the list stays empty.
void Soldier::ReattachSpareBodyParts() {
    std::vector<LooseBodyPart*> fitted;
    AttachSpareBodyParts(&fitted);
    if (world)
        for (LooseBodyPart* part : fitted) world->ReleaseLooseBodyPart(part);
}

void Soldier::AttachSpareBodyParts(std::vector<LooseBodyPart*>* fitted) {
    // Upper arms come before their forearms, so a spare forearm can hang from an arm fitted
    // earlier in the same pass.
    for (int bone : {kBoneHead, kBoneRUpperArm, kBoneRLowerArm, kBoneLUpperArm, kBoneLLowerArm}) {
        LooseBodyPart* part = spareParts[bone];
        if (!part || Bone(BoneNameFromIndex(bone))) continue;
        if (!AttachBodyPart(part, bone)) continue;
        fitted->push_back(part);
        // The slot is emptied only after a successful fit; a part that could not attach stays a
        // spare for a later try.
        spareParts[bone] = nullptr;
    }
}
