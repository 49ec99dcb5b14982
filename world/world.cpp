/*
 * Creates, owns and deletes the objects of a level and keeps the lists that refer to them
 * consistent. Changes to the object lists run under the world lock, and a removal first drops the
 * other references to an object, then deletes it. Emptying the world has a fixed order: renderer
 * threads stop, render pools empty, and only then is the lock taken for the lists. Functions that
 * change objects, vehicles or body parts also record that through MarkChanged.
 */
#include "world/world.h"

#include <algorithm>
#include <cmath>

#include "audio/synth/synth_sounds.h"
#include "core/helpers/data_text.h"
#include "core/helpers/erase_one.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "gfx/shared_ui.h"
#include "physics/collision_body.h"
#include "scene/trees/tree.h"
#include "scene/visibility_updater.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/local_player.h"
#include "world/soldier.h"
#include "world/vehicle.h"
#include "world/world_renderer_link.h"

// Compared character for character, so a path with different case or slashes does not make a
// control point.
const char* const kFlagBaseModel = "data\\models\\objects\\flag_base.mbm";

namespace {

// Deletes item when list held it; a pointer the list does not hold is a
// caller's fault, reported rather than freed twice.
template <typename T>
void RemoveOwned(std::vector<T*>& list, T* item, const char* what) {
    // Null is ignored without a report; only a real pointer missing from the list counts as a
    // caller's fault.
    if (!item) return;
    if (!EraseOne(list, item)) {
        ReportDataProblem(std::string("world: ") + what + " to remove is not in the world");
        return;
    }
    delete item;
}

// A new four-cornered record at the end of list.
template <typename Area>
Area* AppendArea(std::vector<Area*>& list, const Vector3 corners[4]) {
    Area* area = new Area;
    std::copy(corners, corners + 4, area->corners);
    list.push_back(area);
    return area;
}

// Declared early because DeleteLooseBodyPart uses it before its definition in the second unnamed
// namespace, which is the same namespace within one source file.
void FreeNodeTree(ModelNode* node);

}  // namespace

World::World(WorldRenderer* renderer, std::unique_ptr<WorldBots> bots)
    : terrain(this), bots(std::move(bots)), renderer(renderer) {
    collision.world = this;
    collision.budgetMs = 1.0 / 240.0;
    particles.world = this;
    projectiles.SetWorld(this);
    descriptor.profileIndex = 0;  // a world starts with every number 0
    // A new world has side 0 from the start. Clear removes it too, so afterwards
    // GetSideSoldiers(0) gives null until AddSide is called.
    sides.emplace_back();
    visibility = new VisibilityUpdater(this);
    // Disabled while the frustums are added and the terrain is connected.
    visibility->SetEnabled(false);
    for (int i = 0; i < 7; ++i) visibility->AddFrustum();
    terrain.SetVisibilityUpdater(visibility);
    SetUnitsActive(true);
    dialogue.Start();
    // The world's shots and blasts are heard from the current camera.
    SetSynthListenerSource(&CurrentCameraPosition);
}

World::~World() {
    // The visibility thread ends before anything goes; the renderer's
    // threads stop before the lock is taken, since its pool thread takes the
    // pool lock, then this one.
    visibility->SetEnabled(false);
    delete visibility;
    visibility = nullptr;
    // The terrain is a member and outlives the updater, so it must let go of the pointer before
    // Clear works on the world.
    terrain.SetVisibilityUpdater(nullptr);
    RendererStopThreads(renderer);
    // The renderer threads are already stopped, so Clear does not start them again.
    Clear();
    delete scores;
    scores = nullptr;
    delete campaignKills;
    campaignKills = nullptr;
    // Comes after Clear, which still needs the renderer to empty the pools.
    RendererDetachWorld(renderer);
    renderer = nullptr;
    StopMusic(2.0f);
}

void World::Clear() {
    // The pool thread takes the pool lock, then this one: it stops and the
    // pools empty before the lock is taken, and it runs again afterwards.
    const bool threadsRan = RendererThreadsRunning(renderer);
    RendererStopThreads(renderer);
    EmptyRendererPools();
    ClearLists();
    if (threadsRan) RendererStartThreads(renderer);
}

