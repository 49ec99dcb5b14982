// The campaign screen's page handlers: what each activated widget does.
#include <algorithm>

#include "core/input/keyboard.h"
#include "core/profiles/profiles.h"
#include "ui/menu/menu.h"
#include "ui/screens/campaign.h"
#include "ui/screens/campaign_ids.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// DirectInput codes: Escape backs out of a page as its Back button does;
// Enter confirms a typed profile name as the OK button does.
constexpr int kKeyEscape = 1;
constexpr int kKeyEnter = 28;
// The numeric pad's Enter has a code of its own, so both are tested wherever Enter counts.
constexpr int kKeyPadEnter = 156;

// Cuts spaces only, at both ends; tabs and inner spaces stay. In "  Ann Lee " the first kept index
// is 2 and the last 8, so 8 - 2 + 1 = 7 characters remain. A text of spaces alone becomes empty,
// which ConfirmNewProfile does not accept.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The id a key stands for this frame on a page that is not changing.
int KeyedId(Menu& menu, int escapeId, int enterId) {
    // Keys are ignored during the animations, so a second Escape cannot redirect a page that is
    // already closing.
    if (menu.IsOpening() || menu.IsClosing()) return 0;
    // An id of 0 switches a key off for the page. Escape wins when both are pressed.
    if (escapeId && InputIsKeyPressed(kKeyEscape)) return escapeId;
    if (enterId && (InputIsKeyPressed(kKeyEnter) || InputIsKeyPressed(kKeyPadEnter))) return enterId;
    return 0;
}

}  // namespace

void CCampaign::PopMode() {
    // The last mode is never removed, since callers read modeStack.back() without a test.
    if (modeStack.size() > 1) modeStack.pop_back();
}

void CCampaign::UpdateMainPage(int id) {
    Menu& menu = *pages[kPageMain];
    if (id == kIdMainOptions) {
        menu.StartClose();
        nextPage = kPageOptions;
    } else if (id == kIdMainProfiles) {
        menu.StartClose();
        nextPage = kPageProfiles;
    }
}

void CCampaign::UpdateOptionsPage(float dt) {
    optionsPages.Update(dt);
    // The options have no Menu that UpdateTransition could find closed, so the page is changed
    // directly. ShowPage turns to the profile page if there are no profiles.
    if (optionsPages.IsDone()) ShowPage(kPageMissions);
}

// Expects the delete-choosing mode on top of the stack: kIdDeleteMode pushes it first, and
// kIdDeleteBack pops the confirmation to reach it.
void CCampaign::ShowDeleteChoice() {
    Menu& menu = *pages[kPageProfiles];
    const int n = ProfileCount();
    menu.ShowGroup(modeStack.back(), true);
    menu.ShowGroup(kGroupProfileChoose, false);
    // Hiding comes after both ShowGroup calls, because showing a group brings its widgets back.
    // The first id is the one just past the last profile's box: 1002 with 3 profiles.
    for (int id : {kIdProfileBoxBase + n, kIdDeleteMode, kIdNewProfile, kIdProfileBack}) menu.SetHidden(id, true);
}

void CCampaign::DeleteCurrentProfile() {
    Menu& menu = *pages[kPageProfiles];
    const int deleted = profileIndex;
    // If the profile could not be deleted, the boxes, the index and the mode all stay as they
    // were.
    if (!DeleteProfile(deleted)) return;
    const int n = ProfileCount();
    menu.RemoveWidget(kIdProfileBoxBase + deleted);
    // Going upwards moves each box into the id just freed. After deleting profile 1 of 4, n is 3
    // and id 1000 is gone: 1001 becomes 1000, then 1002 becomes 1001. Downwards, two boxes would
    // share an id.
    for (int j = deleted + 1; j <= n; ++j) {
        Widget* box = menu.GetWidget(kIdProfileBoxBase + j);
        if (!box) continue;
        const ScreenPoint at = ProfileBoxPosition(j - 1);
        box->SetPosition(at.x, at.y);
        menu.ChangeWidgetId(kIdProfileBoxBase + j, kIdProfileBoxBase + j - 1);
    }
    // The last profile went: the one before it becomes current.
    profileIndex = std::max(0, std::min(profileIndex, n - 1));
    // Drops both delete modes at once, so the page is back at choosing a profile.
    modeStack.assign(1, kModeChoose);
    menu.ShowGroup(kGroupProfileChoose, true);
}

