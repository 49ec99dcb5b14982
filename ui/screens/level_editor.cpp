// The level editor screen: construction, the frame, the menu and keys, and
// the draw.
#include "ui/screens/level_editor.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "ai/bot_director.h"
#include "audio/sound_manager.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/vector.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/screen_pick.h"
#include "gfx/models/model_startup.h"
#include "gfx/text_label.h"
#include "gfx/viewport.h"
#include "platform/system.h"
#include "ui/menu/menu.h"
#include "ui/screens/world_view.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/player_body.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"

namespace {

constexpr float kNear = 1.0f;
constexpr float kFar = 2500.0f;
constexpr float kFrustumBack = 2.0f;
constexpr float kTextSize = 16.0f;

// Keyboard codes of the keys the editor reads.
constexpr int kKeyEscape = 1;
constexpr int kKey1 = 2;
constexpr int kKey2 = 3;
constexpr int kKeyTab = 15;
constexpr int kKeyA = 30;
constexpr int kKeyD = 32;
constexpr int kKeyM = 50;
constexpr int kKeyF1 = 59;

const char* const kSelectSphere = "data\\level editor\\select_sphere.mbm";
const char* const kSelectCircle = "data\\level editor\\select_circle.mbm";
const char* const kSelectBox = "data\\models\\misc\\boxcol.mbm";

uint32_t White() { return 0xFFFFFFFFu; }

void CentreCursor() {
    if (const Setup* setup = GfxGetSetup()) InputSetCursorPosition(setup->width / 2, setup->height / 2, false, false);
}

}  // namespace

CLevelEditor::CLevelEditor()
    : menu(std::make_unique<Menu>()), ui(&world, &missions), world(&renderer, MakeBotDirector()), renderer(&world) {
    ClearModelCache();
    InputSetCursorImage("data\\ui\\target.png", 0.0f);
    CentreCursor();
    cameras.MakeCurrent(nullptr);

    freeCamera.SnapPosition(Vector3{-16.66f, -0.47f, 8.84f});
    freeCamera.SnapTarget(Vector3{79.72f, 2.99f, -17.62f});
    freeCamera.MakeCurrent(nullptr, true);

    // The menu file is loaded first, and the path entry widgets are then added to the loaded menu
    // under a group of their own.
    menu->Load(kMenuFile);
    // Where the system has no file dialog, the editor asks for the path
    // itself: a page of its own, hidden until a dialog is wanted.
    menu->AddTextBox(kPathEntryGroup, kIdPathEntry, "data\\levels\\", 200.0f, 120.0f, 420.0f, 20.0f, true);
    menu->AddButton(false, kPathEntryGroup, kIdPathOk, "OK", 200.0f, 150.0f, 90.0f, 26.0f, true);
    menu->AddButton(false, kPathEntryGroup, kIdPathCancel, "Cancel", 300.0f, 150.0f, 90.0f, 26.0f, true);
    menu->StartOpen();
    fileType = 0;
    objectKind = kPlaceSoldier;
    // The lists must be read before FillTypeList, which copies nothing from disk itself and only
    // hands the soldier list to the drop-down.
    LoadModelLists();
    FillTypeList(kPlaceSoldier);
    tab = 0;
    ShowTab(0);

    g_GameCamera.SetCameras(&cameras);
    g_GameCamera.Reset();
    g_GameCamera.SetPlayerControl(true);
    g_GameCamera.SetHud(&ui);
    g_GameCamera.SetWorld(&world);

    world.descriptor.gameType = kGameTypeObjective;
    world.LoadLevel(kStartLevel, LevelLoadMask::kAll);
    world.descriptor.missionIndex = 3;

    // The first model of each list is the default choice: a first entry "crate" gives
    // data\models\objects\crate.mbm. An empty list gives an empty path, because element 0 does not
    // exist then.
    genericModel = genericModels.empty() ? std::string() : "data\\models\\objects\\" + genericModels[0] + ".mbm";
    terrainModel = terrainModels.empty() ? std::string() : "data\\models\\land\\" + terrainModels[0] + ".mbm";

    missions.Attach(&world, &ui, &cameras, &missionLink);
    selectSphere.Load(kSelectSphere, false, false, true);
    selectCircle.Load(kSelectCircle, false, false, true);
    selectBox.Load(kSelectBox, false, false, true);
    scaleShader.Load("data\\shaders\\scale", "");
    scaleXyzShader.Load("data\\shaders\\scalexyz", "");

    world.SetUnitsActive(false);
    // Needs both the loaded level, for the local player, and the game camera's reset, which would
    // otherwise come after and move camera 0 again.
    PlaceCameraBehindPlayer();
    menu->StartOpen();
    openTextFile = PlatformOpenInTextEditor;
}

