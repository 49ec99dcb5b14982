// The campaign screen's drawing: profile boxes, the profile header, the
// mission tiles and the difficulty chooser over the pages' menus.
#include <cstdio>

#include "core/math/color.h"
#include "core/profiles/profiles.h"
#include "gfx/camera/camera.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/text_label.h"
#include "gfx/viewport.h"
#include "ui/menu/menu.h"
#include "ui/screens/campaign.h"
#include "ui/screens/campaign_ids.h"

namespace {

// Draws the current page in two passes: the menu's 3D content under a perspective camera, then the
// flat parts in screen coordinates. The sprites for profiles, missions and difficulties carry
// position, size and hover state, while their pictures, frames and texts are drawn here. Tiles and
// difficulty icons are also moved to their anchors while drawing, so what is seen and what takes
// clicks stay together. Fades come from the menu's open and close progress or a widget's appear
// value, and pass through AlphaByte before they are packed into a colour.
float ScreenWidth() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->width) : 0.0f;
}

float ScreenHeight() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->height) : 0.0f;
}

// Cuts the fraction off and clamps: 178.5 gives 178 and 300 gives 255. The negated test also sends
// NaN to 0, which matters because converting NaN or an out-of-range float to unsigned is
// undefined.
unsigned AlphaByte(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    return alpha >= 255.0f ? 255u : static_cast<unsigned>(alpha);
}

// A menu's fade: its close progress while it closes, its open progress
// while it opens, else 1.
float PageFade(const Menu& menu) {
    if (menu.IsClosing()) return menu.GetCloseProgress();
    if (menu.IsOpening()) return menu.GetOpenProgress();
    return 1.0f;
}

// A widget the layout does not have counts as not visible, so callers may use the widget without a
// null test after a true result.
bool Visible(const Menu& menu, int id) {
    const Widget* widget = menu.GetWidget(id);
    return widget && !widget->IsHidden();
}

}  // namespace

