// The level editor's editing: placing, picking, dragging, turning, raising
// and deleting objects and areas.
#include <algorithm>
#include <cmath>

#include "ai/bot_director.h"
#include "ai/side_goals.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/projection.h"
#include "scene/render/world_renderer.h"
#include "ui/screens/level_editor.h"
#include "world/generic_object.h"
#include "world/level_file.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"

namespace {

constexpr int kKeyLeftShift = 42;
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;

// Both steps apply once per UpdateMouseEditing call, with no regard to the time passed; left shift
// makes them 0.08 and 0.4.
constexpr float kTurnStep = 0.02f;
constexpr float kRaiseStep = 0.1f;
// Terrain, vehicles, soldiers, generic objects, dropped grenades and weapons.
constexpr int kPickMask = 111;
constexpr int kPickMode = 3;

// A 10 by 10 square about the origin. The corners run around the edge, as the picking's split into
// triangles 0-1-2 and 0-2-3 needs.
const Vector3 kNewQuad[4] = {{-5.0f, -5.0f, 0.0f}, {5.0f, -5.0f, 0.0f}, {5.0f, 5.0f, 0.0f}, {-5.0f, 5.0f, 0.0f}};

template <typename T>
bool Holds(const std::vector<T*>& list, const void* object) {
    return std::find(list.begin(), list.end(), static_cast<const T*>(object)) != list.end();
}

// Whether the world still lists the object of that hit kind.
bool ObjectListed(World& world, const void* object, int kind) {
    if (!object) return false;
    switch (kind) {
        case kHitSoldier: return Holds(world.soldiers, object);
        case kHitVehicle: return Holds(world.vehicles, object);
        case kHitGenericObject: return Holds(world.genericObjects, object);
        case kHitGrenade: return Holds(world.groundGrenades, object);
        case kHitWeapon: return Holds(world.groundWeapons, object);
        // Terrain is accepted without a lookup; Grab does not take it, so it can be hovered but
        // not dragged.
        case kHitTerrain: return true;
        default: return false;
    }
}

}  // namespace

// The void pointer must first be cast to the object's real class, because the step from there to
// PositionedObject may shift the address. The kind has to be the one the pointer was stored with.
PositionedObject* EditorObject(void* object, int kind) {
    if (!object) return nullptr;
    switch (kind) {
        case kHitSoldier: return static_cast<Soldier*>(object);
        case kHitVehicle: return static_cast<Vehicle*>(object);
        case kHitGenericObject: return static_cast<GenericObject*>(object);
        case kHitGrenade: return static_cast<Grenade*>(object);
        case kHitWeapon: return static_cast<Weapon*>(object);
        default: return nullptr;
    }
}

// Has to run before a kept pointer is dereferenced once the world may have removed something. A
// kind left beside a null pointer means nothing.
void CLevelEditor::ForgetLostObjects() {
    if (hovered && !ObjectListed(world, hovered, hoveredKind)) hovered = nullptr;
    if (dragged && !ObjectListed(world, dragged, draggedKind)) dragged = nullptr;
    if (undo && !ObjectListed(world, undo, undoKind)) undo = nullptr;
    if (area.IsSet() && !EditorAreaListed(world, area)) {
        area = EditorArea();
        areaState = 0;
    }
}

// Drops only the editor's pointers: the objects and areas stay in the world where they were last
// put.
void CLevelEditor::ClearSelection() {
    dragged = nullptr;
    draggedKind = 0;
    hovered = nullptr;
    undo = nullptr;
    area = EditorArea();
    areaState = 0;
    areaOffset = Vector3{0.0f, 0.0f, 0.0f};
}

// The ignored object is left out of the query, so the ray can reach what lies behind it. A hit
// that names no object counts as a miss.
bool CLevelEditor::QueryCursor(const Ray& ray, const void* ignore, HitRecord* hit) {
    *hit = HitRecord();
    // Front faces only: a body reports the first listed triangle its ray
    // meets, and a back face (where the ray leaves it, maybe under the
    // ground) would lose the object to the terrain in front of it.
    return world.collision.RayQuery(ray, kPickMask, hit, ignore, kPickMode, 1) && hit->object != nullptr;
}