CLevelEditor::~CLevelEditor() {
    // The menu is destroyed here, ahead of the automatic destruction of the members, so the world,
    // the HUD and the cameras still exist while it goes.
    menu.reset();
    g_GameCamera.SetCameras(nullptr);
}

// A level without soldiers leaves camera 0 where the reset put it.
void CLevelEditor::PlaceCameraBehindPlayer() {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(world.GetLocalPlayer());
    if (!body) return;
    Camera* camera = cameras.GetCamera(0);
    Vector3 eye = body->GetPosition();
    eye.z += 5.0f;
    const Vector3 heading = body->GetHeading();
    camera->SetPosition(eye, true);
    // The target lies 1000 units along the heading from the raised eye, not from the body, so the
    // view does not tilt down: with the body at z = 3 and a flat heading, both eye and target are
    // at z = 8.
    camera->SetTarget(Vector3{eye.x + 1000.0f * heading.x, eye.y + 1000.0f * heading.y, eye.z + 1000.0f * heading.z},
                      true);
}

// The one place that ties playerControl to a camera: the pair while the player is controlled, the
// free camera while editing. Update, PreRender and Render all go through it, so they agree on the
// view.
void CLevelEditor::MakeModeCameraCurrent() {
    if (playerControl)
        cameras.MakeCurrent(nullptr);
    else
        freeCamera.MakeCurrent(nullptr, true);
}

// Gives a ray of unit length from the free camera through the cursor. The far point comes from a
// call that is given no camera while the origin is read from freeCamera, so the free camera's view
// has to be in force for the two to match.
Ray CLevelEditor::CursorRay(float cursorX, float cursorY) const {
    // An object grabbed off its centre keeps that offset while dragged instead of jumping to the
    // cursor. With the cursor at (410, 300) and a grab offset of (10, -5), the ray goes through
    // (400, 305).
    const float x = dragged ? cursorX - grabOffset.x : cursorX;
    const float y = dragged ? cursorY - grabOffset.y : cursorY;
    Vector3 far;
    ScreenToWorldFarPoint(&far, x, y);
    Ray ray;
    ray.origin = *freeCamera.GetPosition();
    ray.direction = Vector3{far.x - ray.origin.x, far.y - ray.origin.y, far.z - ray.origin.z};
    Vector3Normalize(&ray.direction);
    return ray;
}

// Menu events come first, then the camera and the editing input of the current mode, then the
// world, the script, the renderer and the HUD, and last the sound listener, which needs the final
// camera.
void CLevelEditor::Update(float dt) {
    int cursorX = 0, cursorY = 0, wheel = 0;
    InputGetMouseState(&cursorX, &cursorY, &wheel);
    int event = menu->Update(dt);
    if (event) {
        const Widget* widget = menu->GetWidget(event);
        // Events of hidden widgets, and of the hidden menu but its own
        // button, are not acted on.
        if ((widget && widget->IsHidden()) || (!menuShown && event != kIdMenu)) event = 0;
    }
    if (event) HandleMenuEvent(event);
    // Runs after the menu event, which may have changed the world, and before the dragged object
    // is looked up below.
    ForgetLostObjects();

    if (playerControl) {
        cameras.Update(dt, false, true);
        g_GameCamera.SetCameras(&cameras);
        g_GameCamera.Update(dt);
        HandleKeys();
    } else {
        // The free camera gets the dragged object's position as its pivot, or null when nothing is
        // dragged.
        const Vector3* pivot = nullptr;
        if (PositionedObject* object = EditorObject(dragged, draggedKind)) pivot = object->GetPosition();
        freeCamera.HandleInput(dt, pivot);
        if (const Setup* setup = GfxGetSetup()) SetPerspective(0, 0, setup->width, setup->height, kNear, kFar);
        freeCamera.MakeCurrent(nullptr, true);
        // While the modifier is held the mouse belongs to the camera, so no object editing and no
        // shortcut keys are handled.
        if (freeCamera.IsModifierDown()) {
            cameraModifier = true;
        } else {
            // The first frame after the modifier is released ends any drag, so the object does not
            // leap to wherever the cursor was left by the camera movement.
            if (cameraModifier) {
                dragged = nullptr;
                draggedKind = 0;
                cameraModifier = false;
            }
            // A click used by the menu must not also edit the world behind it. A pathEntryMode of
            // 0 or more means a path is being typed, and without this test an "a" in the path
            // would place an object.
            if (!event && pathEntryMode < 0) {
                UpdateMouseEditing(InputIsLeftButtonReleased());
                HandleKeys();
            }
        }
        (void)cursorX;
        (void)cursorY;
    }

    // Chosen again because a menu event or a key in this same frame may have flipped playerControl
    // after the camera was set above.
    MakeModeCameraCurrent();
    world.Update(dt);
    missions.Update(dt);
    renderer.Update(dt);
    ui.Update(dt);

    Soldier* player = world.GetLocalPlayer();
    Camera* camera = GetCurrentCamera();
    // Without a player who holds a weapon, or without a camera, the listener is not moved and
    // keeps its last place.
    if (player && camera && player->GetCurrentWeapon()) {
        const Vector3 eye = *camera->GetPosition();
        Vector3 front{camera->GetTarget()->x - eye.x, camera->GetTarget()->y - eye.y, camera->GetTarget()->z - eye.z};
        // A target that coincides with the eye gives a vector too short to normalise, so the
        // camera's own look direction replaces it.
        if (Vector3Length(front) <= 1e-6f) camera->GetLookDirection(&front);
        Vector3Normalize(&front);
        SoundManager::SetListener(eye, front);
        SoundManager::CommitListener();
    }
}

