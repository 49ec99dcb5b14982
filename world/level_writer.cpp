/*
 * Turns a running world into level text in three stages that pass values along: CaptureLevel
 * copies the world's lists into a LevelFile, FormatLevelFile prints that record as sections, and
 * WriteLevelText puts the string on disk. SaveWorldLevel chains them, so the text is complete
 * before the old file is touched. The record holds copies rather than pointers, and formatting
 * reads only the record, so it needs no world. The small helpers print through Append, and the
 * column order they use has to stay the one ReadLevelFile expects.
 */
#include "world/level_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/helpers/data_text.h"
#include "platform/files.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

// snprintf onto the end of out.
void Append(std::string* out, const char* format, ...) {
    // The buffer has the size of the longest data line the reader takes, plus the closing zero.
    char line[kMaxLevelLine + 1];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, not what it stored, so the copy
    // is limited to the 511 characters in the buffer. A negative result, a format error, appends
    // nothing.
    if (n > 0) out->append(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
}

// The key, the count line and the header; sections after the first get an
// empty line before them.
void Section(std::string* out, const char* key, size_t count, const char* header) {
    // An empty string means this is the first section of the file, so no separating line is put
    // before it.
    if (!out->empty()) out->append("\n");
    Append(out, "%s\ncnt: %i\n%s\n", key, static_cast<int>(count), header);
}

LevelArea AreaOf(const Vector3 corners[4], float density) {
    LevelArea area;
    std::copy(corners, corners + 4, area.corners);
    area.density = density;
    return area;
}

// Leaves the line open, so that the caller can add a density before ending it. Corners are parted
// by tabs, with none in front of the first: "(0.0,0.0,1.0)\t(5.0,0.0,1.0)" and so on.
void AppendCorners(std::string* out, const LevelArea& area) {
    for (int i = 0; i < 4; ++i) {
        const Vector3& c = area.corners[i];
        Append(out, i == 0 ? "(%.1f,%.1f,%.1f)" : "\t(%.1f,%.1f,%.1f)", c.x, c.y, c.z);
    }
}

// The header and the rows depend on the same flag, so both have the density column or neither has
// it. Waters are written without it, grasses and trees with it.
void AppendAreas(std::string* out, const char* key, const std::vector<LevelArea>& areas, bool withDensity) {
    Section(out, key, areas.size(), withDensity ? "pos1\tpos2\tpos3\tpos4\tdensity" : "pos1\tpos2\tpos3\tpos4");
    for (const LevelArea& area : areas) {
        AppendCorners(out, area);
        if (withDensity) Append(out, "\t%.1f", area.density);
        out->append("\n");
    }
}

void AppendMarkers(std::string* out, const char* key, const std::vector<LevelMarker>& markers) {
    Section(out, key, markers.size(), "tarvel\tpos\trot");
    for (const LevelMarker& m : markers)
        Append(out, "%i\t(%.2f,%.2f,%.2f)\t%.2f\n", m.side, m.position.x, m.position.y, m.position.z, m.yaw);
}

}  // namespace