void CLevelEditor::Grab(void* object, int kind, const Vector3& hitPoint) {
    PositionedObject* positioned = EditorObject(object, kind);
    // Terrain and a null object end here, with the earlier selection untouched.
    if (!positioned) return;
    dragged = object;
    draggedKind = kind;
    // The cursor keeps its place on the object: the ray is cast from where
    // the object's own point shows.
    grabOffset = Vector3{0.0f, 0.0f, 0.0f};
    Vector3 atObject, atHit;
    // Measured on the screen: an object shown at (400, 320) and grabbed at (410, 300) gives (10,
    // -20). If either point cannot be projected the offset stays zero.
    if (WorldToScreen(&atObject, *positioned->GetPosition()) && WorldToScreen(&atHit, hitPoint))
        grabOffset = Vector3{atHit.x - atObject.x, atHit.y - atObject.y, 0.0f};
    undo = object;
    undoKind = kind;
    undoPosition = *positioned->GetPosition();
}

// Casts the cursor's ray twice: once against everything, for hovering and clicking, and once
// without the dragged object, for the point it is to follow. A call with a click changes the
// selection and moves nothing; other calls edit the dragged object or, without one, the selected
// area.
void CLevelEditor::UpdateMouseEditing(bool clicked) {
    int cursorX = 0, cursorY = 0, wheel = 0;
    InputGetMouseState(&cursorX, &cursorY, &wheel);
    const Ray ray = CursorRay(static_cast<float>(cursorX), static_cast<float>(cursorY));
    HitRecord hit;
    const bool hitSomething = QueryCursor(ray, nullptr, &hit);
    hovered = hitSomething ? hit.object : nullptr;
    hoveredKind = hitSomething ? hit.kind : kHitSoldier;
    if (clicked) {
        Click(hit, hitSomething, ray);
        return;
    }

    HitRecord ground;
    // Without leaving the dragged object out, the ray would meet the object itself and it would
    // creep toward the camera. On a miss rayPoint keeps its last value.
    if (QueryCursor(ray, dragged, &ground)) rayPoint = ground.point;
    const float s = InputIsKeyDown(kKeyLeftShift) ? 4.0f : 1.0f;
    const bool up = InputIsKeyDown(kKeyUp), down = InputIsKeyDown(kKeyDown);
    const bool left = InputIsKeyDown(kKeyLeft), right = InputIsKeyDown(kKeyRight);

    if (PositionedObject* object = EditorObject(dragged, draggedKind)) {
        // One action per call: turning comes before raising, and raising before following. With
        // followCursor on, the object goes back to the ray point's height as soon as the key is
        // released, so a raise lasts only with it off. Right wins over left and up over down when
        // both are held.
        if (right || left) {
            object->SetYaw(object->GetYaw() + (right ? kTurnStep : -kTurnStep) * s);
        } else if (up || down) {
            Vector3 p = *object->GetPosition();
            p.z += (up ? kRaiseStep : -kRaiseStep) * s;
            object->SetPosition(&p);
        } else if (followCursor) {
            object->SetPosition(&rayPoint);
        }
        return;
    }
    if (!area.IsSet()) return;
    // The area floats one unit above the surface under the cursor. A ray point of (10, 20, 3) with
    // an offset of (2, 0, 0) gives (12, 20, 4).
    const Vector3 target{rayPoint.x + areaOffset.x, rayPoint.y + areaOffset.y, rayPoint.z + 1.0f + areaOffset.z};
    // areaState is 1 for a new area that follows the cursor, 2 while its size is being set and 3
    // for an existing area that was picked. Sizing uses the bare ray point, without lift or
    // offset.
    if (areaState == 2) {
        ResizeEditorArea(area, rayPoint);
        return;
    }
    // A goal follows the cursor even with followCursor off, and the arrow keys do not act on it.
    if (area.kind == kAreaGoal) {
        MoveEditorArea(area, target);
        return;
    }
    // For a quad, raising and turning can both happen in one call. The move comes last and sets
    // the height anew, so a raise too lasts only with followCursor off.
    if (up || down) RaiseEditorArea(area, (up ? kRaiseStep : -kRaiseStep) * s);
    if (right || left) TurnEditorArea(area, (right ? kTurnStep : -kTurnStep) * s);
    if (followCursor) MoveEditorArea(area, target);
}

