#pragma once
// The campaign screen between the title and a game: the player chooses or
// creates a profile (page 2), a game type (page 3) and a mission (page 4),
// or opens the options (page 1). Pages play their menu's close animation
// before the next one opens; the codes 5000 and 5001 leave for a new title
// screen and for the game. Main thread only.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/screens/screen.h"
#include "gfx/camera/camera_pair.h"
#include "ui/options/options_menu.h"
#include "ui/screens/mission_data.h"

class Menu;
class Texture;
class Widget;

// One mission the screen offers.
struct MissionEntry {
    std::shared_ptr<Texture> preview;  // the tile image
    std::string levelPath;
    std::string title;
    Widget* tile = nullptr;  // its sprite on the missions page
    float value = 0.0f;
};

struct ScreenPoint {
    float x = 0.0f, y = 0.0f;
};

class CCampaign : public CScreen {
public:
    enum PageCode {
        kPageMain = 0,
        kPageOptions = 1,
        kPageProfiles = 2,
        kPageGameTypes = 3,
        kPageMissions = 4,
        kLeaveToTitle = 5000,
        kStartGame = 5001,
    };
    // Profile-page modes, also the widget groups shown.
    enum ProfileMode { kModeChoose = 1, kModeNewName = 2, kModeChooseDelete = 3, kModeConfirmDelete = 4 };

    // profileIndex < 0: no profile chosen (profile 0 is current).
    CCampaign(int startPage, int profileIndex, int gameType);
    ~CCampaign() override;

    void Update(float dt) override;
    void Render() override;
    std::string GetName() override { return "CCampaign"; }
    // The pages and the options follow a new display size.
    void OnDisplayChanged() override;

    void ShowPage(int page);
    void SelectProfile(int index);
    void ExtendProfileUnlocks(int index);
    void FillMissionPage(int gameType, int scroll);
    void SelectMission(const MissionEntry& entry);
    bool LoadMissionData(const std::string& path);
    ScreenPoint ProfileBoxPosition(int index) const;
    ScreenPoint MissionTilePosition(int index) const;
    ScreenPoint DifficultyIconPosition(int index) const;

    // For tests and the screens that look in.
    int GetPage() const override { return page; }
    int GetNextPage() const { return nextPage; }
    int GetProfileMode() const { return modeStack.back(); }
    int GetProfileIndex() const { return profileIndex; }
    int GetGameType() const { return gameType; }
    int GetMissionScroll() const { return missionScroll; }
    int GetMissionIndex() const { return missionIndex; }
    int GetDifficultyChoice() const { return difficultyChoice; }
    const std::vector<MissionEntry>& GetMissions(int type) const { return missions[type]; }
    const MissionEntry& GetSelectedMission() const { return selectedMission; }
    Menu* GetPageMenu(int index) const;
    OptionsMenu& GetOptions() { return optionsPages; }

private:
    // True when the screen left for another one.
    bool UpdateTransition();
    void UpdateMainPage(int id);
    void UpdateOptionsPage(float dt);
    void UpdateProfilePage(int id);
    void UpdateGameTypePage(int id, float dt);
    void UpdateMissionPage(int id, float dt);
    void ConfirmNewProfile(int id);
    void ShowDeleteChoice();
    void DeleteCurrentProfile();
    void ShareSliderPoints(int id);
    void StartGame();
    void PopMode();
    // The profile the pages show: the current one, null when there is none.
    struct Profile* CurrentProfile() const;
    int ProfileCount() const;

    void RenderProfilePage();
    void RenderProfileHeader();
    void RenderMissionPage();
    void DrawProfileTexts(const struct Profile& profile, float x, float y, uint32_t alpha) const;

    // Pages 0..7: 0, 2, 3 and 4 are menus, 1 is the options (null here),
    // 5..7 stay empty.
    std::unique_ptr<Menu> pages[8];
    OptionsMenu optionsPages;
    int page = kPageMain;
    int nextPage = kPageMain;
    std::list<int> modeStack{kModeChoose};
    int profileIndex = 0;
    int gameType = 0;
    int missionScroll = 0;
    int missionIndex = 0;
    int difficultyChoice = 0;
    std::vector<MissionEntry> missions[kMissionGameTypes];
    MissionEntry selectedMission;
    std::unique_ptr<Texture> unknownLevelImage;
    std::unique_ptr<Texture> profileBoxImage;
    std::unique_ptr<Texture> playerBoxImage;
    std::unique_ptr<Texture> difficultyImages[3];
    CameraPair cameras;
};