// Walks the world's lists in order and copies each kept entry by value, so later changes in the
// world do not reach the record. The reference is not const, but the code here assigns nothing to
// the world.
LevelFile CaptureLevel(World& world) {
    LevelFile level;
    level.hasTerrain = !world.terrain.name.empty();
    level.terrain = world.terrain.name;
    for (Soldier* s : world.soldiers) {
        LevelSoldier row;
        row.side = s->side;
        row.type = s->type;
        row.position = *s->GetPosition();
        // From the heading: a soldier's model turns only as he is drawn.
        row.yaw = std::atan2(-s->motion.heading.y, s->motion.heading.x);
        level.soldiers.push_back(row);
        // One more than the highest side seen: soldiers of sides 0 and 2 give 3, even with nobody
        // on side 1. It is not printed by FormatLevelFile.
        level.sideCount = std::max(level.sideCount, row.side + 1);
    }
    for (Vehicle* v : world.vehicles) {
        LevelVehicle row;
        row.type = v->type;
        row.position = *v->GetPosition();
        // The angle comes from the first two matrix elements: 1 and 0 give a yaw of 0, while 0 and
        // 1 give about 1.57.
        row.yaw = std::atan2(v->body.orientation.m[1], v->body.orientation.m[0]);
        level.vehicles.push_back(row);
    }
    for (GenericObject* object : world.genericObjects) {
        if (object->scattered) continue;
        // Membership is tested by pointer, with a search through the control-point list for each
        // object. Two objects with the same model can therefore land in different sections.
        const bool isControlPoint =
            std::find(world.controlPoints.begin(), world.controlPoints.end(), object) != world.controlPoints.end();
        if (isControlPoint) {
            level.controlPoints.push_back(LevelMarker{object->ownerSide, *object->GetPosition(), object->GetYaw()});
        } else {
            LevelGeneric row;
            row.model = object->modelPath;
            row.kind = object->kind;
            row.position = *object->GetPosition();
            row.yaw = object->GetYaw();
            level.generic.push_back(row);
        }
    }
    for (Weapon* weapon : world.groundWeapons) {
        // Flags lying on the ground are left out of the items; the Flags section is filled from
        // world.flags further down.
        if (weapon->GetKind() == kWeaponFlag) continue;
        level.items.push_back(LevelItem{0, weapon->GetKind(), *weapon->GetPosition(), weapon->GetYaw()});
    }
    for (Grenade* grenade : world.groundGrenades)
        level.items.push_back(LevelItem{1, grenade->type, *grenade->GetPosition(), grenade->GetYaw()});
    for (const SpawnRecord* spawn : world.spawns) {
        // A LevelSpawn must have at least one point, so a record without points is dropped here,
        // and the section's count, taken from the vector, stays right.
        if (spawn->points.empty()) continue;
        level.spawns.push_back(LevelSpawn{spawn->side, spawn->interval, spawn->remaining, spawn->points});
    }
    // Without bots the goal list stays empty, and the Goals section is still written with a count
    // of 0.
    if (world.bots)
        for (int side = 0; side < world.GetSideCount(); ++side) world.bots->AppendLevelGoals(side, &level.goals);
    // The density of 0 is a filler: AppendAreas prints no density for waters.
    for (const WaterQuad* quad : world.waterQuads) level.waters.push_back(AreaOf(quad->corners, 0.0f));
    for (const GrassArea* area : world.grassAreas) level.grasses.push_back(AreaOf(area->corners, area->density));
    for (const TreeArea* area : world.treeAreas) level.trees.push_back(AreaOf(area->corners, area->density));
    for (Weapon* flag : world.flags)
        level.flags.push_back(LevelMarker{flag->flagSide, *flag->GetPosition(), flag->GetYaw()});
    level.hasProcedural = true;
    world.GetProceduralParams(&level.treeDensity, &level.rockDensity, &level.grassValue);
    return level;
}

