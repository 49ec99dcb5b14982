#pragma once
// The HUD's notices: a feed of timed, counted notices (ammunition and scrap
// parts picked up, newest first, one per kind) and one standing notice (a
// weapon or vehicle in reach, another hint) shown until replaced or
// cleared. Texts come from data\dialogue\ui.txt (ui_texts.h), keyed by the
// unit type tables' names.
#include <list>
#include <string>
#include <vector>

#include "gfx/rich_text.h"
#include "ui/hud/ui_texts.h"

class DataTextReader;

struct HudMessage {
    DialogueLine text;
    float timeLeft = 0.0f;
    int count = 0;
    int kind = 0;
};

// Kinds of counted notices: a weapon kind 0..6, grenades, scrap parts.
constexpr int kHudAmmoKinds = 8;         // weapon kinds 0..6, then grenade type 0
constexpr int kHudGrenadeAmmoKind = 7;
constexpr int kHudScrapKind = 100;
constexpr int kHudWeaponKinds = 7;
constexpr float kHudMessageTime = 5.0f;  // seconds a feed notice stays
constexpr int kHudFeedTextSize = 16;
constexpr int kHudStandingTextSize = 18;

class HudMessageFeed {
public:
    // Reads the texts from data\dialogue\ui.txt.
    HudMessageFeed();

    void LoadTexts();
    // The same from an open reader (tests, fuzzing).
    void LoadTexts(DataTextReader& in);

    void Update(float dt);
    // Counted notices; a notice of the same kind still shown is merged into
    // the new one. The scrap part's name is not shown.
    void AddAmmoMessage(int count, int kind);
    void AddScrapMessage(int part = 0);
    // A plain notice from a format alone, at the back of the feed.
    void AddMessage(const char* format);
    // The standing notice (laid out anew on every call).
    void ShowPickupMessage(int weaponKind);
    void ShowVehicleMessage(int vehicleType, int part);
    void ShowOtherMessage();
    void ClearStanding();
    bool HasStanding() const { return !m_standing.empty(); }

    const std::list<HudMessage>& GetFeed() const { return m_feed; }
    const std::list<HudMessage>& GetStanding() const { return m_standing; }
    // The same, for drawing (laying out a line changes it).
    std::list<HudMessage>& GetFeed() { return m_feed; }
    std::list<HudMessage>& GetStanding() { return m_standing; }
    float GetMessageTime() const { return m_messageTime; }

    const std::vector<UiText>& GetAmmoTexts() const { return m_ammoTexts; }
    const std::vector<UiText>& GetPickupTexts() const { return m_pickupTexts; }
    const std::vector<UiText>& GetVehicleTexts(int vehicleType) const;
    const UiText& GetScrapText() const { return m_scrapTexts[0]; }
    const UiText& GetOtherText() const { return m_otherTexts[0]; }

private:
    void AddCounted(int count, int kind, const UiText& text);
    void ShowStanding(const UiText& text);

    std::vector<UiText> m_scrapTexts;
    std::vector<UiText> m_ammoTexts;
    std::vector<UiText> m_pickupTexts;
    std::vector<UiText> m_vehicleTexts[1];  // vehicle type 0's parts
    std::vector<UiText> m_otherTexts;
    std::list<HudMessage> m_feed;
    std::list<HudMessage> m_standing;
    float m_messageTime = kHudMessageTime;
};