// Has to be called without the world lock held, because the pool lock comes first in the lock
// order. A world without a renderer has nothing to empty.
void World::EmptyRendererPools() {
    if (!renderer) return;
    RendererClearPools(renderer, kAllRenderPools);
    RendererClearTreeBillboards(renderer);
}

void World::ClearLists() {
    // Held for the whole teardown while the Remove functions take it again, so the lock must be
    // re-entrant on one thread. The loops below end because each removal shortens its list; a null
    // entry would stay there, so none may be added.
    ScopedLock hold(lock);
    DeleteSoldiers();
    while (!vehicles.empty()) RemoveVehicle(vehicles.back());
    while (!genericObjects.empty()) RemoveGenericObject(genericObjects.back());
    while (!spawns.empty()) RemoveSpawn(spawns.back());
    while (!waterQuads.empty()) RemoveWaterQuad(waterQuads.back());
    while (!grassAreas.empty()) RemoveGrassArea(grassAreas.back());
    while (!treeAreas.empty()) RemoveTreeArea(treeAreas.back());
    projectiles.Clear();
    particles.Clear();
    sides.clear();
    // The ground lists only refer to items, so they are emptied before DestroyItems frees what
    // they point to.
    groundGrenades.clear();
    groundWeapons.clear();
    DestroyItems();
    for (Tree* tree : trees) delete tree;
    trees.clear();
    flags.clear();
    controlPoints.clear();
    while (!looseParts.empty()) DeleteLooseBodyPart(looseParts.back());
    groundParts.clear();
    for (LooseBodyPart* part : debrisA) delete part;
    for (LooseBodyPart* part : debrisB) delete part;
    debrisA.clear();
    debrisB.clear();
    // Last: the bots let go of the squads and soldiers of the level.
    if (bots) bots->ClearLevel();
}

void World::LoadTerrain(const char* file) {
    ScopedLock hold(lock);
    terrain.Load(file);
}

void World::AddSide() {
    ScopedLock hold(lock);
    sides.emplace_back();
}

// Takes ownership of a non-null object made with new. Unlike CreateGenericObject it neither
// registers a control point nor marks the objects as changed.
void World::AddGenericObject(GenericObject* object) {
    ScopedLock hold(lock);
    genericObjects.push_back(object);
}

GenericObject* World::CreateGenericObject(const std::string& model, const Vector3* position, float yaw) {
    // Refused before anything is allocated, so a bad path leaves the world as it was and the
    // caller gets null.
    if (!IsDataFilePath(model)) {
        ReportDataProblem("world: the object model \"" + model + "\" is not a file under data\\");
        return nullptr;
    }
    ScopedLock hold(lock);
    GenericObject* object = new GenericObject(this);
    object->LoadModel(model, 1.0f);
    object->SetPosition(position);
    object->SetYaw(yaw);
    genericObjects.push_back(object);
    // A second reference, not a second owner: the object is deleted through genericObjects alone.
    if (model == kFlagBaseModel) controlPoints.push_back(object);
    MarkChanged(kChangedObjects);
    return object;
}

void World::RemoveGenericObject(GenericObject* object) {
    ScopedLock hold(lock);
    // Whoever stands on it falls (the level editor deletes objects while
    // the world runs).
    for (Soldier* soldier : soldiers)
        if (soldier->supportObject == object) {
            // Both fields are reset together; the pointer would otherwise outlive the object
            // deleted below.
            soldier->supportObject = nullptr;
            soldier->motion.onObject = 0;
        }
    // Must precede RemoveOwned, which frees the object.
    EraseOne(controlPoints, object);
    RemoveOwned(genericObjects, object, "generic object");
    MarkChanged(kChangedObjects);
}

void World::AddVehicle(Vehicle* vehicle) {
    ScopedLock hold(lock);
    vehicles.push_back(vehicle);
}

Vehicle* World::CreateVehicle(int type, const Vector3* position, float yaw) {
    ScopedLock hold(lock);
    Vehicle* vehicle = new Vehicle(this, type);
    // The position goes first, since Vehicle::SetYaw builds the model transform from the body
    // position.
    vehicle->SetPosition(position);
    vehicle->SetYaw(yaw);
    vehicles.push_back(vehicle);
    MarkChanged(kChangedVehicles);
    return vehicle;
}

