// The title screen: menu events, the circling camera and the drawing.
#include "ui/screens/title.h"

#include <cmath>

#include "core/debug/debug_states.h"
#include "core/helpers/data_text.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/color.h"
#include "core/screens/screen_stack.h"
#include "gfx/camera/camera.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "ui/menu/menu.h"
#include "ui/screens/campaign.h"
#include "ui/screens/title_scene.h"
#include "world/game_camera.h"

namespace {

// Update compares these with the id a page's menu returns, so they must agree with the ids in the
// menu files; 0 stands for no event.
enum TitleId { kIdBack = 1, kIdCampaign = 2, kIdCredits = 3, kIdQuit = 4, kIdOptions = 5 };

constexpr int kKeyEscape = 1;
constexpr float kOrbitRadius = 4.2f;
constexpr float kOrbitSpeed = 0.6f;  // radians a second
constexpr float kNear = 1.0f;
constexpr float kFar = 12500.0f;
constexpr float kPreDrawFar = 2500.0f;
// A quarter of pi, which is 45 degrees.
constexpr float kFieldOfView = 3.14159265358979f / 4.0f;
const Vector3 kPlayerDrop{0.0f, 0.0f, 50.0f};
const char* const kTitleLevel = "data\\levels\\title.txt";

// Gives 0 without a setup; PreRender and Render then return early, which also keeps h / w from
// dividing by zero.
float ScreenWidth() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->width) : 0.0f;
}

float ScreenHeight() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->height) : 0.0f;
}

}  // namespace

CTitle::CTitle() {
    pages[kPageTitle] = std::make_unique<Menu>();
    pages[kPageCredits] = std::make_unique<Menu>();
    pages[kPageTitle]->Load("data\\menu\\CTitle.txt");
    pages[kPageCredits]->Load("data\\menu\\Credits.txt");
    page = nextPage = kPageTitle;
    pages[kPageTitle]->StartOpen();

    // Starts 10 units out from the drop point; Update then steers this camera to its circle of
    // radius 4.2.
    SmoothCamera* camera = cameras.GetCamera(0);
    camera->SetPosition(Vector3{10.0f, 0.0f, 51.0f}, true);
    camera->SetTarget(Vector3{0.0f, 0.0f, 50.0f}, true);
    camera->SetUp(Vector3{0.0f, 0.0f, 1.0f}, true);
    orbitAngle = 0.0f;
    cameras.MakeCurrent(nullptr);
    g_GameCamera.Reset();

    scene = CreateTitleScene();
    // The scene object stays even when the level fails, so the other methods use it without a null
    // check.
    if (scene->LoadLevel(kTitleLevel)) {
        // The soldier falls to the ground under the world's simulation.
        scene->SetPlayerPosition(kPlayerDrop);
    } else {
        ReportDataProblem(std::string("title: ") + kTitleLevel + " did not load; the menu stands over a plain sky");
    }

    optionsOpen = false;
    titleImage = std::make_unique<Texture>();
    titleImage->LoadImage("data\\menu\\Tarvels.png");
    g_GameCamera.SetCameras(&cameras);
}

CTitle::~CTitle() {
    for (auto& menu : pages) menu.reset();
    // A screen made after this one may have given the game camera its own pair.
    if (g_GameCamera.cameras == &cameras) g_GameCamera.SetCameras(nullptr);
    // Released only after the game camera has let go of this screen's cameras, which as a member
    // outlive this body.
    scene.reset();
}

Menu* CTitle::GetPageMenu(int index) const {
    return index == kPageTitle || index == kPageCredits ? pages[index].get() : nullptr;
}

Vector3 CTitle::OrbitCentre() const {
    Vector3 position{0.0f, 0.0f, 0.0f};
    // On failure the origin is returned, whatever the call may have left in position.
    if (!scene->GetPlayerPosition(&position)) return Vector3{0.0f, 0.0f, 0.0f};
    return position;
}

World& CTitle::GetWorld() { return scene->GetWorld(); }

