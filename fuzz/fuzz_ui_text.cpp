// libFuzzer target: the HUD texts of data\dialogue\ui.txt, through
// HudMessageFeed::LoadTexts, and the rich-text layout of what it reads.
// The input's first byte sets how many weapon rows the weapon table has
// (its low three bits, 0..7) and whether the grenade and vehicle tables
// have their row; the rest is the file. Every notice and dialogue line is
// then built from the texts read: indices outside the tables must give
// empty texts, never a read out of range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/helpers/data_text.h"
#include "fuzz_ui_support.h"
#include "ui/hud/hud_messages.h"
#include "world/dialogue_queue.h"
#include "world/unit_type_tables.h"

namespace {

const char* const kWeaponNames[] = {"Fists", "Machine Gun", "Rocket Launcher", "Flame Thrower",
                                    "Sword", "Grenade Launcher", "Flag"};

void SetTables(uint8_t shape) {
    g_WeaponTypes.clear();
    for (int i = 0; i < (shape & 7) && i < 7; ++i) {
        WeaponType weapon;
        weapon.name = kWeaponNames[i];
        g_WeaponTypes.push_back(weapon);
    }
    g_GrenadeTypes.clear();
    if (shape & 8) {
        GrenadeType grenade;
        grenade.name = "Grenade";
        g_GrenadeTypes.push_back(grenade);
    }
    g_VehicleTypes.clear();
    if (shape & 16) {
        VehicleType jeep;
        jeep.name = "Jeep";
        jeep.seatNames = {"Driver", "Gunner"};
        g_VehicleTypes.push_back(jeep);
    }
}

void CheckSizes(const HudMessageFeed& feed) {
    if (feed.GetAmmoTexts().size() != 8 || feed.GetPickupTexts().size() != 7) FuzzFail("text tables of another size");
    const size_t seats = g_VehicleTypes.empty() ? 0 : g_VehicleTypes[0].seatNames.size();
    if (feed.GetVehicleTexts(0).size() != seats) FuzzFail("vehicle texts differ from the seats");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (FuzzStartUiDevice(), true);
    (void)ready;
    if (size == 0) return 0;
    SetTables(data[0]);
    static HudMessageFeed* feed = new HudMessageFeed();  // lives for the run
    DataTextReader in("ui.txt", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    feed->LoadTexts(in);
    CheckSizes(*feed);
    for (int kind = -1; kind <= 9; ++kind) feed->AddAmmoMessage(kind + 2, kind);
    feed->AddAmmoMessage(2147483647, 2);
    feed->AddScrapMessage(4);
    feed->AddScrapMessage();
    for (int kind = -1; kind <= 8; ++kind) feed->ShowPickupMessage(kind);
    for (int type = -1; type <= 1; ++type)
        for (int part = -1; part <= 3; ++part) feed->ShowVehicleMessage(type, part);
    feed->ShowOtherMessage();
    if (!feed->HasStanding()) FuzzFail("no standing notice after showing one");
    feed->ClearStanding();
    feed->Update(10.0f);
    if (!feed->GetFeed().empty()) FuzzFail("notices outlived their time");
    DialogueQueue queue;
    for (const UiText& text : feed->GetAmmoTexts()) queue.AddLine(MakeDialogueEntry(text.format, text.token, 1.0f));
    queue.AddLine(MakeDialogueEntry(feed->GetOtherText().format, feed->GetOtherText().token, 100.0f));
    queue.Start();
    for (int i = 0; i < 12; ++i) queue.Update(0.6f);
    g_WeaponTypes.clear();
    g_GrenadeTypes.clear();
    g_VehicleTypes.clear();
    ClearDataProblems();
    return 0;
}
