// The campaign screen's lifetime, mission list, layout and page changes.
#include "ui/screens/campaign.h"

#include "core/helpers/data_text.h"
#include "core/input/mouse.h"
#include "core/profiles/profile_controls.h"
#include "core/profiles/profiles.h"
#include "core/screens/screen_stack.h"
#include "core/settings/user_folder.h"
#include "platform/renderer.h"
#include "platform/files.h"
#include "ui/menu/menu.h"
#include "ui/screens/campaign_ids.h"
#include "ui/screens/game_start.h"
#include "ui/screens/title.h"
#include "world/level_descriptor.h"

namespace {

// Builds the campaign screen's page menus, fills them with profile boxes, mission tiles and
// difficulty icons, and moves between pages. A page handler starts its menu's close animation and
// sets nextPage; UpdateTransition waits for the menu to be closed, then opens the next page
// through ShowPage or replaces the screen. Missions are loaded before profiles are extended,
// because each profile's progress lists grow to the length of the mission lists. The widgets added
// here live in menus read from layout files, so they are taken out again before those menus are
// destroyed.
const char* const kProfileTemplate = "data\\menu\\Profile_template.txt";
const char* const kMissionDataFile = "data\\menu\\mission_data.txt";
const char* const kDifficultyImageFiles[3] = {"data\\menu\\difficulty_easy.png", "data\\menu\\difficulty_medium.png",
                                              "data\\menu\\difficulty_hard.png"};

std::unique_ptr<Texture> LoadUiImage(const char* name) {
    auto texture = std::make_unique<Texture>();
    texture->LoadImage(name);
    return texture;
}

}  // namespace

CCampaign::CCampaign(int startPage, int profileArgument, int type) {
    // The options entry stays null, so code that takes a menu from pages[page] has to allow for
    // null.
    for (int i = 0; i < 8; ++i)
        if (i != kPageOptions) pages[i] = std::make_unique<Menu>();
    gameType = type >= 0 && type < kMissionGameTypes ? type : 0;

    // The profile page is the player's own copy: layout edits made there
    // survive, so the template is copied only when the copy is missing.
    const std::string profileLayout = GetUserFolder("Tarvels") + "\\Profile.txt";
    if (!PlatformCopyFileIfAbsent(HostPath(kProfileTemplate), HostPath(profileLayout)))
        ReportDataProblem(profileLayout + ": cannot make the profile page from " + kProfileTemplate);
    // A copy that fails to load or holds no widgets is passed over for the template itself, so the
    // page still gets its anchors and buttons.
    if (!pages[kPageProfiles]->Load(profileLayout) || pages[kPageProfiles]->GetWidgetCount() == 0)
        pages[kPageProfiles]->Load(kProfileTemplate);
    pages[kPageGameTypes]->Load("data\\menu\\GameTypes.txt");
    pages[kPageMissions]->Load("data\\menu\\Missions.txt");

    // No mission tiles exist yet at this point, so the mission list is filled again after
    // LoadMissionData below.
    ShowPage(startPage);

    unknownLevelImage = LoadUiImage("data\\menu\\unknownlevel.png");
    profileBoxImage = LoadUiImage("data\\menu\\profile_box.png");
    playerBoxImage = LoadUiImage("data\\menu\\player_box.png");
    InputSetCursorImage("data\\ui\\target.png", 0.0f);

    // Must come before the profile loop: ExtendProfileUnlocks sizes each profile's lists from the
    // missions read here.
    LoadMissionData(kMissionDataFile);

    Menu& profilePage = *pages[kPageProfiles];
    for (int i = 0; i < ProfileCount() && i < kMaxProfiles; ++i) {
        const ScreenPoint at = ProfileBoxPosition(i);
        profilePage.AddSprite(kGroupProfileChoose, kIdProfileBoxBase + i, {}, at.x, at.y, kProfileBoxWidth,
                              kProfileBoxHeight, false);
        ExtendProfileUnlocks(i);
    }

    missionScroll = 0;
    difficultyChoice = 0;
    profileIndex = 0;
    // An argument outside the profile list leaves profile 0 current, and no controls are loaded
    // for it here.
    if (profileArgument >= 0 && profileArgument < ProfileCount()) SelectProfile(profileArgument);
    FillMissionPage(gameType, 0);

    // The statistic is the number of unlocked objective missions, counted after the lists were
    // extended: three unlocked missions give 3.0, drawn as "Level: 3".
    for (Profile& profile : g_Profiles) {
        int open = 0;
        for (const MissionProgress& mission : profile.missions[kGameTypeObjective]) open += mission.unlocked;
        profile.statistic = static_cast<float>(open);
    }
    SaveProfiles();
    g_BindingsChanged = true;

    // The camera stands 20 units down the negative y axis and looks at the origin, with z as up.
    cameras.GetCamera(0)->SetPosition(Vector3{0.0f, -20.0f, 0.0f}, false);
    cameras.GetCamera(0)->SetTarget(Vector3{0.0f, 0.0f, 0.0f}, false);
    cameras.GetCamera(0)->SetUp(Vector3{0.0f, 0.0f, 1.0f}, false);
}

