// The world's soldiers: adding, respawning and finding them, their two
// steps of the frame, and what the scene reads of them.
#include <algorithm>

#include "world/local_player.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/weapon.h"
#include "world/world.h"

Soldier* World::AddSoldier(int type, int side, const Vector3* position, float yaw) {
    if (side < 0 || side >= kMaxSides) return nullptr;
    ScopedLock hold(lock);
    Soldier* soldier = new Soldier(this, type);
    soldier->Setup(type, side, 1, 1);
    soldier->SetPosition(position);
    soldier->SetYaw(yaw);
    while (GetSideCount() <= side) AddSide();
    sides[side].push_back(soldier);
    soldiers.push_back(soldier);
    MarkChanged(kChangedSoldiers);
    SoldierJoinBots(this, soldier);
    return soldier;
}

bool World::RespawnSoldier(const Vector3* position, int side, int type) {
    if (side < 0 || side >= kMaxSides) return false;
    if (!ReuseDeadSoldier(position, side, type)) {
        AddSoldier(type, side, position, 0.0f);
        MarkChanged(kChangedSoldiers);
        return false;
    }
    // His set-up loaded his model afresh and gave him new weapons: the
    // pools held the freed nodes, so they are rebuilt before the next
    // draw, with no lock held (the pool thread takes the pool lock, then
    // the world's).
    RebuildPoolNow(kChangedSoldiers | kChangedWeapons | kChangedGrenades);
    return true;
}

bool World::ReuseDeadSoldier(const Vector3* position, int side, int type) {
    ScopedLock hold(lock);
    for (std::vector<Soldier*>& list : sides)
        for (Soldier* soldier : list) {
            if (soldier->health > 0.0f || soldier == GetLocalPlayer()) continue;
            SoldierLeaveSideList(this, soldier);
            // The bot director keeps the lists once it is there; until then
            // the move is made here.
            for (std::vector<Soldier*>& from : sides) {
                auto it = std::find(from.begin(), from.end(), soldier);
                if (it != from.end()) {
                    *it = from.back();
                    from.pop_back();
                }
            }
            while (GetSideCount() <= side) AddSide();
            sides[side].push_back(soldier);
            soldier->SetPosition(position);
            // A shell's fire on his old body stays where it burns.
            particles.LetGoOfNodes(soldier->model.GetRootNode());
            soldier->Setup(type, side, 1, 1);
            SoldierJoinBots(this, soldier);
            return true;
        }
    return false;
}

Soldier* World::FindDeadSoldier() {
    for (std::vector<Soldier*>& list : sides)
        for (Soldier* soldier : list)
            if (soldier->health <= 0.0f) return soldier;
    return nullptr;
}

float World::SoldierStep(const Soldier* soldier, float unitStep, float playerStep) const {
    return soldier == GetLocalPlayer() && g_PlayerControlEnabled ? playerStep : unitStep;
}

void World::ThinkSoldiers(float unitStep, float playerStep) {
    // Soldiers added during the walk are stepped too.
    for (size_t i = 0; i < soldiers.size(); ++i)
        if (soldiers[i]->IsAlive()) soldiers[i]->Think(SoldierStep(soldiers[i], unitStep, playerStep));
}

void World::UpdateSoldiers(float unitStep, float playerStep) {
    for (size_t i = 0; i < soldiers.size(); ++i)
        if (soldiers[i]->IsAlive()) soldiers[i]->Update(SoldierStep(soldiers[i], unitStep, playerStep));
}

void World::DeleteSoldiers() {
    ScopedLock hold(lock);
    // The camera lets go of the player (its squad choosing a leader again)
    // while the soldier still exists.
    if (GetLocalPlayer()) SetLocalPlayer(nullptr);
    for (Soldier* soldier : soldiers) {
        projectiles.ForgetOwner(soldier);
        delete soldier;
    }
    soldiers.clear();
}

void World::GatherSoldierModels(std::vector<CullModelEntry>& out) {
    for (Soldier* soldier : soldiers) out.push_back(CullModelEntry{&soldier->collision, &soldier->model});
}

void World::GatherSoldierNodes(std::vector<ModelNode*>& out) {
    for (Soldier* soldier : soldiers)
        if (ModelNode* root = soldier->model.GetRootNode()) out.push_back(root);
}

void World::GatherSoldierCasters(std::vector<ShadowCaster>& out) {
    for (Soldier* soldier : soldiers) {
        if (!soldier->model.GetRootNode()) continue;
        ShadowCaster caster;
        caster.position = soldier->motion.position;
        caster.health = soldier->health;
        caster.root = soldier->model.GetRootNode();
        out.push_back(caster);
    }
}

void World::GatherCarriedWeaponNodes(std::vector<ModelNode*>& out) {
    for (Soldier* soldier : soldiers)
        for (Weapon* weapon : soldier->weapons)
            if (ModelNode* root = weapon->model.GetRootNode()) out.push_back(root);
}