void CCampaign::ConfirmNewProfile(int id) {
    Menu& menu = *pages[kPageProfiles];
    Widget* reported = menu.GetWidget(id);
    // A click into the name box starts editing: nothing to confirm yet.
    if (reported && reported->IsActive()) return;
    // The typed name is in the text box whichever widget confirms it; a
    // box that lost the focus by a click elsewhere than OK confirms nothing.
    const Widget* okButton = menu.GetWidget(kIdNewNameOk);
    // Any id but the name box's is the OK button here. When the name box reports, the hovered OK
    // button or a pressed Enter has to back it up.
    const bool confirmed = id != kIdNewName || (okButton && okButton->IsHovered()) || InputIsKeyPressed(kKeyEnter) ||
                           InputIsKeyPressed(kKeyPadEnter);
    const Widget* nameBox = menu.GetWidget(kIdNewName);
    std::string name;
    // Confirmed with Enter the box is still editing: its blinking cursor
    // is not part of the name.
    if (nameBox && nameBox->GetKind() == kWidgetTextBox)
        name = Trimmed(static_cast<const TextBox*>(nameBox)->GetTextWithoutCursor());
    else if (nameBox)
        name = Trimmed(nameBox->GetText());
    // AddProfile stands last so that an unconfirmed or blank name never reaches it.
    if (confirmed && !name.empty() && AddProfile(name)) {
        // The count already includes the new profile, which makes n - 1 its index, its box's id
        // offset and its place on the page.
        const int n = ProfileCount();
        const ScreenPoint at = ProfileBoxPosition(n - 1);
        menu.AddSprite(kGroupProfileChoose, kIdProfileBoxBase + n - 1, {}, at.x, at.y, kProfileBoxWidth,
                       kProfileBoxHeight, false);
        menu.StartClose();
        nextPage = kPageMissions;
        profileIndex = n - 1;
        // Unlocks the first mission of each type before the mission page opens for this profile.
        ExtendProfileUnlocks(n - 1);
        SelectProfile(n - 1);
    }
    // Reached whether or not a profile was added: a refused name also ends the name mode.
    PopMode();
    menu.ShowGroup(modeStack.back(), true);
}

void CCampaign::UpdateProfilePage(int id) {
    Menu& menu = *pages[kPageProfiles];
    const int mode = modeStack.back();
    if (id == 0) {
        // Escape backs out of the current mode, Enter confirms a name.
        static const int kEscapeIds[] = {0, kIdProfileBack, kIdNewNameCancel, kIdDeleteCancel, kIdDeleteBack};
        // The table is indexed by mode, 1 to 4, and entry 0 is only a filler. Enter counts in the
        // name mode alone.
        id = KeyedId(menu, kEscapeIds[mode >= 1 && mode <= 4 ? mode : 1], mode == kModeNewName ? kIdNewNameOk : 0);
    }
    const int n = ProfileCount();
    switch (id) {
    case 0: return;
    case kIdProfileBack:
        menu.StartClose();
        nextPage = kLeaveToTitle;
        return;
    case kIdDeleteMode:
        if (n == 0) return;
        modeStack.push_back(kModeChooseDelete);
        ShowDeleteChoice();
        return;
    case kIdDeleteCancel:
        PopMode();
        menu.ShowGroup(modeStack.back(), true);
        // Brings back the id that ShowDeleteChoice had hidden.
        menu.SetHidden(kIdProfileBoxBase + n, false);
        return;
    case kIdDeleteConfirm:
        DeleteCurrentProfile();
        return;
    case kIdDeleteBack:
        PopMode();
        ShowDeleteChoice();
        return;
    case kIdNewNameCancel:
        PopMode();
        menu.ShowGroup(modeStack.back(), true);
        return;
    case kIdNewNameOk:
    case kIdNewName:
        ConfirmNewProfile(id);
        return;
    case kIdNewProfile:
        // At the limit the button does nothing, which keeps the box count within kMaxProfiles.
        if (n >= kMaxProfiles) return;
        modeStack.push_back(kModeNewName);
        menu.ShowGroup(kModeNewName, true);
        menu.SetFocus(kIdNewName);
        if (Widget* box = menu.GetWidget(kIdNewName)) box->SetText("");
        return;
    default:
        break;
    }
    // Boxes start at id 999, so 1001 is profile 2. Ids below the base or past the last profile are
    // ignored.
    const int box = id - kIdProfileBoxBase;
    if (box < 0 || box >= n) return;
    if (mode == kModeChooseDelete) {
        modeStack.push_back(kModeConfirmDelete);
        menu.ShowGroup(kModeConfirmDelete, true);
        // The confirmation deletes whatever profile is current, so the chosen one has to be made
        // current first.
        SelectProfile(box);
        return;
    }
    if (mode == kModeChoose) {
        menu.StartClose();
        nextPage = kPageMissions;
    }
    SelectProfile(box);
}