CCampaign::~CCampaign() {
    // The screen's own widgets go first, so a menu that writes its layout
    // back writes only the file's widgets.
    if (Menu* missionPage = pages[kPageMissions].get()) {
        for (int d = 0; d < 3; ++d) missionPage->RemoveWidget(kIdDifficultyIconBase + d);
        // Tile ids are read from the widgets themselves, so this has to run while the menu still
        // holds them.
        for (const auto& list : missions)
            for (const MissionEntry& entry : list)
                if (entry.tile) missionPage->RemoveWidget(entry.tile->GetId());
    }
    if (Menu* profilePage = pages[kPageProfiles].get())
        for (int i = 0; i < kMaxProfiles + 1; ++i) profilePage->RemoveWidget(kIdProfileBoxBase + i);
    for (auto& menu : pages) menu.reset();
    // Stores the play time that the game-type and mission pages have added since the constructor's
    // save.
    SaveProfiles();
}

void CCampaign::OnDisplayChanged() {
    // The menus go first: the box positions below are worked out from anchors that must already
    // have followed the new size.
    for (auto& menu : pages)
        if (menu) menu->OnDisplayChanged();
    optionsPages.OnDisplayChanged();
    // The profile boxes stand where their anchors are now (the mission
    // tiles and difficulty icons are placed from theirs as they are drawn).
    if (Menu* profilePage = pages[kPageProfiles].get()) {
        for (int i = 0; i < ProfileCount() && i < kMaxProfiles; ++i) {
            Widget* box = profilePage->GetWidget(kIdProfileBoxBase + i);
            if (!box) continue;
            const ScreenPoint at = ProfileBoxPosition(i);
            box->SetPosition(at.x, at.y);
        }
    }
}

Menu* CCampaign::GetPageMenu(int index) const {
    // The options index passes this test but still returns null, as that page has no Menu.
    if (index < 0 || index >= 8) return nullptr;
    return pages[index].get();
}

int CCampaign::ProfileCount() const { return static_cast<int>(g_Profiles.size()); }

Profile* CCampaign::CurrentProfile() const { return FindProfile(profileIndex); }

// Returns false with the old missions untouched when the file cannot be opened. Otherwise it
// replaces every entry, tile and icon, so it can be called again on a screen that is already
// filled.
bool CCampaign::LoadMissionData(const std::string& path) {
    DataTextReader in;
    if (!in.Open(path)) return false;
    std::vector<MissionLine> lines[kMissionGameTypes];
    ReadMissionData(in, lines);
    Menu& missionPage = *pages[kPageMissions];
    // Old tiles leave the menu before the lists are cleared, since the entries hold the only
    // pointers used to find them and the new tiles reuse the same ids.
    for (auto& list : missions) {
        for (const MissionEntry& entry : list)
            if (entry.tile) missionPage.RemoveWidget(entry.tile->GetId());
        list.clear();
    }
    for (int d = 0; d < 3; ++d) missionPage.RemoveWidget(kIdDifficultyIconBase + d);

    // Runs on across all game types, unlike the index within a type. With 8 missions in type 0,
    // the first of type 1 gets k = 8 and id 3007; UpdateMissionPage subtracts the earlier lists to
    // get back to index 0.
    int k = 0;
    for (int type = 0; type < kMissionGameTypes; ++type) {
        for (const MissionLine& line : lines[type]) {
            MissionEntry entry;
            entry.preview = std::make_shared<Texture>();
            entry.preview->LoadImage(line.tilePath);
            entry.levelPath = line.levelPath;
            entry.title = line.title;
            entry.value = line.value;
            // The list's size before the push is the new entry's index within its type.
            const ScreenPoint at = MissionTilePosition(static_cast<int>(missions[type].size()));
            entry.tile = missionPage.AddSprite(kGroupMissionTiles, kIdMissionTileBase + k, {}, at.x, at.y,
                                               kMissionTileSize, kMissionTileSize, false);
            missions[type].push_back(std::move(entry));
            ++k;
        }
    }
    // The difficulty icons belong to the chooser: they take clicks only
    // while it is shown.
    const Widget* chooser = missionPage.GetWidget(kIdDifficultyClose);
    const bool chooserHidden = !chooser || chooser->IsHidden();
    for (int d = 0; d < 3; ++d) {
        const ScreenPoint at = DifficultyIconPosition(d);
        missionPage.AddSprite(kGroupDifficulty, kIdDifficultyIconBase + d, {}, at.x, at.y, kDifficultyIconSize,
                              kDifficultyIconSize, chooserHidden);
        difficultyImages[d] = LoadUiImage(kDifficultyImageFiles[d]);
    }
    return true;
}

