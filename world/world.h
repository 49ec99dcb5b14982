#pragma once
// The container of one running level: it owns every placed object, holds the
// services that act on them, keeps the per-side soldier lists and scores,
// and advances everything once a frame in a fixed order (Update).
//
// Soldiers, vehicles, weapons and grenades are declared here and owned by
// the lists below; their classes, the projectile manager, the collision
// manager and the game camera join the world as they are built, and until
// then those lists stay empty. The bots are handed in by whoever builds the
// world (the AI's director); a world without them runs its units unled.
//
// Threads: every change to an object list holds `lock` (re-entrant), since
// the "Visibility Updater" thread walks the lists under it and the render
// pool rebuild takes the pool lock, then this one. Update itself runs on
// the main thread, the only one that changes the lists.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "audio/music_channel.h"
#include "core/sys/threads.h"
#include "scene/particles/particle_manager.h"
#include "scene/scatter/scenery_scatter.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"
#include "world/collision/collision_manager.h"
#include "world/dialogue_queue.h"
#include "world/level_descriptor.h"
#include "world/projectile_manager.h"
#include "world/world_bots.h"
#include "world/world_records.h"

class GenericObject;
class Grenade;
class Soldier;
class Tree;
class Vehicle;
class VisibilityUpdater;
class Weapon;
struct LevelFile;
class WorldRenderer;

// The change-flag kinds (MarkChanged); also the render pool bits.
enum WorldChangeKind {
    kChangedSoldiers = 1,
    kChangedVehicles = 2,
    kChangedWeapons = 4,
    kChangedObjects = 8,
    kChangedGrenades = 16
};

// Sides a level may use: the colours name ten, the lists grow to this many.
constexpr int kMaxSides = 16;
// Objects and parts below this height have fallen out of the world.
constexpr float kWorldFloor = -100.0f;
extern const char* const kFlagBaseModel;  // "data\models\objects\flag_base.mbm"

// Where a floating text at a world position would be shown (the hits show
// their damage); nothing is shown.
void ShowWorldText(const char* text, int, int, const Vector3* position);
// Draws the shared model handle, which nothing loads a model into.
void DrawGlobalModel();

class World final : public SceneWorld {
public:
    // renderer and bots may be null; the world owns the bots.
    World(WorldRenderer* renderer, std::unique_ptr<WorldBots> bots);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Everything the level placed goes; the terrain stays.
    void Clear();

    // --- The level file ----------------------------------------------------
    // True when the file was opened and read; false (the world as it was,
    // its threads and passes running again) when it cannot be opened or is
    // not a level file.
    // False when the file cannot be used (the world is then as it was);
    // why, when given, then says what is wrong (with the file and line).
    bool LoadLevel(const std::string& path, uint8_t sectionMask, std::string* why = nullptr);
    void LoadTerrain(const char* file);

