// The game and graphics pages: each selector shows one option of the
// settings record and writes it back when the player picks another.
#include "audio/sound_manager.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "core_draw/settings_apply.h"
#include "platform/renderer.h"
#include "ui/menu/menu.h"
#include "ui/options/options_ids.h"
#include "ui/options/options_menu.h"

namespace {

struct SelectorSetting {
    int page;
    int id;
    int32_t Settings::*field;
    bool (*validator)(int index);  // null: every option may be chosen
};

const SelectorSetting kSelectors[] = {
    {OptionsMenu::kPageGame, kIdDifficulty, &Settings::difficulty, nullptr},
    {OptionsMenu::kPageGame, kIdMusic, &Settings::musicEnabled, nullptr},
    {OptionsMenu::kPageGame, kIdSoundEffects, &Settings::soundEffectsEnabled, nullptr},
    {OptionsMenu::kPageGraphics, kIdSky, &Settings::skyOption, IsSkyOptionAllowed},
    {OptionsMenu::kPageGraphics, kIdTerrain, &Settings::terrainOption, IsTerrainOptionAllowed},
    {OptionsMenu::kPageGraphics, kIdReflections, &Settings::reflectionMode, IsReflectionOptionAllowed},
    {OptionsMenu::kPageGraphics, kIdShaderQuality, &Settings::shaderQuality, IsShaderQualityOptionAllowed},
    {OptionsMenu::kPageGraphics, kIdResolution, &Settings::resolutionIndex, IsResolutionSelectable},
    {OptionsMenu::kPageGraphics, kIdShadows, &Settings::shadowMode, IsShadowOptionAllowed},
    {OptionsMenu::kPageGraphics, kIdTreeBillboards, &Settings::treeBillboards, nullptr},
};

// The detail selector's options.
constexpr int kDetailChoices = 3;

const SelectorSetting* FindSelector(int page, int id) {
    for (const SelectorSetting& s : kSelectors)
        if (s.page == page && s.id == id) return &s;
    return nullptr;
}

void ShowSetting(Menu& page, const SelectorSetting& s) {
    if (Widget* w = page.GetWidget(s.id)) w->SetValue(static_cast<uint32_t>(g_Settings.*s.field));
}

// The activated selector's value into its option, then ApplySettings. The
// selector then shows the option as it stands, which differs from the
// choice only when ApplySettings refused it (a display mode that failed).
void StoreSetting(Menu& page, const SelectorSetting& s) {
    Widget* w = page.GetWidget(s.id);
    if (!w) return;
    g_Settings.*s.field = w->GetValue();
    ApplySettings();
    ShowSetting(page, s);
}

}  // namespace

void OptionsMenu::FillSelectors() {
    for (const SelectorSetting& s : kSelectors) ShowSetting(*m_pages[s.page], s);
    if (Widget* detail = m_pages[kPageGraphics]->GetWidget(kIdDetail))
        detail->SetValue(static_cast<uint32_t>(RandomInt() % kDetailChoices));
    for (const SelectorSetting& s : kSelectors) {
        if (!s.validator) continue;
        if (Widget* w = m_pages[s.page]->GetWidget(s.id)) w->SetValidator(s.validator);
    }
    SoundManager::SetMusicEnabled(g_Settings.musicEnabled != 0);
    SoundManager::SetEffectsEnabled(g_Settings.soundEffectsEnabled != 0);
}

void OptionsMenu::UpdateGamePage(int id) {
    if (id == kIdBack) {
        ShowPage(kPageMain);
        return;
    }
    const SelectorSetting* s = FindSelector(kPageGame, id);
    if (!s) return;
    Menu& page = *m_pages[kPageGame];
    // The sound manager hears of the switch before the settings are applied.
    if (Widget* w = page.GetWidget(id)) {
        if (id == kIdMusic) SoundManager::SetMusicEnabled(w->GetValue() != 0);
        if (id == kIdSoundEffects) SoundManager::SetEffectsEnabled(w->GetValue() != 0);
    }
    StoreSetting(page, *s);
}

void OptionsMenu::UpdateGraphicsPage(int id) {
    if (id == kIdBack) {
        ShowPage(kPageMain);
        return;
    }
    if (id == kIdDetail) {
        ApplySettings();  // its value is not kept
        return;
    }
    if (const SelectorSetting* s = FindSelector(kPageGraphics, id)) StoreSetting(*m_pages[kPageGraphics], *s);
}