// Even indices use the left column and odd ones the right, with a new row every two profiles.
// Index 3 with its anchor at (600, 200) gives x = 600 - 175 = 425 and y = 200 - 64 + 138 = 274. A
// missing anchor gives (0, 0).
ScreenPoint CCampaign::ProfileBoxPosition(int index) const {
    const Widget* anchor = pages[kPageProfiles]->GetWidget(index % 2 == 0 ? kIdLeftColumn : kIdRightColumn);
    if (!anchor || index < 0) return {};
    return {anchor->GetX() - kProfileBoxWidth / 2,
            anchor->GetY() - kProfileBoxHeight / 2 + kProfileRowStep * static_cast<float>(index / 2)};
}

// Three columns and two rows, repeated for each group of six. Index 10 takes column 10 % 3 = 1 and
// row (10 % 6) / 3 = 1, so an anchor at (400, 300) puts the tile at (325, 405).
ScreenPoint CCampaign::MissionTilePosition(int index) const {
    if (index < 0) return {};
    const Widget* anchor = pages[kPageMissions]->GetWidget(kIdTileColumnBase + index % 3);
    if (!anchor) return {};
    return {anchor->GetX() - kMissionTileSize / 2,
            anchor->GetY() - kMissionTileSize / 2 + kMissionRowStep * static_cast<float>((index % 6) / 3)};
}

ScreenPoint CCampaign::DifficultyIconPosition(int index) const {
    const Widget* anchor = pages[kPageMissions]->GetWidget(kIdDifficultyAnchorBase + index);
    if (!anchor) return {};
    return {anchor->GetX() - kDifficultyIconSize / 2, anchor->GetY() - kDifficultyIconSize / 2};
}

void CCampaign::ShowPage(int to) {
    // The game-type and mission pages show the current profile: without
    // one (a return from a game started without profiles) the profile page
    // comes instead.
    if ((to == kPageGameTypes || to == kPageMissions) && ProfileCount() == 0) to = kPageProfiles;
    // The leave codes 5000 and 5001 fall here too: they work only through nextPage, not as pages
    // to show.
    if (to < 0 || to > kPageMissions) to = kPageProfiles;
    page = to;
    nextPage = to;
    if (page == kPageOptions) {
        optionsPages.Open(profileIndex);
    } else {
        pages[page]->StartOpen();
    }
    if (page == kPageProfiles && pages[kPageProfiles]->GetWidget(kIdNewName))
        pages[kPageProfiles]->ShowGroup(kGroupProfileChoose, true);
    if (page == kPageMissions) {
        FillMissionPage(gameType, 0);
        missionScroll = 0;
        // Stored slider values may be negative; they are shown as 0, because the cast to unsigned
        // would turn -1 into a huge number.
        if (const Profile* profile = CurrentProfile())
            for (int i = 0; i < 4; ++i)
                if (Widget* slider = pages[kPageMissions]->GetWidget(kIdPointSliderBase + i))
                    slider->SetValue(static_cast<uint32_t>(profile->pageState[i] < 0 ? 0 : profile->pageState[i]));
    }
    // Each page starts with a single mode, which keeps modeStack.back() valid.
    modeStack.assign(1, kModeChoose);
}

