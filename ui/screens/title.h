#pragma once
// The title screen: a small level runs behind the menu with the camera
// circling its player soldier, the title music plays, and the menu leads to
// the campaign, the credits, the options and out of the game.
#include <memory>
#include <string>

#include "core/screens/screen.h"
#include "gfx/camera/camera_pair.h"
#include "ui/options/options_menu.h"

class Menu;
class Texture;
class TitleScene;
class World;

class CTitle : public CScreen {
public:
    enum { kPageTitle = 0, kPageCredits = 1 };

    CTitle();
    ~CTitle() override;

    void Update(float dt) override;
    void Render() override;
    void PreRender() override;
    void Enter() override;
    void Leave() override;
    void OnDisplayChanged() override;
    std::string GetName() override { return "CTitle"; }

    int GetPage() const override { return page; }
    bool IsOptionsOpen() const { return optionsOpen; }
    float GetOrbitAngle() const { return orbitAngle; }
    Menu* GetPageMenu(int index) const;
    const CameraPair& GetCameras() const { return cameras; }
    OptionsMenu& GetOptions() { return optionsPages; }
    // The point the camera circles: the player soldier, else the origin.
    Vector3 OrbitCentre() const;
    // The level running behind the menu.
    World& GetWorld();

private:
    std::unique_ptr<Menu> pages[2];
    CameraPair cameras;
    OptionsMenu optionsPages;
    std::unique_ptr<TitleScene> scene;  // the world and its renderer
    std::unique_ptr<Texture> titleImage;
    int page = kPageTitle;
    int nextPage = kPageTitle;
    bool optionsOpen = false;
    float orbitAngle = 0.0f;
};
