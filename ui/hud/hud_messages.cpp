/*
 * Builds the HUD's notices from texts loaded once at construction. The tables are filled from a
 * reader, with keys made from the unit type tables' names, so those tables must be filled before a
 * feed is constructed or reloaded. Pickups of ammunition and scrap go through AddCounted into the
 * timed feed, while hints go through ShowStanding into a separate list. Update ages the feed
 * alone; a standing notice stays until the next show or clear.
 */
#include "ui/hud/hud_messages.h"

#include <climits>

#include "core/helpers/data_text.h"
#include "world/unit_type_tables.h"

namespace {

// TextAt returns this by reference, so it has to be a lasting object and not a temporary.
const UiText kNoText;

// Text of an entry by index; out-of-range indices have no text.
const UiText& TextAt(const std::vector<UiText>& texts, int index) {
    return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)] : kNoText;
}

// A key made from a table row that may be missing (a short table).
void ReadKeyed(DataTextReader& in, const std::string& prefix, const std::string* name, UiText* out) {
    *out = UiText();
    if (name) ReadUiText(in, prefix + *name, out);
}

}  // namespace

HudMessageFeed::HudMessageFeed() { LoadTexts(); }

void HudMessageFeed::LoadTexts() {
    DataTextReader in;
    // A missing file leaves every text empty: notices show nothing.
    if (!in.Open(kUiTextsPath)) in = DataTextReader(kUiTextsPath, std::string());
    LoadTexts(in);
}

void HudMessageFeed::LoadTexts(DataTextReader& in) {
    m_pickupTexts.assign(kHudWeaponKinds, UiText());
    m_ammoTexts.assign(kHudAmmoKinds, UiText());
    for (int i = 0; i < kHudWeaponKinds; ++i) {
        const WeaponType* weapon = WeaponTypeTable::Get(i);
        ReadKeyed(in, "Pickup ", weapon ? &weapon->name : nullptr, &m_pickupTexts[static_cast<size_t>(i)]);
        ReadKeyed(in, "Ammo ", weapon ? &weapon->name : nullptr, &m_ammoTexts[static_cast<size_t>(i)]);
    }
    // The loop above fills slots 0..6; the grenade's text goes into slot 7 of the same table.
    const GrenadeType* grenade = GrenadeTypeTable::Get(0);
    ReadKeyed(in, "Ammo ", grenade ? &grenade->name : nullptr, &m_ammoTexts[kHudGrenadeAmmoKind]);
    m_scrapTexts.assign(1, UiText());
    ReadUiText(in, "Scrap Soldier", &m_scrapTexts[0]);
    // Emptied first because the parts are appended: a second load would otherwise double them.
    m_vehicleTexts[0].clear();
    if (const VehicleType* vehicle = VehicleTypeTable::Get(0)) {
        for (const std::string& part : vehicle->seatNames) {
            UiText text;
            ReadUiText(in, "Vehicle " + vehicle->name + " " + part, &text);
            // Added even when the entry was not found, so that an index here stays equal to the
            // seat's index.
            m_vehicleTexts[0].push_back(text);
        }
    }
    m_otherTexts.assign(1, UiText());
    ReadUiText(in, "Other", &m_otherTexts[0]);
}

const std::vector<UiText>& HudMessageFeed::GetVehicleTexts(int vehicleType) const {
    static const std::vector<UiText> kNone;
    return vehicleType == 0 ? m_vehicleTexts[0] : kNone;
}

void HudMessageFeed::Update(float dt) {
    for (auto it = m_feed.begin(); it != m_feed.end();) {
        it->timeLeft -= dt;
        // A notice at exactly 0 survives until the next update. erase returns the following
        // element, so the iterator advances only in the other branch.
        if (it->timeLeft < 0.0f)
            it = m_feed.erase(it);
        else
            ++it;
    }
}

// Replaces notices of this kind with one carrying the sum: with 30 on show, adding 12 removes the
// old notice and puts 42 at the front with its full time again.
void HudMessageFeed::AddCounted(int count, int kind, const UiText& text) {
    // Summed in a wider type so that two large counts cannot overflow before the clamp below.
    long long total = count;
    for (auto it = m_feed.begin(); it != m_feed.end();) {
        if (it->kind == kind) {
            total += it->count;
            it = m_feed.erase(it);
        } else {
            ++it;
        }
    }
    if (total > INT_MAX) total = INT_MAX;
    if (total < INT_MIN) total = INT_MIN;
    HudMessage message;
    message.text.SetDefaultSize(kHudFeedTextSize);
    // A missing text stays empty rather than showing a lone "s".
    const std::string format = total > 1 && !text.format.empty() ? text.format + "s" : text.format;
    TextFormatter(&message.text).Format(format, std::to_string(total));
    message.timeLeft = m_messageTime;
    message.count = static_cast<int>(total);
    message.kind = kind;
    m_feed.push_front(std::move(message));
}

void HudMessageFeed::AddAmmoMessage(int count, int kind) { AddCounted(count, kind, TextAt(m_ammoTexts, kind)); }

void HudMessageFeed::AddScrapMessage(int) { AddCounted(1, kHudScrapKind, TextAt(m_scrapTexts, 0)); }

void HudMessageFeed::AddMessage(const char* format) {
    HudMessage message;
    message.text.SetDefaultSize(kHudFeedTextSize);
    TextFormatter(&message.text).Format(format ? format : "", std::string());
    message.timeLeft = m_messageTime;
    m_feed.push_back(std::move(message));
}

// Holds at most one notice, since the list is cleared first. A missing text still adds an empty
// notice, so HasStanding is true afterwards.
void HudMessageFeed::ShowStanding(const UiText& text) {
    m_standing.clear();
    HudMessage message;
    message.text.SetDefaultSize(kHudStandingTextSize);
    TextFormatter(&message.text).Format(text.format, text.token);
    m_standing.push_back(std::move(message));
}

void HudMessageFeed::ShowPickupMessage(int weaponKind) { ShowStanding(TextAt(m_pickupTexts, weaponKind)); }

void HudMessageFeed::ShowVehicleMessage(int vehicleType, int part) {
    ShowStanding(TextAt(GetVehicleTexts(vehicleType), part));
}

void HudMessageFeed::ShowOtherMessage() { ShowStanding(TextAt(m_otherTexts, 0)); }

void HudMessageFeed::ClearStanding() { m_standing.clear(); }