void CCampaign::DrawProfileTexts(const Profile& profile, float x, float y, uint32_t alpha) const {
    // Hours are not split into days: a long career shows 30 : 05 : 10.
    const long long seconds = profile.playTime > 0.0 ? static_cast<long long>(profile.playTime) : 0;
    char line[96];
    // The cast drops any fraction of the statistic, which the constructor sets to a whole count.
    std::snprintf(line, sizeof line, "Level: %i", static_cast<int>(profile.statistic));
    const uint32_t white = ColorBytesToPacked(255, 255, 255, alpha);
    DrawText(line, x, y, white, 24, g_UiFontFace);
    // 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, shown as 1 : 2 : 5 without
    // leading zeros.
    std::snprintf(line, sizeof line, "Play Time: %lld : %lld : %lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    DrawText(line, x, y + 26.0f, white, 24, g_UiFontFace);
}

void CCampaign::Render() {
    GfxClear(ColorBytesToPacked(0, 0, 0, 255), true, true, true, 0);
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    GfxSetCullMode(kCullBack);
    SetPerspective(0, 0, static_cast<int>(ScreenWidth()), static_cast<int>(ScreenHeight()), 1.0f, 12500.0f);
    cameras.MakeCurrent(nullptr);
    // Null on the options page, which therefore has no 3D pass.
    if (Menu* menu = pages[page].get()) menu->Render3D();
    // Has to follow the 3D pass and come before the pages, whose boxes and texts are placed in
    // screen coordinates.
    SetFullScreenOrtho2D();
    switch (page) {
    case kPageMain: pages[kPageMain]->Render(); break;
    case kPageOptions: optionsPages.Render(); break;
    case kPageProfiles: RenderProfilePage(); break;
    case kPageGameTypes:
        RenderProfileHeader();
        pages[kPageGameTypes]->Render();
        break;
    case kPageMissions: RenderMissionPage(); break;
    default: break;
    }
}

void CCampaign::RenderProfilePage() {
    Menu& menu = *pages[kPageProfiles];
    const float w = ScreenWidth(), h = ScreenHeight();
    // The panels are drawn before menu.Render so that the menu's own widgets land on top. At 1920
    // by 1080 a panel runs from (384, 216) to (1536, 864).
    if (const Widget* ok = menu.GetWidget(kIdNewNameOk); ok && !ok->IsHidden())
        DrawFramedBox(0.2f * w, 0.2f * h, 0.8f * w, 0.8f * h,
                      ColorBytesToPacked(255, 255, 255, AlphaByte(ok->GetAppear() * 255.0f)));
    if (Visible(menu, kIdDeleteConfirm))
        DrawFramedBox(0.2f * w, 0.2f * h, 0.8f * w, 0.8f * h, ColorBytesToPacked(255, 255, 255, 255));
    menu.Render();

    const int shown = menu.GetShownGroup();
    // The boxes belong to the two choosing modes only; while a name is typed or a deletion
    // confirmed they are not drawn.
    if (shown != kModeChoose && shown != kModeChooseDelete) return;
    const Widget* nameBox = menu.GetWidget(kIdNewName);
    const Widget* column = menu.GetWidget(kIdRightColumn);
    // An active name box or right column fades the frames to a tenth; the texts keep their alpha.
    const float dim = (nameBox && nameBox->IsActive()) || (column && column->IsActive()) ? 0.1f : 1.0f;
    const float fade = PageFade(menu);
    const int mode = modeStack.back();
    for (int i = 0; i < ProfileCount(); ++i) {
        const Widget* box = menu.GetWidget(kIdProfileBoxBase + i);
        if (!box) continue;
        const bool lit = box->IsHovered() || mode == kModeChooseDelete;
        // A box at rest gets 178, a hovered one 255. With the dimming, these fall to 17 and 25.
        // While choosing what to delete, every box is lit.
        const float alpha = fade * dim * (lit ? 255.0f : 178.5f);
        DrawFramedBox(box->GetX(), box->GetY(), box->GetX() + box->GetWidth(), box->GetY() + box->GetHeight(),
                      ColorBytesToPacked(255, 0, 0, AlphaByte(alpha)));
        const ScreenPoint at = ProfileBoxPosition(i);
        const unsigned textAlpha = AlphaByte(fade * 255.0f);
        DrawText(g_Profiles[i].name, at.x + 32.0f, at.y + 16.0f, ColorBytesToPacked(255, 255, 255, textAlpha), 36,
                 g_UiFontFace);
        DrawProfileTexts(g_Profiles[i], at.x + 32.0f, at.y + 60.0f, textAlpha);
    }
}

void CCampaign::RenderProfileHeader() {
    const Profile* profile = CurrentProfile();
    if (!profile) return;
    const Menu& typesPage = *pages[kPageGameTypes];
    // Only the panel follows this fade; the name and texts below are drawn at full alpha.
    const float fade = typesPage.IsOpening() ? typesPage.GetOpenProgress() : 1.0f;
    const float h = ScreenHeight();
    const float imageW = static_cast<float>(playerBoxImage->GetWidth());
    const float imageH = static_cast<float>(playerBoxImage->GetHeight());
    if (imageW > 0.0f) {
        // Fully open, the tint has alpha 127, so the panel lets about half of the background
        // through.
        const uint32_t blue = ColorBytesToPacked(0, 0, 255, AlphaByte(fade * 127.5f));
        DrawTexturedRectColoured(0.0f, h - imageH, imageW, h, *playerBoxImage, blue, blue, blue, blue);
    }
    // Measured from the image's top edge: a screen 1080 high and an image 256 high put the name at
    // 1080 - 256 + 130 = 954.
    DrawText(profile->name, 20.0f, h - imageH + 130.0f, ColorBytesToPacked(255, 255, 255, 255), 36, g_UiFontFace);
    DrawProfileTexts(*profile, 20.0f, h - imageH + 170.0f, 255);
}

void CCampaign::RenderMissionPage() {
    RenderProfileHeader();
    Menu& menu = *pages[kPageMissions];
    const float fade = PageFade(menu);
    const uint32_t tint = ColorBytesToPacked(255, 255, 255, AlphaByte(fade * 255.0f));
    const Profile* profile = CurrentProfile();
    // The tiles and the chooser exclude each other: while the chooser is shown, no tile is drawn.
    if (!Visible(menu, kIdDifficultyClose)) {
        const std::vector<MissionEntry>& list = missions[gameType];
        const Widget* titleAnchor = menu.GetWidget(kIdMissionTitleAnchor);
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            Widget* tile = list[i].tile;
            if (!tile || tile->IsHidden()) continue;
            const ScreenPoint at = MissionTilePosition(i);
            // Moves the widget as well as the picture, so hovering and clicks match after the
            // anchors have moved.
            tile->SetPosition(at.x, at.y);
            // Without a profile, or with a progress list shorter than the mission list, the
            // mission counts as closed.
            const bool open = profile && i < static_cast<int>(profile->missions[gameType].size()) &&
                              profile->missions[gameType][i].unlocked;
            // A closed mission shows the unknown-level image, so its preview is not given away; an
            // open one without a preview uses it too.
            Texture& image = open && list[i].preview ? *list[i].preview : *unknownLevelImage;
            DrawTexturedRectColoured(at.x, at.y, at.x + tile->GetWidth(), at.y + tile->GetHeight(), image, tint,
                                     tint, tint, tint);
            if (tile->IsHovered() && titleAnchor)
                DrawText(open ? list[i].title : std::string("Closed"), titleAnchor->GetX(), titleAnchor->GetY(), tint,
                         24, g_UiFontFace);
        }
    } else {
        const Widget* chooser = menu.GetWidget(kIdDifficultyClose);
        const float w = ScreenWidth(), h = ScreenHeight();
        // The chooser's appear value fades the panel and the three icons as one.
        const uint32_t panel = ColorBytesToPacked(255, 255, 255, AlphaByte(chooser->GetAppear() * 255.0f));
        DrawFramedBox(0.2f * w, 0.2f * h, 0.8f * w, 0.8f * h, panel);
        for (int d = 0; d < 3; ++d) {
            Widget* icon = menu.GetWidget(kIdDifficultyIconBase + d);
            if (!icon || !difficultyImages[d]) continue;
            const ScreenPoint at = DifficultyIconPosition(d);
            icon->SetPosition(at.x, at.y);
            DrawTexturedRectColoured(at.x, at.y, at.x + icon->GetWidth(), at.y + icon->GetHeight(), *difficultyImages[d],
                                     panel, panel, panel, panel);
        }
    }
    // Comes last, so the menu's widgets lie over the tiles, the panel and the icons.
    menu.Render();
}
