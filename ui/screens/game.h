#pragma once
// The screen a level is played on: it owns the running world with its HUD,
// its renderer, its mission script and its camera pair, runs the game camera's player control,
// the world, the HUD and the 3D sound listener every frame, and draws the
// scene with the HUD over it.
#include <memory>
#include <string>

#include "core/screens/screen.h"
#include "gfx/camera/camera_pair.h"
#include "scene/render/world_renderer.h"
#include "ui/hud/game_ui.h"
#include "ui/screens/game_mission_link.h"
#include "ui/screens/level_failed_page.h"
#include "world/level_descriptor.h"
#include "world/mission_script.h"
#include "world/world.h"

class CGame : public CScreen {
public:
    static constexpr const char* kDefaultLevel = "data\\levels\\land02.txt";

    // Null plays the default level.
    explicit CGame(const LevelDescriptor* descriptor);
    ~CGame() override;

    void Update(float dt) override;
    void Render() override;
    void PreRender() override;
    void OnDisplayChanged() override;
    std::string GetName() override { return "CGame"; }

    World& GetWorld() { return world; }
    CGameUI& GetUi() { return ui; }
    CameraPair& GetCameras() { return cameras; }
    const MissionScript& GetMissionScript() const { return missions; }
    // The page shown instead of play when the level could not be loaded;
    // null while a level plays.
    LevelFailedPage* GetLevelFailedPage() const { return failedPage.get(); }

private:
    void PlaceListener();
    void StartPlay();

    // Declaration order is construction order: the HUD takes the world's
    // address before the world exists.
    CGameUI ui;
    World world;
    WorldRenderer renderer;
    MissionScript missions;
    CameraPair cameras;
    GameMissionLink missionLink{&world};
    std::unique_ptr<LevelFailedPage> failedPage;
};