void CTitle::Update(float dt) {
    // Open options take the input and the page's menu stands still, but the scene and the camera
    // below keep moving.
    if (optionsOpen) {
        optionsPages.Update(dt);
        if (optionsPages.IsDone()) optionsOpen = false;
    } else if (pages[page]->IsClosed()) {
        // The page changes only once its closing has finished; this one frame skips the scene and
        // camera update.
        page = nextPage;
        return;
    } else {
        Menu& menu = *pages[page];
        int id = menu.Update(dt);
        // Escape backs out of the credits as their Back button does.
        if (id == 0 && page == kPageCredits && !menu.IsOpening() && !menu.IsClosing() && InputIsKeyPressed(kKeyEscape))
            id = kIdBack;
        switch (id) {
        case kIdBack:
            // Only starts the closing; later updates run it until IsClosed lets nextPage take
            // over.
            menu.StartClose();
            nextPage = kPageTitle;
            break;
        case kIdCampaign:
            PopScreen();
            PushScreen(new CCampaign(CCampaign::kPageProfiles, -1, 0));
            // This screen has left the stack, so the rest of Update must not run on it.
            return;
        case kIdCredits:
            // Switches at once without closing the title menu, so that menu is still open when the
            // credits return to it.
            page = kPageCredits;
            pages[kPageCredits]->StartOpen();
            break;
        case kIdQuit:
            PopAllScreens();
            return;
        case kIdOptions:
            optionsOpen = true;
            optionsPages.Open(-1);
            // The menu gets no updates while the options are open, so the opening begun here plays
            // after they are done.
            menu.StartOpen();
            break;
        default:
            break;
        }
    }

    scene->Update(dt);

    // At 0.6 radians a second a full circle takes about 10.5 seconds.
    orbitAngle += kOrbitSpeed * dt;
    // Read after the scene's update, so the camera follows where the falling player is in this
    // frame.
    const Vector3 p = OrbitCentre();
    SmoothCamera* camera = cameras.GetCamera(0);
    // With the player at (0, 0, 50) and angle 0 the camera aims for (4.2, 0, 50.8) and looks
    // slightly up at (0, 0, 51.45).
    camera->SetPosition(Vector3{p.x + kOrbitRadius * std::cos(orbitAngle), p.y + kOrbitRadius * std::sin(orbitAngle),
                                p.z + 0.8f},
                        false);
    camera->SetTarget(Vector3{p.x, p.y, p.z + 1.45f}, false);
    cameras.Update(dt, false, true);
}

void CTitle::PreRender() {
    const float w = ScreenWidth(), h = ScreenHeight();
    if (w <= 0.0f || h <= 0.0f) return;
    SetPerspective(0, 0, static_cast<int>(w), static_cast<int>(h), kNear, kPreDrawFar);
    cameras.MakeCurrent(nullptr);
    scene->PreRender();
}

void CTitle::Render() {
    const float w = ScreenWidth(), h = ScreenHeight();
    if (w <= 0.0f || h <= 0.0f) return;
    // The game screen's projection.
    Matrix4 projection;
    // The ratio is height over width: 0.75 for 1024 by 768.
    BuildPerspectiveMatrix(&projection, kFieldOfView, h / w, kNear, kFar);
    SetFullScreenViewport();
    GfxSetProjectionMatrix(&projection);
    cameras.MakeCurrent(nullptr);
    scene->Render(projection);
    // Set again because the scene has drawn in between and may have left its own viewport,
    // projection or camera behind.
    SetFullScreenViewport();
    GfxSetProjectionMatrix(&projection);
    cameras.MakeCurrent(nullptr);
    pages[page]->Render3D();
    SetFullScreenOrtho2D();
    // Switches off only the 2D part; the page's Render3D has already run.
    if (!DebugStateOn(DebugState::DrawUi)) return;
    if (optionsOpen) {
        optionsPages.Render();
        return;
    }
    // A width of 0 means there is no image to draw.
    if (page == kPageTitle && titleImage->GetWidth() > 0) {
        const uint32_t border = ColorToPacked(0.6078f, 0.0745f, 0.0745f, 1.0f);
        const uint32_t face = ColorToPacked(0.95f, 0.95f, 0.95f, 1.0f);
        // The dark red copy is drawn first and slightly larger, so it shows as a rim around the
        // light one: a 400 by 100 image gets 6 pixels at each side and 4 above and below.
        DrawSpriteRotatedColoured(0.5f * w, 0.2f * h, 0.0f, 1.03f, 1.08f, *titleImage, border, border, border, border);
        DrawSpriteRotatedColoured(0.5f * w, 0.2f * h, 0.0f, 1.0f, 1.0f, *titleImage, face, face, face, face);
    }
    pages[page]->Render();
}

void CTitle::Enter() {
    InputSetCursorImage("data\\ui\\target.png", 0.0f);
    scene->PlayMusic("data\\music\\marchlemmings.ogg", true, 13407, -400);
}

void CTitle::Leave() { scene->StopMusic(2.0f); }

void CTitle::OnDisplayChanged() {
    scene->OnDisplayChanged();
    // Hidden pages follow too, so they fit when shown later; the loop relies on the constructor
    // having filled each slot.
    for (auto& menu : pages) menu->OnDisplayChanged();
    optionsPages.OnDisplayChanged();
}