    // --- Adding and removing (all under the lock) ----------------------------
    void AddSide();
    void AddGenericObject(GenericObject* object);
    // New object with the model and full health, placed and turned; a
    // flag-base model also enters controlPoints. Null when the model is
    // refused (not a file under data\).
    GenericObject* CreateGenericObject(const std::string& model, const Vector3* position, float yaw);
    // Freed only when it is in the list (a stale pointer is reported).
    void RemoveGenericObject(GenericObject* object);
    LooseBodyPart* AddLooseBodyPart(ModelNode* part, const RigidBody* state, CollisionInstance* collision,
                                    int soldierType, float burnTime);
    void PickUpLooseBodyPart(LooseBodyPart* part);
    void DropLooseBodyPart(LooseBodyPart* part, int soldierType, float burnTime);
    // Off both lists; the record goes, its node lives on.
    void ReleaseLooseBodyPart(LooseBodyPart* part);
    // Off both lists; node, collision instance and record freed. The caller
    // then calls RebuildPoolNow(kChangedSoldiers) holding no lock, before
    // the next draw.
    void DeleteLooseBodyPart(LooseBodyPart* part);
    WaterQuad* AddWaterQuad(const Vector3 corners[4]);
    GrassArea* AddGrassArea(const Vector3 corners[4], float density);
    TreeArea* AddTreeArea(const Vector3 corners[4], float density);
    void RemoveWaterQuad(WaterQuad* quad);
    void RemoveGrassArea(GrassArea* area);
    void RemoveTreeArea(TreeArea* area);
    // A new soldier set up for type and side, placed and turned; the side
    // lists grow to hold the side. Null for a side beyond kMaxSides.
    Soldier* AddSoldier(int type, int side, const Vector3* position, float yaw);
    // Drops what he carries and deletes it, lets the camera, bots, projectiles
    // and other soldiers forget him, and frees him; then the pools are
    // rebuilt at once, so call it holding no lock.
    void RemoveSoldier(Soldier* soldier);
    // Reuses the first dead soldier that is not the player (true), else
    // adds a new one (false). A reused soldier's model is loaded afresh, so
    // the pools are rebuilt at once: call it holding no lock.
    bool RespawnSoldier(const Vector3* position, int side, int type);
    Soldier* FindDeadSoldier();
    SpawnRecord* AddSpawn(const Vector3* firstPoint, int side, float interval, int count);
    void RemoveSpawn(SpawnRecord* spawn);
    // Takes ownership; appended to trees.
    void AddTree(Tree* tree);
    // The scatter's forms of the two above.
    Tree* AddTree(std::unique_ptr<Tree> tree) override;
    Model* CreateGenericObject(const std::string& path, const Vector3& position, float yaw) override;
    // Appends only.
    void AddVehicle(Vehicle* vehicle);
    // New vehicle of the type, placed, turned and added.
    Vehicle* CreateVehicle(int type, const Vector3* position, float yaw);
    // Freed only when it is in the list (a stale pointer is reported).
    void RemoveVehicle(Vehicle* vehicle);
    // Weapons and grenades (world_items.cpp). Created carried unless
    // inWorld; a flag (kind 6) also enters flags.
    Weapon* CreateWeapon(int kind, int inWorld);
    Grenade* CreateGrenade();
    // Shown as lying and appended to the ground list.
    void AddDroppedWeapon(Weapon* weapon);
    void AddDroppedGrenade(Grenade* grenade);
    // Off the ground list only (a soldier picks it up).
    Weapon* TakeDroppedWeapon(Weapon* weapon);
    Grenade* TakeDroppedGrenade(Grenade* grenade);
    // Off every list and destroyed.
    void DeleteWeapon(Weapon* weapon);
    void DeleteGrenade(Grenade* grenade);
    // The lying step of the ground items; fallen ones are deleted.
    void UpdateDroppedItems(float g);

    // --- Queries ---------------------------------------------------------------
    int GetSideCount() const { return static_cast<int>(sides.size()); }
    std::vector<Soldier*>* GetSideSoldiers(unsigned side);
    // The soldier the player controls, or null.
    Soldier* GetLocalPlayer() const;
    void SetLocalPlayer(Soldier* soldier);
    // The local player's position, else viewerPosition.
    const Vector3* GetViewerPosition() override;
    // The day's phase: 0 midnight, 0.5 noon.
    float GetTimeOfDay() const override { return phase; }
    LightingManager* GetLightingManager() override;
    void GetProceduralParams(float* tree, float* rock, float* grass) const;

    // --- Settings ----------------------------------------------------------------
    void SetTimeRunning(bool on) { timeRunning = on; }
    void SetUnitsActive(bool on);
    void SetDialogueEnabled(bool on);
    void SkipDialogueLine() { dialogue.SetTimeLeft(0.0f); }
    // The mission dialogue (world/dialogue_script.h): a script file, or one
    // prompt line. Both hold the lock.
    bool LoadDialogue(const std::string& path);
    void QueueDialogueLine(float duration, const char* format, const char* arguments);