void World::RemoveVehicle(Vehicle* vehicle) {
    ScopedLock hold(lock);
    ForgetVehicle(vehicle);
    // A shell's fire burning on it stays where it was.
    if (std::find(vehicles.begin(), vehicles.end(), vehicle) != vehicles.end())
        particles.LetGoOfNodes(vehicle->model.GetRootNode());
    // A pointer the world does not hold skips the dereference above and is reported here instead
    // of being deleted.
    RemoveOwned(vehicles, vehicle, "vehicle");
    MarkChanged(kChangedVehicles);
}

// The record takes over the node tree and the collision part; DeleteLooseBodyPart frees both.
// Without a state the body keeps its default values.
LooseBodyPart* World::AddLooseBodyPart(ModelNode* part, const RigidBody* state, CollisionInstance* collision,
                                       int soldierType, float burnTime) {
    ScopedLock hold(lock);
    LooseBodyPart* record = new LooseBodyPart;
    record->node = part;
    if (state) record->body = *state;
    record->collision = collision;
    record->soldierType = soldierType;
    record->burnTime = burnTime;
    if (part) part->SetHidden(false);
    // looseParts owns every record made here, while groundParts lists just those lying on the
    // ground. Picking up and dropping change only the second list.
    groundParts.push_back(record);
    looseParts.push_back(record);
    return record;
}

// The record stays in looseParts, so a carried part still belongs to the world and is freed by
// Clear.
void World::PickUpLooseBodyPart(LooseBodyPart* part) {
    ScopedLock hold(lock);
    EraseOne(groundParts, part);
}

void World::DropLooseBodyPart(LooseBodyPart* part, int soldierType, float burnTime) {
    if (!part) return;
    ScopedLock hold(lock);
    part->soldierType = soldierType;
    part->burnTime = burnTime;
    if (part->node) part->node->SetHidden(false);
    // The search keeps a part that is dropped twice from being listed twice.
    if (std::find(groundParts.begin(), groundParts.end(), part) == groundParts.end()) groundParts.push_back(part);
}

// Deletes the record alone. The node tree and collision part survive and become the caller's to
// free, unlike in DeleteLooseBodyPart.
void World::ReleaseLooseBodyPart(LooseBodyPart* part) {
    ScopedLock hold(lock);
    EraseOne(groundParts, part);
    RemoveOwned(looseParts, part, "body part");
}

void World::DeleteLooseBodyPart(LooseBodyPart* part) {
    ScopedLock hold(lock);
    EraseOne(groundParts, part);
    // Ownership is settled before anything is freed, so deleting the same part twice ends in a
    // report rather than a double free, because the pointer is only compared.
    if (!part || !EraseOne(looseParts, part)) {
        if (part) ReportDataProblem("world: body part to delete is not in the world");
        return;
    }
    // A shell's fire burning on it stays where it was.
    particles.LetGoOfNodes(part->node);
    FreeNodeTree(part->node);
    // The cast holds only if the collision passed to AddLooseBodyPart was a CollisionPart.
    if (part->collision) FreeCollisionPartTree(static_cast<CollisionPart*>(part->collision));
    delete part;
    MarkChanged(kChangedSoldiers);
}

// The world keeps ownership of the returned record; the pointer is valid until RemoveWaterQuad or
// Clear.
WaterQuad* World::AddWaterQuad(const Vector3 corners[4]) {
    ScopedLock hold(lock);
    return AppendArea(waterQuads, corners);
}

// The densities only wait for the level writer.
GrassArea* World::AddGrassArea(const Vector3 corners[4], float density) {
    ScopedLock hold(lock);
    GrassArea* area = AppendArea(grassAreas, corners);
    area->density = density;
    return area;
}

TreeArea* World::AddTreeArea(const Vector3 corners[4], float density) {
    ScopedLock hold(lock);
    TreeArea* area = AppendArea(treeAreas, corners);
    area->density = density;
    return area;
}

