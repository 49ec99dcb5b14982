#pragma once
// The level editor: a developer screen that shows a level under a free
// camera, places, picks, drags, turns, raises and deletes units, items and
// areas with the mouse and keyboard, saves the level (the level writer) and
// switches into play under the game camera. No screen creates it; it is
// pushed like any other screen.
//
// Threads: main thread. World::LoadLevel takes the world lock; the picking
// and the writer read the world's lists without it, as main-thread readers
// may.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/screens/screen.h"
#include "gfx/camera/camera_pair.h"
#include "gfx/camera/free_camera.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "scene/render/world_renderer.h"
#include "ui/hud/game_ui.h"
#include "ui/screens/game_mission_link.h"
#include "ui/screens/level_editor_areas.h"
#include "world/mission_script.h"
#include "world/world.h"

class Menu;
class PositionedObject;

class CLevelEditor : public CScreen {
public:
    static constexpr const char* kMenuFile = "data\\menu\\CLevelEditor.txt";
    static constexpr const char* kModelListFile = "data\\level editor\\models.txt";
    static constexpr const char* kStartLevel = "data\\levels\\land01.txt";
    static constexpr const char* kSpewFile = "data\\level editor\\spew_cam.txt";

    // The object kinds of drop-down 101 (what key A places).
    enum ObjectKind {
        kPlaceSoldier = 0,
        kPlaceGeneric,
        kPlaceVehicle,
        kPlaceTerrain,
        kPlaceGrenade,
        kPlaceWeapon,
        kPlaceGoal,
        kPlaceWater,
        kPlaceGrass,
        kPlaceTree,
        kPlaceFlag,
        kPlaceControlPoint,
        kObjectKindCount
    };
    // Widgets of the editor's menu.
    enum WidgetId {
        kIdPlace = 1,
        kIdOpen = 3,
        kIdSave = 4,
        kIdPlay = 5,
        kIdMenu = 6,
        kIdPlayerControl = 8,
        kIdFollowCursor = 9,
        kIdObjectKind = 101,
        kIdTypeList = 102,
        kIdSide = 103,
        kIdFileType = 104,
        kIdGoalMinimum = 105,
        kIdDensity = 106,
        kIdWeaponKind = 107,
        kIdPathEntry = 110,  // the path asked for where the system has no dialog
        kIdPathOk = 111,
        kIdPathCancel = 112,
        kIdStatus = 113,
        kIdTab = 302,
    };
    // The shown page of the path entry (the menu groups 1..3 are the tabs).
    static constexpr int kPathEntryGroup = 9;

    CLevelEditor();
    ~CLevelEditor() override;
    CLevelEditor(const CLevelEditor&) = delete;
    CLevelEditor& operator=(const CLevelEditor&) = delete;

    void Update(float dt) override;
    void Render() override;
    void PreRender() override;
    std::string GetName() override { return "CLevelEditor"; }

    // --- Operations ---------------------------------------------------------------
    void PlaceObject();
    void DeleteSelection();
    void SetPlay(bool value);
    // The level writer; false (reported, and shown in the status line) when
    // the file cannot be written: the old file then stays.
    bool SaveLevel(const std::string& path);
    bool LoadLevelFile(const std::string& path);
    // 0 open, 1 save. Without a system dialog the path is asked for in the
    // editor's own entry field and the operation runs once it is confirmed.
    void FileDialog(int mode);
    void SpewCamera();
    void ShowTab(int tab);
    void FillTypeList(int kind);
    void LoadModelLists();

    // --- What the menu's fields set (values checked, a bad one kept out) -------------
    bool SetObjectKindByName(const std::string& name);
    void SetTypeByName(const std::string& name);
    bool SetSide(const std::string& text);
    bool SetGoalMinimum(const std::string& text);
    bool SetAreaDensity(const std::string& text);
    bool SetWeaponKind(int value);
    // The path typed into the entry field is confirmed (true) or dropped.
    void FinishPathEntry(bool confirmed);
    // What a menu widget's event does (the ids above).
    void HandleMenuEvent(int id);