    // --- Scores (a bad side reads 0, white or "") ---------------------------------
    void CountKill(int side, Soldier* killer);
    void CountDeath(int side);
    void CountTeamKill(int side);
    int GetKills(int side) const;
    int GetDeaths(int side) const;
    int GetTeamKills(int side) const;
    int GetScore(int side) const;
    // Side indices, highest score first (an exchange sort).
    void GetSideRanking(std::vector<int>* out) const;
    void GetPlayerName(std::string* out, int side) const;
    void GetSideColour(Vector3* out, int side) const;

    // --- Music and options ------------------------------------------------------------
    void PlayMusic(const char* file, bool loop, int tag, int volume);
    void RestartMusic();
    void StopMusic(float fadeSeconds);
    void ApplyOptions();
    // The bot difficulty the options last chose (0, 0.5, 0.8 or 1).
    float GetBotDifficulty() const { return botDifficulty; }

    // --- The frame ---------------------------------------------------------------------
    void Update(float dt);
    void UpdateLooseBodyParts(float g);
    // The think and the animation-and-firing steps of every living soldier.
    void ThinkSoldiers(float unitStep, float playerStep);
    void UpdateSoldiers(float unitStep, float playerStep);
    // The timed spawns of the level's records (world_spawns.cpp). Nothing in
    // the game calls it: the Slayer rules bring the dead back themselves.
    // Call it holding no lock (it rebuilds the pools of served soldiers).
    void UpdateSpawns(float dt);
    void MarkChanged(int kind);
    void FlushChanges();
    void RebuildPoolNow(int kind);
    // For callers that may hold the world lock: the rebuild runs when
    // World::Update lets it go, before the next draw.
    void RebuildPoolBeforeDraw(int kind);
    void RebuildDuePools();
    bool IsChanged(int kind) const;

    // --- What the scene reads ------------------------------------------------------
    CriticalSection& GetLock() override { return lock; }
    Terrain* GetTerrain() override { return &terrain; }
    bool IsUnderWater(const Vector3& point, float* depth) override;
    VisibilityUpdater* GetVisibilityUpdater() override { return visibility; }
    const std::list<Tree*>* GetTrees() override { return &trees; }
    void GatherTrees(std::vector<CullTree>& out) override;
    void GatherModels(CullModelList list, std::vector<CullModelEntry>& out) override;
    void GatherScraps(CullScrapList list, std::vector<CullScrap>& out) override;
    void GatherShadowCasters(ShadowCasterList list, std::vector<ShadowCaster>& out) override;
    void GatherPoolNodes(PoolSource source, std::vector<ModelNode*>& out) override;
    void GatherWaterQuads(std::vector<SceneWaterQuad>& out) override;
    void GatherProjectiles(std::vector<SceneProjectile>& out) override;
    bool GetShooterMuzzlePoint(Soldier* shooter, Vector3* out) override;
    // The game camera's shake (the player was hurt), spent as it is read.
    float TakeCameraShake() override;
    bool GetLocalPlayerSphere(Vector3* position, float* radius) override;
    ParticleManager* GetParticleManager() override { return &particles; }
    void DrawGlobalModel() override;
    void SetWorldRenderer(WorldRenderer* attached) override { renderer = attached; }