void World::RemoveWaterQuad(WaterQuad* quad) {
    ScopedLock hold(lock);
    RemoveOwned(waterQuads, quad, "water quad");
}

void World::RemoveGrassArea(GrassArea* area) {
    ScopedLock hold(lock);
    RemoveOwned(grassAreas, area, "grass area");
}

void World::RemoveTreeArea(TreeArea* area) {
    ScopedLock hold(lock);
    RemoveOwned(treeAreas, area, "tree area");
}

SpawnRecord* World::AddSpawn(const Vector3* firstPoint, int side, float interval, int count) {
    ScopedLock hold(lock);
    SpawnRecord* spawn = new SpawnRecord;
    spawn->points.push_back(*firstPoint);
    spawn->side = side;
    spawn->interval = interval;
    // A negative count becomes 0, so -3 is stored as no spawns remaining.
    spawn->remaining = std::max(count, 0);
    spawns.push_back(spawn);
    return spawn;
}

void World::RemoveSpawn(SpawnRecord* spawn) {
    ScopedLock hold(lock);
    RemoveOwned(spawns, spawn, "spawn record");
}

// Takes ownership of the tree, which ClearLists deletes; null is ignored.
void World::AddTree(Tree* tree) {
    if (!tree) return;
    ScopedLock hold(lock);
    trees.push_back(tree);
}

Tree* World::AddTree(std::unique_ptr<Tree> tree) {
    // The pointer gives up ownership before the list takes it, so the tree has one owner. An empty
    // pointer yields null.
    Tree* kept = tree.release();
    AddTree(kept);
    return kept;
}

Model* World::CreateGenericObject(const std::string& path, const Vector3& position, float yaw) {
    // Passing the address selects the overload that returns a GenericObject, so this is not a
    // recursive call. The scattered mark tells these objects from ones created directly.
    GenericObject* object = CreateGenericObject(path, &position, yaw);
    if (object) object->scattered = true;
    return object ? object->GetModel() : nullptr;
}

// Points into the sides vector, so a later AddSide or Clear can invalidate it; fetch it again
// rather than keep it.
std::vector<Soldier*>* World::GetSideSoldiers(unsigned side) {
    return side < sides.size() ? &sides[side] : nullptr;
}

// Returns the address of a live position, not a copy: the local player's when there is one, else
// the stored viewer position.
const Vector3* World::GetViewerPosition() {
    if (const Soldier* player = GetLocalPlayer()) return player->GetPosition();
    return &viewerPosition;
}

Soldier* World::GetLocalPlayer() const { return g_LocalPlayer; }

// The game camera follows the local player and sets its player flag.
void World::SetLocalPlayer(Soldier* soldier) { g_GameCamera.SetLocalPlayer(soldier); }

void ShowWorldText(const char*, int, int, const Vector3*) {}

void DrawGlobalModel() {
    if (Model* model = GetSharedModel()) model->Draw(false);
}

// The leading :: picks the free function; without it the method would call itself.
void World::DrawGlobalModel() { ::DrawGlobalModel(); }

LightingManager* World::GetLightingManager() { return RendererGetLightingManager(renderer); }

// Each output is optional: a null pointer skips that value.
void World::GetProceduralParams(float* tree, float* rock, float* grass) const {
    if (tree) *tree = treeDensity;
    if (rock) *rock = rockDensity;
    if (grass) *grass = grassValue;
}

void World::SetUnitsActive(bool on) {
    unitsActive = on;
    // Reaches just the soldiers present now; unitsActive keeps the setting itself. Frozen is the
    // opposite of on.
    for (Soldier* soldier : soldiers) {
        soldier->SetControllable(on);
        soldier->motion.frozen = on ? 0 : 1;
    }
}

void World::SetDialogueEnabled(bool on) {
    dialogueEnabled = on;
    if (on)
        dialogue.Start();
    else
        dialogue.Stop();
}

namespace {

void FreeNodeTree(ModelNode* node) {
    if (!node) return;
    // Detached first, so that no parent is left pointing at the freed node.
    node->Detach(false);
    FreeModelNode(node);
}

}  // namespace