// The widget may be null, so the cases that read its text or value test it first; the plain
// commands and toggles work from the id alone.
void CLevelEditor::HandleMenuEvent(int id) {
    Widget* widget = menu->GetWidget(id);
    switch (id) {
        case kIdPlace: PlaceObject(); break;
        case kIdOpen: FileDialog(0); break;
        case kIdSave: FileDialog(1); break;
        case kIdPlay: SetPlay(!play); break;
        case kIdMenu: menuShown = !menuShown; break;
        case kIdPlayerControl: playerControl = !playerControl; break;
        case kIdFollowCursor: followCursor = !followCursor; break;
        case kIdObjectKind:
            // The type list is refilled only when the name is accepted as a kind, so a rejected
            // name leaves the old list in place.
            if (widget && SetObjectKindByName(widget->GetText())) FillTypeList(objectKind);
            break;
        case kIdTypeList:
            if (widget) SetTypeByName(widget->GetText());
            break;
        case kIdSide:
            if (widget) SetSide(widget->GetText());
            break;
        case kIdFileType:
            // Any other text leaves the file type unchanged: 0 stands for levels and 1 for
            // scripts.
            if (widget && widget->GetText() == "Levels") fileType = 0;
            if (widget && widget->GetText() == "Scripts") fileType = 1;
            break;
        case kIdGoalMinimum:
            if (widget) SetGoalMinimum(widget->GetText());
            break;
        case kIdDensity:
            if (widget) SetAreaDensity(widget->GetText());
            break;
        case kIdWeaponKind:
            if (widget) SetWeaponKind(widget->GetValue());
            break;
        case kIdPathOk: FinishPathEntry(true); break;
        case kIdPathCancel: FinishPathEntry(false); break;
        default: break;
    }
}

// Called in both modes. Placing, undoing, deleting, changing tabs and dumping the camera work only
// with the free camera; the menu, control and play toggles work in either.
void CLevelEditor::HandleKeys() {
    if (!playerControl) {
        if (InputIsKeyPressed(kKeyA)) PlaceObject();
        if (InputIsKeyPressed(kKeyEscape)) {
            // Escape puts the last remembered object back where it was, if it can still be found,
            // and ends the drag in any case, or the next mouse update could move it away again.
            if (PositionedObject* object = EditorObject(undo, undoKind)) object->SetPosition(&undoPosition);
            dragged = nullptr;
            draggedKind = 0;
        }
        if (InputIsKeyPressed(kKeyD)) DeleteSelection();
        if (InputIsKeyPressed(kKeyTab)) {
            // Steps through tabs 0, 1 and 2 and wraps: from 2, (2 + 1) % 3 gives 0.
            tab = (tab + 1) % 3;
            ShowTab(tab);
        }
        if (InputIsKeyPressed(kKeyF1)) SpewCamera();
    }
    if (InputIsKeyPressed(kKeyM)) menuShown = !menuShown;
    if (InputIsKeyPressed(kKey2)) playerControl = !playerControl;
    if (InputIsKeyPressed(kKey1)) SetPlay(!play);
}