    CriticalSection lock;
    LevelDescriptor descriptor;
    float smokeTimer = 0.0f;
    bool unitsActive = true;
    bool timeRunning = true;
    bool dialogueEnabled = true;
    std::string levelFile;
    MusicChannel music;
    SceneryScatter scatter;
    float treeDensity = 0.0f, rockDensity = 0.0f, grassValue = 0.0f;
    float gameClock = 0.0f;
    Vector3 viewerPosition{0.0f, 0.0f, 0.0f};
    std::vector<Soldier*> soldiers;
    std::vector<std::vector<Soldier*>> sides;
    std::vector<GenericObject*> genericObjects;
    std::vector<Vehicle*> vehicles;
    std::vector<Weapon*> groundWeapons;
    std::vector<Grenade*> groundGrenades;
    std::vector<Grenade*> grenades;
    std::vector<Weapon*> weapons;
    std::vector<LooseBodyPart*> looseParts;
    std::vector<SpawnRecord*> spawns;
    std::list<GenericObject*> staticObjects;  // nothing fills it
    std::list<Tree*> trees;
    std::vector<WaterQuad*> waterQuads;
    std::vector<GrassArea*> grassAreas;
    std::vector<TreeArea*> treeAreas;
    std::vector<Weapon*> flags;
    std::vector<GenericObject*> controlPoints;
    std::vector<LooseBodyPart*> groundParts;
    std::vector<LooseBodyPart*> debrisA, debrisB;  // nothing fills them
    DialogueQueue dialogue;
    CollisionManager collision;
    ParticleManager particles;
    Terrain terrain;
    // Before the projectiles, which tell it of their end as they go.
    std::unique_ptr<WorldBots> bots;
    ProjectileManager projectiles;
    bool soldiersChanged = false, grenadesChanged = false, weaponsChanged = false, objectsChanged = false,
         vehiclesChanged = false;
    VisibilityUpdater* visibility = nullptr;
    WorldRenderer* renderer;
    ScoreRecord* scores = nullptr;
    int* campaignKills = nullptr;
    float phase = 0.0f;
    float botDifficulty = 1.0f;

private:
    unsigned poolsDue = 0;  // RebuildPoolBeforeDraw's kinds
    bool ValidSide(int side) const { return side >= 0 && side < GetSideCount(); }
    // Clear's work under the lock, the renderer's pools already empty.
    void ClearLists();
    // The renderer's pools and billboards emptied, its threads stopped and
    // the world lock not held (the pool lock comes first).
    void EmptyRendererPools();
    // Empties the lists and puts a checked level file in their place, all
    // under one hold of the lock, so other threads see one level or the next.
    void PlaceLevel(const std::string& path, const LevelFile& level);
    // Every grenade and weapon destroyed (world_items.cpp).
    void DestroyItems();
    void DeleteSoldiers();
    // RespawnSoldier's work under the lock: the first dead soldier that is
    // not the player moves to the side and is set up afresh; false when
    // there is none.
    bool ReuseDeadSoldier(const Vector3* position, int side, int type);
    // Soldiers let go of a vehicle about to be freed (seat, support, cover).
    void ForgetVehicle(Vehicle* vehicle);
    float SoldierStep(const Soldier* soldier, float unitStep, float playerStep) const;
    void GatherSoldierModels(std::vector<CullModelEntry>& out);
    void GatherSoldierNodes(std::vector<ModelNode*>& out);
    void GatherSoldierCasters(std::vector<ShadowCaster>& out);
    void GatherCarriedWeaponNodes(std::vector<ModelNode*>& out);
    void ResetScores();
    // UpdateSpawns' steps: every record queues the dead of its side, then
    // a soldier whose time is up comes back at one of the record's points.
    void QueueSpawnDeaths();
    void ServeSpawn(const SpawnRecord& spawn, Soldier* soldier);
    // Update's steps (world_update.cpp).
    // Debug watches at the player's (else the viewer's) position.
    void SetViewerWatches();
    // The profile's play time grows by the real frame time, paused or not.
    void AddPlayTime(float dt);
    // Soldiers think, vehicles drive, projectiles fly, the collision manager
    // runs and soldiers animate: vehicles and the collision manager join as
    // their classes do. They move bodies and spheres the visibility thread
    // reads, so they run under the lock; a pool rebuild they ask for waits
    // until it is let go (the pool lock comes first).
    void MoveUnits(float dt, float g);
    // The bots, under the lock, while the "ai" state is on and the units
    // are active.
    void UpdateBots(float g);
    // Trees and generic objects move their nodes and bounding spheres,
    // which the visibility thread reads under the lock.
    void MoveTreesAndObjects(float g);
    // The time of day moves on, wrapping round at midnight.
    void AdvanceTimeOfDay(float g);
    // The post effect wavers while the camera is under water.
    void WaverUnderWater();
};
