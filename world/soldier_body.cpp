// A soldier's construction, set-up by type and side, and its slots.
#include <cmath>

#include "core/helpers/orientation.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/sys/string_utils.h"
#include "gfx/models/model_node.h"
#include "platform/renderer.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

// Lives at file scope because GetTransform hands out its address.
const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Side 1 wears the second skin set: the type's own skin and its swap.
struct SkinSwap {
    int type;
    const char* own;
    const char* swap;
};
// A type without a row here, such as 3, keeps its own skin on side 1 too.
const SkinSwap kSideOneSkins[] = {
    {0, "gun_good.png", "data\\models\\characters\\gun_evil.png"},
    {1, "rocket_good.png", "data\\models\\characters\\rocket_evil.png"},
    {2, "flame_good.png", "data\\models\\characters\\flame_evil.png"},
    {4, "grenade_good.png", "data\\models\\characters\\grenade_evil.png"},
};

}  // namespace

// The bot record is made in the body, once every member is constructed, since it is given this.
// Health stays 0 and the mode kNotSetUp until Setup runs.
Soldier::Soldier(World* owner, int soldierType) : world(owner), type(soldierType) { ai = SoldierNewBot(world, this); }

Soldier::~Soldier() {
    collision.Release();
    animation.StopAll();
}

// The pointer leads into the root node, not to a copy, so it should not be kept across a reload of
// the model.
const Matrix4* Soldier::GetTransform() {
    ModelNode* root = model.GetRootNode();
    return root ? &root->GetWorldMatrix() : &kIdentity;
}

void Soldier::SetTransform(const Matrix4* m) {
    if (ModelNode* root = model.GetRootNode()) root->SetTransform(*m, false);
}

const SoldierType* Soldier::GetType() const { return SoldierTypeTable::Get(type); }

Weapon* Soldier::GetCurrentWeapon() const {
    // An unarmed soldier has index 0 and an empty list, which gives null here; callers must test
    // for it.
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[currentWeapon];
}

bool Soldier::HasFullBodyPartSet() const {
    for (const LooseBodyPart* part : spareParts)
        if (!part) return false;
    return true;
}

float Soldier::GetBodyPartHealth(const std::string& bone) const {
    const int limb = GetLimbIndex(bone);
    return limb < 0 ? 99.0f : limbHealth[limb];
}

void Soldier::Setup(int newType, int newSide, int, int) {
    // A soldier set up again is a new one to the bots too. His squad must let
    // him go before his new bot half below forgets it: a squad still listing
    // him would step him twice and keep him after the world frees him.
    SoldierLeaveBots(world, this);
    type = newType;
    side = newSide;
    const SoldierType* t = GetType();
    // A type without a table row gets no health and so counts as dead, though its limbs take the
    // default values.
    health = t ? t->health : 0.0f;
    for (int i = 0; i < kLimbCountForSoldier; ++i) limbHealth[i] = t ? t->limbHealth[i] : kLimbHealth[i];
    currentWeapon = 0;
    vehicleMode = kOnFoot;
    // Set directly, not through EndAction, so a soldier set up in the middle of a reload or
    // wind-up does not finish it.
    action = kActionIdle;
    actionTimer = 0.0f;
    regenerating = false;
    regenerationDelay = 0.0f;
    scrapTimer = 0.0f;
    controllable = true;
    meleeActive = false;
    fireRequested = false;
    shotsRequested = 0;
    motion.walkSpeed = 0.0f;
    motion.walkAcceleration = 0.0f;
    motion.velocity = Vector3{0.0f, 0.0f, 0.0f};
    motion.forces.clear();
    motion.timedForces.clear();
    motion.frozen = 0;
    motion.onGround = 0;
    motion.onObject = 0;
    // Both look directions start at the current heading, so the head has no turn left to make.
    wantedLookDirection = motion.heading;
    lookDirection = motion.heading;
    ai = SoldierNewBot(world, this);
    heldPart = nullptr;
    for (float& flash : hitFlash) flash = 0.0f;

    GiveTypeWeapons();

    const bool loaded = t && model.Load(t->model, true, false, true);
    // Released whether or not the load worked: the collision body is built from the model, and
    // after a failed load the soldier has none.
    collision.Release();
    if (loaded) collision.Create(model, PathGetFileName(t->model), nullptr);
    animation.SetModel(&model);
    animation.Update(0.0f);
    animation.StopAll();
    moveAnimation.clear();
    if (side == 1 && loaded) ApplySideSkins();

    if (world) world->MarkChanged(kChangedSoldiers);
    // Only the slots are emptied; the parts belong to the world and are not freed here.
    for (LooseBodyPart*& part : spareParts) part = nullptr;
}

void Soldier::ApplySideSkins() {
    for (const SkinSwap& skin : kSideOneSkins) {
        if (skin.type != type) continue;
        Texture colour;
        // If the swap texture fails to load, the model keeps its own skin.
        if (colour.Load(skin.swap, kTextureAsFile, true, true)) model.ReplaceTextureWithNormalMap(skin.own, colour);
    }
}