// Shows one group of six tiles of one type and hides the rest. The scroll is not stored, so the
// caller keeps missionScroll in step; an unknown type changes nothing.
void CCampaign::FillMissionPage(int type, int scroll) {
    if (type < 0 || type >= kMissionGameTypes) return;
    for (auto& list : missions)
        for (MissionEntry& entry : list)
            if (entry.tile) entry.tile->SetHidden(true);
    // With 8 missions, scroll 1 starts at 6 and shows tiles 6 and 7; the size test ends the loop
    // early.
    const int first = scroll * 6;
    for (int i = first; i < first + 6 && i < static_cast<int>(missions[type].size()); ++i)
        if (i >= 0 && missions[type][i].tile) missions[type][i].tile->SetHidden(false);
    static const char* const kTypeTitles[kMissionGameTypes] = {"Missions", "Slayer", "Flag"};
    if (Widget* title = pages[kPageMissions]->GetWidget(kIdMissionPageTitle)) title->SetText(kTypeTitles[type]);
    g_BindingsChanged = true;
}

// An index without a profile leaves the current one and its controls in place.
void CCampaign::SelectProfile(int index) {
    Profile* profile = FindProfile(index);
    if (!profile) return;
    profileIndex = index;
    LoadProfileControls(*profile, &g_ControlBindings);
    g_BindingsChanged = true;
}

// Lists only grow: a profile with 5 entries against 8 missions gains 3 default ones and keeps its
// progress. The first mission of a type is unlocked every time, so there is something to play.
void CCampaign::ExtendProfileUnlocks(int index) {
    Profile* profile = FindProfile(index);
    if (!profile) return;
    for (int type = 0; type < kMissionGameTypes; ++type) {
        std::vector<MissionProgress>& list = profile->missions[type];
        while (list.size() < missions[type].size()) list.push_back(MissionProgress{});
        if (!list.empty()) list.front().unlocked = true;
    }
    g_BindingsChanged = true;
}

// Only records the choice and starts the closing; StartGame runs from UpdateTransition once the
// menu is closed. The entry is copied, so StartGame reads selectedMission and not the list.
void CCampaign::SelectMission(const MissionEntry& entry) {
    nextPage = kStartGame;
    if (Menu* menu = pages[page].get()) menu->StartClose();
    selectedMission = entry;
}

void CCampaign::StartGame() {
    // Filled before PopScreen, while the screen's fields are still the ones to read.
    LevelDescriptor descriptor;
    descriptor.levelPath = selectedMission.levelPath;
    descriptor.gameType = gameType;
    descriptor.missionIndex = missionIndex;
    descriptor.missionValue = selectedMission.value;
    descriptor.profileIndex = profileIndex;
    PopScreen();
    PushScreen(CreateGameScreen(descriptor));
}

// Does nothing until the current menu is closed. A page change returns false, so Update goes on
// with the new page in the same frame; true means the screen has been replaced.
bool CCampaign::UpdateTransition() {
    Menu* menu = pages[page].get();
    if (!menu || !menu->IsClosed()) return false;
    switch (nextPage) {
    case kPageMain:
    case kPageOptions:
    case kPageProfiles:
    case kPageGameTypes:
    case kPageMissions: {
        // ShowPage overwrites nextPage and may turn to the profile page instead, so the requested
        // code is kept for the test after it.
        const int to = nextPage;
        ShowPage(to);
        if (to == kPageProfiles) g_BindingsChanged = true;
        break;
    }
    case kLeaveToTitle:
        PopScreen();
        PushScreen(new CTitle());
        return true;
    case kStartGame:
        StartGame();
        return true;
    default:
        break;
    }
    return false;
}

void CCampaign::Update(float dt) {
    // Leaving for another screen: this one is deleted after the frame.
    if (UpdateTransition()) return;
    // A menu's Update returns the id of the activated widget, or 0 for none, and the page's
    // handler acts on it.
    switch (page) {
    case kPageMain: UpdateMainPage(pages[kPageMain]->Update(dt)); break;
    case kPageOptions: UpdateOptionsPage(dt); break;
    case kPageProfiles: UpdateProfilePage(pages[kPageProfiles]->Update(dt)); break;
    case kPageGameTypes: UpdateGameTypePage(pages[kPageGameTypes]->Update(dt), dt); break;
    case kPageMissions: UpdateMissionPage(pages[kPageMissions]->Update(dt), dt); break;
    default: break;
    }
    cameras.Update(dt, false, true);
}