// One click either drops the dragged object, picks up the object under the cursor, advances or
// releases the selected area, or picks a new area. Objects are looked at first, so an area is
// picked only when no object was dropped or taken.
void CLevelEditor::Click(const HitRecord& hit, bool hitSomething, const Ray& ray) {
    const bool wasDragging = dragged != nullptr;
    if (wasDragging) {
        dragged = nullptr;
        draggedKind = 0;
    } else if (hitSomething && hit.kind != kHitTerrain) {
        Grab(hit.object, hit.kind, hit.point);
    }
    if (area.IsSet()) {
        // A new area needs two clicks: the first fixes its place and starts sizing, the second
        // releases it. A picked area, in state 3, is released by the first.
        if (areaState == 1) {
            areaState = 2;
        } else {
            area = EditorArea();
            areaState = 0;
        }
        return;
    }
    if (wasDragging || dragged) return;
    EditorArea picked;
    float distance = 0.0f;
    Vector3 point;
    if (!PickEditorArea(world, ray, &picked, &distance, &point)) return;
    if (hitSomething) {
        const Vector3 d{hit.point.x - ray.origin.x, hit.point.y - ray.origin.y, hit.point.z - ray.origin.z};
        // An area at or behind the surface the ray met is not picked. A hit offset by (3, 0, 4)
        // from the ray's origin lies 5 away, so an area at 5 or more is passed over.
        if (distance >= std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)) return;
    }
    area = picked;
    areaState = 3;
    const Vector3 position = EditorAreaPosition(area);
    // Keeps the spot that was clicked under the cursor; without it the area's centre would jump
    // there.
    areaOffset = Vector3{position.x - point.x, position.y - point.y, position.z - point.z};
}