// Tabs count from 0 but their widget groups from 1, so tab 2 is group 3; the indicator's frame
// uses the tab number itself. The side field's group is handled separately, after the tab's own,
// and only when soldiers are being placed on tab 0.
void CLevelEditor::ShowTab(int t) {
    menu->ShowGroup(t + 1, true);
    if (t == 0 && objectKind == kPlaceSoldier)
        if (const Widget* sideField = menu->GetWidget(kIdSide)) menu->ShowGroup(sideField->GetGroup(), false);
    if (Widget* indicator = menu->GetWidget(kIdTab)) indicator->SetFrame(static_cast<uint32_t>(t));
}

// An unknown kind returns early and leaves the drop-down as it is, unlike GetModelList, which
// falls back to the soldier list.
void CLevelEditor::FillTypeList(int kind) {
    const std::vector<std::string>* list = nullptr;
    switch (kind) {
        case kPlaceSoldier: list = &soldierModels; break;
        case kPlaceGeneric: list = &genericModels; break;
        case kPlaceVehicle: list = &vehicleModels; break;
        case kPlaceTerrain: list = &terrainModels; break;
        default: return;
    }
    if (Widget* dropDown = menu->GetWidget(kIdTypeList)) dropDown->SetItems(*list);
}

// Returns a reference to the member list, valid as long as the editor and changing with it; an
// unknown kind gets the soldier list, so there is always something to refer to.
const std::vector<std::string>& CLevelEditor::GetModelList(int kind) const {
    switch (kind) {
        case kPlaceGeneric: return genericModels;
        case kPlaceVehicle: return vehicleModels;
        case kPlaceTerrain: return terrainModels;
        default: return soldierModels;
    }
}

void CLevelEditor::PreRender() {
    PreRenderWorldView(renderer, kNear, kFar, [this] { MakeModeCameraCurrent(); });
}

// The 3D parts of the menu, the selection marks and the ally markers are drawn before the switch
// to the 2D projection, and the HUD, the texts and the flat menu after it. If the world view
// reports false, none of these are drawn.
void CLevelEditor::Render() {
    if (!RenderWorldView(world, renderer, kNear, kFar, kFrustumBack, [this] { MakeModeCameraCurrent(); })) return;
    if (menuShown) menu->Render3D();
    DrawSelection();
    ui.RenderAllyMarkers();
    SetFullScreenOrtho2D();
    ui.Render();
    for (const Vehicle* vehicle : world.vehicles) vehicle->DrawDebugInfo();

    int cursorX = 0, cursorY = 0, wheel = 0;
    InputGetMouseState(&cursorX, &cursorY, &wheel);
    DrawHoverText(static_cast<float>(cursorX), static_cast<float>(cursorY));
    if (menuShown) {
        menu->Render();
        DrawStatusText();
    } else if (Widget* button = menu->GetWidget(kIdMenu)) {
        button->Render();
    }
}

// The dragged unit or item inside a red sphere; a selected area's corners
// or goal circle marked.
void CLevelEditor::DrawSelection() {
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    // EditorObject turns the untyped pointer and its kind into an object or null; a dragged weapon
    // gets no sphere.
    if (PositionedObject* object = EditorObject(dragged, draggedKind); object && draggedKind != kHitWeapon) {
        if (ModelNode* root = selectSphere.GetRootNode()) {
            // Vehicles get a radius of 3 and the rest 1, centred on the object's position. A
            // generic object uses its collision sphere instead, centre included, unless that
            // radius is zero.
            float radius = draggedKind == kHitVehicle ? 3.0f : 1.0f;
            Vector3 centre = *object->GetPosition();
            if (draggedKind == kHitGenericObject) {
                const Sphere sphere = static_cast<GenericObject*>(dragged)->collision.GetSphere();
                if (sphere.radius > 0.0f) {
                    radius = sphere.radius;
                    centre = sphere.centre;
                }
            }
            root->SetPosition(centre, false);
            scaleShader.Use();
            scaleShader.SetUniform4fv("color", red);
            scaleShader.SetUniform1fv("scale", &radius);
            selectSphere.Draw(false);
        }
    }
    // The area mark does not depend on a drag, so both the sphere above and these circles can
    // appear in one frame.
    if (!area.IsSet()) return;
    ModelNode* root = selectCircle.GetRootNode();
    if (!root) return;
    const float yellow[4] = {1.0f, 0.9f, 0.1f, 0.5f};
    scaleShader.Use();
    scaleShader.SetUniform4fv("color", yellow);
    if (area.kind == kAreaGoal) {
        const SideObjective* goal = static_cast<SideObjective*>(area.record);
        // The floor of 0.1 keeps a goal without a radius visible: 0 is drawn as 0.1, while 4 stays
        // 4.
        const float radius = std::max(goal->radius, 0.1f);
        root->SetPosition(goal->position, false);
        scaleShader.SetUniform1fv("scale", &radius);
        selectCircle.Draw(false);
    } else if (const Vector3* corners = EditorAreaCorners(area)) {
        const float radius = 0.5f;
        scaleShader.SetUniform1fv("scale", &radius);
        for (int i = 0; i < 4; ++i) {
            root->SetPosition(corners[i], false);
            selectCircle.Draw(false);
        }
    }
}