    // --- Reading the state (tests and tools) --------------------------------------------
    World& GetWorld() { return world; }
    Menu* GetMenu() const { return menu.get(); }
    FreeCamera& GetFreeCamera() { return freeCamera; }
    CameraPair& GetCameras() { return cameras; }
    void* GetDragged() const { return dragged; }
    int GetDraggedKind() const { return draggedKind; }
    void* GetHovered() const { return hovered; }
    int GetHoveredKind() const { return hoveredKind; }
    const EditorArea& GetArea() const { return area; }
    int GetAreaState() const { return areaState; }
    const Vector3& GetRayPoint() const { return rayPoint; }
    int GetObjectKind() const { return objectKind; }
    int GetSoldierType() const { return soldierType; }
    int GetSide() const { return side; }
    int GetWeaponKind() const { return weaponKind; }
    int GetGoalMinimum() const { return goalMinimum; }
    float GetAreaDensity() const { return areaDensity; }
    int GetFileType() const { return fileType; }
    int GetTab() const { return tab; }
    const std::string& GetGenericModel() const { return genericModel; }
    const std::string& GetTerrainModel() const { return terrainModel; }
    const std::string& GetLevelName() const { return levelName; }
    const std::string& GetStatus() const { return status; }
    const std::vector<std::string>& GetModelList(int kind) const;
    bool IsPlay() const { return play; }
    bool IsPlayerControl() const { return playerControl; }
    bool IsFollowCursor() const { return followCursor; }
    bool IsMenuShown() const { return menuShown; }
    int GetPathEntryMode() const { return pathEntryMode; }
    // SpewCamera's way to open its file (the system's text editor by
    // default); tests put their own.
    void SetTextFileOpener(std::function<bool(const std::string& hostPath)> opener) { openTextFile = std::move(opener); }

private:
    void HandleKeys();
    void UpdateMouseEditing(bool clicked);
    void Click(const HitRecord& hit, bool hitSomething, const Ray& ray);
    void MoveSelection(const Vector3& point);
    void Grab(void* object, int kind, const Vector3& hitPoint);
    void ClearSelection();
    // Drops pointers to objects the world no longer holds.
    void ForgetLostObjects();
    Ray CursorRay(float cursorX, float cursorY) const;
    bool QueryCursor(const Ray& ray, const void* ignore, HitRecord* hit);
    void RunDialogResult(int mode, const std::string& gamePath);
    void DrawSelection();
    void DrawHoverText(float cursorX, float cursorY);
    void DrawStatusText();
    void PlaceCameraBehindPlayer();
    void MakeModeCameraCurrent();

    std::unique_ptr<Menu> menu;
    // The HUD takes the world's address before the world exists.
    CGameUI ui;
    World world;
    WorldRenderer renderer;
    FreeCamera freeCamera;
    CameraPair cameras;
    MissionScript missions;
    GameMissionLink missionLink{&world};

    void* hovered = nullptr;
    int hoveredKind = kHitSoldier;
    void* dragged = nullptr;
    int draggedKind = 0;
    Vector3 rayPoint{0.0f, 0.0f, 0.0f};
    Vector3 grabOffset{0.0f, 0.0f, 0.0f};
    void* undo = nullptr;
    int undoKind = 0;
    Vector3 undoPosition{0.0f, 0.0f, 0.0f};
    EditorArea area;
    int areaState = 0;
    Vector3 areaOffset{0.0f, 0.0f, 0.0f};
    int objectKind = kPlaceSoldier;
    int soldierType = 0, vehicleType = 0, weaponKind = 1, side = 0, goalMinimum = 1;
    float areaDensity = 0.0f;
    std::string genericModel, terrainModel;
    std::vector<std::string> soldierModels, vehicleModels, genericModels, terrainModels;
    int fileType = 0;
    int tab = 0;
    std::string levelName, scriptName;
    bool cameraModifier = false;
    bool playerControl = false;
    bool followCursor = true;
    bool play = false;
    bool menuShown = true;
    int pathEntryMode = -1;  // the dialog waiting for a typed path, -1 none
    std::string status;      // the last save's or load's outcome
    Model selectSphere, selectCircle, selectBox;
    ShaderProgram scaleShader, scaleXyzShader;
    std::function<bool(const std::string&)> openTextFile;
};

// The soldier type a drop-down name gives: the five weapon names map to
// 0..4, any other text to 0.
int SoldierTypeFromName(const std::string& name);
// The object kind of a drop-down name, -1 for a name not in the table.
int LevelEditorKindFromName(const std::string& name);
// The placed-object interface of a hit or dragged object of that kind.
PositionedObject* EditorObject(void* object, int kind);
