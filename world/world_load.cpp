// World::LoadLevel: the level file read whole and checked first, then put
// into the world under the lock with the renderer's threads stopped.
#include "core/helpers/data_text.h"
#include "core/settings/settings.h"
#include "scene/visibility_updater.h"
#include "world/bot_difficulty.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/level_file.h"
#include "world/local_player.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world.h"
#include "world/world_renderer_link.h"

namespace {
// The third number a level without a Procedural section gets (the scatter
// keeps its own default densities).
constexpr float kDefaultGrassValue = 9.0f;
}  // namespace

bool World::LoadLevel(const std::string& path, uint8_t sectionMask, std::string* why) {
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // Read and checked before anything stops, so a file that cannot be used
    // leaves the world, its threads and its passes as they were.
    if (!IsDataFilePath(path)) {
        ReportDataProblem("level: \"" + path + "\" is not a file under data\\");
        return refuse("\"" + path + "\" is not a file under data\\");
    }
    DataTextReader reader;
    if (!reader.Open(path)) {
        ReportDataProblem("level: cannot open " + path);
        return refuse(reader.LastProblem().empty() ? path + ": the file cannot be opened" : reader.LastProblem());
    }
    LevelFile level;
    if (!ReadLevelFile(reader, sectionMask, true, &level)) return refuse(reader.LastProblem());

    RendererStopThreads(renderer);
    if (visibility) visibility->SetEnabled(false);
    // The pool lock comes before the world lock: the pools are emptied and
    // rebuilt outside it.
    EmptyRendererPools();
    PlaceLevel(path, level);
    if (renderer) {
        RendererUpdate(renderer, 0.0f);
        RendererRebuildPoolsNow(renderer, kAllRenderPools);
        RendererStartThreads(renderer);
    }
    soldiersChanged = false;
    if (visibility) visibility->SetEnabled(true);
    // A loaded level is a new game, also when it is played again: scores,
    // game clock and day start over.
    ResetScores();
    gameClock = 0.0f;
    phase = 0.0f;
    return true;
}

void World::PlaceLevel(const std::string& path, const LevelFile& level) {
    ScopedLock hold(lock);
    ClearLists();
    levelFile = path;

    for (const LevelArea& water : level.waters) AddWaterQuad(water.corners);
    if (level.hasTerrain) LoadTerrain(level.terrain.c_str());
    while (GetSideCount() < level.sideCount) AddSide();
    for (const LevelSoldier& s : level.soldiers) AddSoldier(s.type, s.side, &s.position, s.yaw);
    // The heading written after a vehicle's point is not read: vehicles
    // stand unturned.
    for (const LevelVehicle& v : level.vehicles) {
        Vehicle* vehicle = new Vehicle(this, v.type);
        vehicle->SetPosition(&v.position);
        vehicle->SetYaw(0.0f);
        AddVehicle(vehicle);
    }
    for (const LevelGeneric& g : level.generic) {
        GenericObject* object = new GenericObject(this);
        object->LoadModel(g.model, kGenericObjectHealth);
        object->kind = g.kind;
        object->SetPosition(&g.position);
        object->SetYaw(g.yaw);
        AddGenericObject(object);
    }
    // An item's heading is read and not used.
    for (const LevelItem& item : level.items) {
        if (item.itemType == 0) {
            Weapon* weapon = CreateWeapon(item.weaponKind, 1);
            weapon->SetPosition(&item.position);
            AddDroppedWeapon(weapon);
        } else {
            Grenade* grenade = CreateGrenade();
            grenade->PutInWorld();
            grenade->SetPosition(&item.position);
            AddDroppedGrenade(grenade);
        }
    }
    for (const LevelSpawn& s : level.spawns) {
        SpawnRecord* spawn = AddSpawn(&s.points[0], s.side, s.interval, s.count);
        spawn->points.insert(spawn->points.end(), s.points.begin() + 1, s.points.end());
    }
    // The first soldier of the file is the player.
    SetLocalPlayer(soldiers.empty() ? nullptr : soldiers.front());
    for (const LevelArea& area : level.grasses) AddGrassArea(area.corners, area.density);
    for (const LevelArea& area : level.trees) AddTreeArea(area.corners, area.density);
    for (const LevelMarker& point : level.flags) {
        Weapon* flag = CreateWeapon(kWeaponFlag, 1);
        flag->SetPosition(&point.position);
        flag->SetYaw(point.yaw);
        flag->flagSide = point.side;
        AddDroppedWeapon(flag);
    }
    for (const LevelMarker& point : level.controlPoints) {
        if (GenericObject* object = CreateGenericObject(kFlagBaseModel, &point.position, point.yaw)) {
            object->kind = 0;
            object->ownerSide = point.side;
        }
    }
    if (level.hasProcedural) {
        treeDensity = level.treeDensity;
        rockDensity = level.rockDensity;
        grassValue = level.grassValue;
        scatter.Scatter(this, treeDensity, rockDensity, grassValue, nullptr);
    } else {
        scatter.Scatter(this, kDefaultTreeDensity, kDefaultBoulderDensity, kDefaultGrassValue, nullptr);
        treeDensity = rockDensity = grassValue = 0.0f;
    }
    // The bots after every section, at the level of the difficulty option,
    // with the level's goals.
    botDifficulty = DifficultyLevelForOption(g_Settings.difficulty);
    if (bots) bots->StartLevel(this, level.goals);
}