// hoveredKind decides which type the pointer is cast to, and the cast is unchecked, so the two
// must be set together. A type that the tables do not know prints an empty name, and text beyond
// the buffer is cut off by snprintf.
void CLevelEditor::DrawHoverText(float cursorX, float cursorY) {
    if (!hovered) return;
    char text[600] = {};
    switch (hoveredKind) {
        case kHitSoldier: {
            const Soldier* soldier = static_cast<Soldier*>(hovered);
            const SoldierType* type = soldier->GetType();
            std::snprintf(text, sizeof text, "Unit: %s\nTarvel#: %i", type ? type->name.c_str() : "", soldier->side);
            break;
        }
        case kHitVehicle: std::snprintf(text, sizeof text, "Vehicle: Unknown\n"); break;
        case kHitGenericObject: {
            const GenericObject* object = static_cast<GenericObject*>(hovered);
            std::snprintf(text, sizeof text, "Generic: %s\nMobile: %s\nTarvel: %i", object->modelPath.c_str(),
                          object->kind != 0 ? "true" : "false", object->ownerSide);
            break;
        }
        case kHitGrenade: {
            const Grenade* grenade = static_cast<Grenade*>(hovered);
            const GrenadeType* type = GrenadeTypeTable::Get(grenade->type);
            std::snprintf(text, sizeof text, "Grenade: %s\n", type ? type->name.c_str() : "");
            break;
        }
        case kHitWeapon: {
            const Weapon* weapon = static_cast<Weapon*>(hovered);
            const WeaponType* type = WeaponTypeTable::Get(weapon->kind);
            std::snprintf(text, sizeof text, "Weapon: %s\nTarvel: %i", type ? type->name.c_str() : "", weapon->flagSide);
            break;
        }
        default: return;
    }
    // Shifted 10 to the right so the cursor does not cover the first letters.
    DrawText(text, cursorX + 10.0f, cursorY, White(), kTextSize, kWidgetFace);
}

// The numeric lines go through the fixed buffer one at a time, while names of unknown length are
// appended to the string directly and are not cut.
void CLevelEditor::DrawStatusText() {
    const Vector3 p = *freeCamera.GetPosition();
    const Vector3 t = *freeCamera.GetTarget();
    char line[300];
    std::string text;
    std::snprintf(line, sizeof line, "Cam Pos: (%.2f, %.2f, %.2f)\n", p.x, p.y, p.z);
    text += line;
    std::snprintf(line, sizeof line, "Cam Tar: (%.2f, %.2f, %.2f)\n", t.x, t.y, t.z);
    text += line;
    std::snprintf(line, sizeof line, "Ray Pt: (%.2f, %.2f, %.2f)\n", rayPoint.x, rayPoint.y, rayPoint.z);
    text += line;
    text += scriptName.empty() ? std::string("Script: None\n") : "Script: " + scriptName + ".lua\n";
    if (levelName.empty()) {
        text += "Level: None\n";
    } else {
        // The file name without its folder; ".txt" shown once.
        std::string name = levelName.substr(levelName.find_last_of('\\') + 1);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) name.resize(name.size() - 4);
        text += "Level: " + name + ".txt\n";
    }
    text += play ? "Play: true\n" : "Play: false\n";
    text += playerControl ? "Player Control: true\n" : "Player Control: false\n";
    if (!status.empty()) text += status + "\n";
    DrawText(text, 854.0f, 10.0f, White(), kTextSize, kWidgetFace);
}