// Apart from Terrain and Procedural, a section is written even when its list is empty, with "cnt:
// 0". Soldiers, vehicles, objects, items and markers keep two decimals; areas, spawns and goals
// keep one, so 12.37 becomes 12.4 there. Saving and reading back can therefore shift a position
// slightly.
std::string FormatLevelFile(const LevelFile& level) {
    std::string out;
    if (level.hasTerrain) {
        Section(&out, "Terrain", 1, "filename");
        Append(&out, "%s\n", level.terrain.c_str());
    }
    Section(&out, "Soldiers", level.soldiers.size(), "tarvel\ttype\tpos\trot");
    for (const LevelSoldier& s : level.soldiers)
        Append(&out, "%i\t%i\t(%.2f,%.2f,%.2f)\t%.2f\n", s.side, s.type, s.position.x, s.position.y, s.position.z,
               s.yaw);
    Section(&out, "Vehicles", level.vehicles.size(), "type\tpos\trot");
    for (const LevelVehicle& v : level.vehicles)
        Append(&out, "%i\t(%.2f,%.2f,%.2f)\t%.2f\n", v.type, v.position.x, v.position.y, v.position.z, v.yaw);
    Section(&out, "Generic", level.generic.size(), "filename\tifMobile\tpos\trot");
    for (const LevelGeneric& g : level.generic)
        Append(&out, "%s\t%i\t(%.2f,%.2f,%.2f)\t%.2f\n", g.model.c_str(), g.kind, g.position.x, g.position.y,
               g.position.z, g.yaw);
    Section(&out, "Dropped Items", level.items.size(), "itemtype\ttype\tpos\trot");
    for (const LevelItem& i : level.items)
        Append(&out, "%i\t%i\t(%.2f,%.2f,%.2f)\t%.2f\n", i.itemType == 0 ? 0 : 1, i.weaponKind, i.position.x,
               i.position.y, i.position.z, i.yaw);
    Section(&out, "Spawns", level.spawns.size(), "tarvel\tspawntime\tspawncnt\tpositions");
    for (const LevelSpawn& s : level.spawns) {
        // The number of points stands before the points themselves, as in "0\t10.0\t5\t2,(…),(…)".
        // The reader counts a run of separators as one, so ",(" makes no empty token.
        Append(&out, "%i\t%.1f\t%i\t%i", s.side, s.interval, s.count, static_cast<int>(s.points.size()));
        for (const Vector3& p : s.points) Append(&out, ",(%.1f,%.1f,%.1f)", p.x, p.y, p.z);
        out.append("\n");
    }
    // Side by side, as the reader needs every side's soldiers first anyway.
    std::vector<LevelGoal> goals = level.goals;
    // The sort works on a copy because the record is const. Being stable, it keeps the order of
    // goals within a side: sides 1, 0, 1 become 0, 1, 1 with the two of side 1 as they were.
    std::stable_sort(goals.begin(), goals.end(), [](const LevelGoal& a, const LevelGoal& b) { return a.side < b.side; });
    Section(&out, "Goals", goals.size(), "tarvel\tmin\tradius\tpos");
    for (const LevelGoal& g : goals)
        Append(&out, "%i\t%i\t%.1f\t(%.1f,%.1f,%.1f)\n", g.side, g.minimum, g.radius, g.position.x, g.position.y,
               g.position.z);
    AppendAreas(&out, "Waters", level.waters, false);
    AppendAreas(&out, "Grasses", level.grasses, true);
    AppendAreas(&out, "Trees", level.trees, true);
    AppendMarkers(&out, "Flags", level.flags);
    AppendMarkers(&out, "ControlPoints", level.controlPoints);
    if (level.hasProcedural) {
        // Written by hand because Section would add a count line, which Procedural does not have.
        // The leading line feed is right as it stands, since the sections above have already put
        // text in the string.
        out.append("\nProcedural\ntree\trock\tgrass\n");
        Append(&out, "%f\t%f\t%f\n", level.treeDensity, level.rockDensity, level.grassValue);
    }
    return out;
}

bool WriteLevelText(const std::string& gamePath, const std::string& text) {
    // The path is checked before anything is opened, so a refused path leaves the disk alone.
    if (!IsDataFilePath(gamePath)) {
        ReportDataProblem("level: \"" + gamePath + "\" is not a file under data\\; not saved");
        return false;
    }
    if (!WriteFileAtomically(HostPath(gamePath), text)) {
        ReportDataProblem("level: cannot write " + gamePath + "; the old file is kept");
        return false;
    }
    return true;
}

bool SaveWorldLevel(World& world, const std::string& gamePath) {
    return WriteLevelText(gamePath, FormatLevelFile(CaptureLevel(world)));
}