// Creates an object of the chosen kind at the last ray point and takes hold of it, so that it
// follows the cursor until the next click. Areas start at the origin instead and are brought over
// by the mouse. The old selection is dropped first, so a failed placement leaves nothing selected.
void CLevelEditor::PlaceObject() {
    ClearSelection();
    const Vector3 at = rayPoint;
    void* placed = nullptr;
    int placedKind = 0;
    switch (objectKind) {
        case kPlaceSoldier: {
            if (soldierType < 0 || soldierType >= SoldierTypeTable::Count()) {
                status = "No soldier type " + std::to_string(soldierType);
                return;
            }
            Soldier* soldier = world.AddSoldier(soldierType, side, &at, 0.0f);
            if (!soldier) return;
            world.SetUnitsActive(world.unitsActive);  // the new one frozen with the rest
            // The bots' set-up builds the side commanders anew: the goals
            // they held are handed to the new ones.
            std::vector<LevelGoal> goals;
            // Copied by value before SetUpLevel runs, since the lists read here belong to the
            // commanders it replaces. Just the goals that can be picked as areas, HoldArea without
            // a target, are carried over.
            for (int s = 0; s < world.GetSideCount(); ++s)
                if (const std::vector<SideObjective>* list = SideObjectivesOf(world, s))
                    for (const SideObjective& o : *list)
                        if (o.kind == ObjectiveKind::HoldArea && o.target < 0)
                            goals.push_back(LevelGoal{s, o.wanted, o.radius, o.position});
            if (BotDirector* bots = BotsOf(&world)) bots->SetUpLevel(&world);
            // AddGoal makes new records, so goal pointers taken before this point are stale;
            // ClearSelection above has already dropped the editor's own.
            for (const LevelGoal& g : goals) AddGoal(world, g.side, &g.position, g.minimum, g.radius);
            placed = soldier;
            placedKind = kHitSoldier;
            break;
        }
        case kPlaceGeneric:
            placed = world.CreateGenericObject(genericModel, &at, 0.0f);
            placedKind = kHitGenericObject;
            break;
        case kPlaceVehicle:
            if (vehicleType < 0 || vehicleType >= VehicleTypeTable::Count()) {
                status = "No vehicle type " + std::to_string(vehicleType);
                return;
            }
            placed = world.CreateVehicle(vehicleType, &at, 0.0f);
            placedKind = kHitVehicle;
            break;
        case kPlaceTerrain:
            if (!terrainModel.empty()) {
                // The threads stay stopped until the new terrain is loaded and the pools are
                // rebuilt, so they do not draw from pools of the old one. Terrain is not grabbed,
                // hence the return.
                renderer.StopThreads();
                world.LoadTerrain(terrainModel.c_str());
                renderer.RebuildPoolsNow(63);
                renderer.StartThreads();
            }
            return;
        case kPlaceGrenade: {
            if (GrenadeTypeTable::Count() < 1) return;
            Grenade* grenade = world.CreateGrenade();
            grenade->SetPosition(&at);
            world.AddDroppedGrenade(grenade);
            placed = grenade;
            placedKind = kHitGrenade;
            break;
        }
        case kPlaceWeapon:
        case kPlaceFlag: {
            // A flag is a weapon of a fixed kind that also carries a side; the kind chosen in the
            // menu does not matter for it.
            const int kind = objectKind == kPlaceFlag ? static_cast<int>(kWeaponFlag) : weaponKind;
            if (kind < 0 || kind >= WeaponTypeTable::Count()) {
                status = "No weapon kind " + std::to_string(kind);
                return;
            }
            Weapon* weapon = world.CreateWeapon(kind, 1);
            if (objectKind == kPlaceFlag) weapon->flagSide = side;
            weapon->SetPosition(&at);
            world.AddDroppedWeapon(weapon);
            placed = weapon;
            placedKind = kHitWeapon;
            break;
        }
        case kPlaceControlPoint: {
            // A control point is a generic object with the flag base model, and its owner side is
            // what sets it apart.
            GenericObject* object = world.CreateGenericObject(kFlagBaseModel, &at, 0.0f);
            if (object) object->ownerSide = side;
            placed = object;
            placedKind = kHitGenericObject;
            break;
        }
        case kPlaceGoal: {
            const Vector3 origin{0.0f, 0.0f, 0.0f};
            // The origin and the radius of 1 are starting values: state 1 moves the goal to the
            // cursor, and the sizing step sets the radius.
            SideObjective* goal = AddGoal(world, side, &origin, goalMinimum, 1.0f);
            if (!goal) {
                status = "Side " + std::to_string(side) + " has no soldiers for a goal";
                return;
            }
            area = EditorArea{goal, kAreaGoal};
            break;
        }
        case kPlaceWater: area = EditorArea{world.AddWaterQuad(kNewQuad), kAreaWater}; break;
        case kPlaceGrass: area = EditorArea{world.AddGrassArea(kNewQuad, areaDensity), kAreaGrass}; break;
        case kPlaceTree: area = EditorArea{world.AddTreeArea(kNewQuad, areaDensity), kAreaTree}; break;
        default: return;
    }
    if (area.IsSet()) {
        // With a zero offset the new area's centre follows the cursor itself.
        areaState = 1;
        areaOffset = Vector3{0.0f, 0.0f, 0.0f};
        return;
    }
    // Giving the object's own position as the hit point makes the grab offset zero. If creation
    // returned null, EditorObject does too and nothing is grabbed.
    if (PositionedObject* object = EditorObject(placed, placedKind)) Grab(placed, placedKind, *object->GetPosition());
}

void CLevelEditor::DeleteSelection() {
    // The casts below need live objects, so lost ones are dropped first.
    ForgetLostObjects();
    if (dragged) {
        switch (draggedKind) {
            case kHitSoldier:
                // The local player is not removed, though the selection is still cleared.
                if (dragged != world.GetLocalPlayer()) world.RemoveSoldier(static_cast<Soldier*>(dragged));
                break;
            case kHitVehicle: world.RemoveVehicle(static_cast<Vehicle*>(dragged)); break;
            case kHitGenericObject: world.RemoveGenericObject(static_cast<GenericObject*>(dragged)); break;
            case kHitGrenade: world.DeleteGrenade(static_cast<Grenade*>(dragged)); break;
            case kHitWeapon: world.DeleteWeapon(static_cast<Weapon*>(dragged)); break;
            default: break;
        }
    } else if (area.IsSet()) {
        RemoveEditorArea(world, area);
    }
    // Must follow the removal, as the pointers now lead to objects that are gone.
    ClearSelection();
}

void CLevelEditor::SetPlay(bool value) {
    play = value;
    // With file type 1 and no player control the units keep the state they had; in the other cases
    // they run or freeze with play.
    if (playerControl || fileType != 1) world.SetUnitsActive(value);
    ClearSelection();
}