void CCampaign::UpdateGameTypePage(int id, float dt) {
    // dt is added as seconds, the unit in which DrawProfileTexts splits the play time.
    if (Profile* profile = CurrentProfile()) profile->playTime += dt;
    Menu& menu = *pages[kPageGameTypes];
    if (id == 0) id = KeyedId(menu, kIdGameTypeBack, 0);
    if (id == kIdGameTypeBack) {
        menu.StartClose();
        nextPage = kPageProfiles;
    } else if (id >= kIdGameTypeBase && id < kIdGameTypeBase + kMissionGameTypes) {
        // Set before ShowPage, which fills the mission list from gameType. Id 202 gives type 1.
        gameType = id - kIdGameTypeBase;
        ShowPage(kPageMissions);
    } else if (id == kIdPageOptions) {
        ShowPage(kPageOptions);
    }
}

// Holds the four sliders to 50 points by pushing back only the one that moved. With the others at
// 20, 15 and 10, moving it to 12 makes 57, so it is set to 12 - 7 = 5. The id must be one of 601
// to 604, since it also indexes pageState.
void CCampaign::ShareSliderPoints(int id) {
    Menu& menu = *pages[kPageMissions];
    Widget* moved = menu.GetWidget(id);
    if (!moved) return;
    int sum = 0;
    for (int i = 0; i < 4; ++i)
        if (const Widget* slider = menu.GetWidget(kIdPointSliderBase + i)) sum += slider->GetValue();
    if (sum > kPointBudget) moved->SetValue(static_cast<uint32_t>(std::max(0, moved->GetValue() - (sum - kPointBudget))));
    // Stored after the correction, so the profile keeps the value the slider ends up with.
    if (Profile* profile = CurrentProfile()) profile->pageState[id - kIdPointSliderBase] = moved->GetValue();
}

void CCampaign::UpdateMissionPage(int id, float dt) {
    Profile* profile = CurrentProfile();
    if (profile) profile->playTime += dt;
    Menu& menu = *pages[kPageMissions];
    if (id == 0) id = KeyedId(menu, kIdMissionBack, 0);
    const int count = static_cast<int>(missions[gameType].size());
    if (id == kIdMissionBack) {
        menu.StartClose();
        nextPage = kPageProfiles;
    } else if (id == kIdMissionGameTypes) {
        menu.StartClose();
        nextPage = kPageGameTypes;
    } else if (id == kIdNextSix) {
        // Moves on only if a mission lies beyond the current six: with 8 missions, 6 < 8 allows
        // scroll 1 and 12 < 8 stops there. Exactly 6 missions give no second group.
        if (6 * missionScroll + 6 < count) FillMissionPage(gameType, ++missionScroll);
    } else if (id == kIdPreviousSix) {
        if (missionScroll > 0) FillMissionPage(gameType, --missionScroll);
    } else if (id == kIdDifficultyClose) {
        PopMode();
        menu.ShowGroup(kGroupMissionTiles, true);
        // Showing group 1 showed the tiles of every type and scroll: only
        // the current six stay.
        FillMissionPage(gameType, missionScroll);
    } else if (id >= kIdDifficultyIconBase && id < kIdDifficultyIconBase + 3) {
        difficultyChoice = id - kIdDifficultyIconBase;
    } else if (id >= kIdMissionTileBase) {
        // Turns the number across the whole file into an index within the type. In type 1, with 8
        // missions in type 0, id 3009 gives 10 and then 2.
        int k = id - kIdMissionTileBase;
        for (int type = 0; type < gameType; ++type) k -= static_cast<int>(missions[type].size());
        // A tile of an earlier type comes out negative and one of a later type reaches count or
        // more. The progress list is tested on its own, because it can be shorter than the mission
        // list.
        if (!profile || k < 0 || k >= count || k >= static_cast<int>(profile->missions[gameType].size())) return;
        if (!profile->missions[gameType][k].unlocked) return;
        // StartGame passes this index on beside the copied entry, so both must name the same
        // mission.
        missionIndex = k;
        SelectMission(missions[gameType][k]);
    } else if (id >= kIdPointSliderBase && id < kIdPointSliderBase + 4) {
        ShareSliderPoints(id);
    } else if (id == kIdPageOptions) {
        ShowPage(kPageOptions);
    }
}
