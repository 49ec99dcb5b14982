// The HUD's drawing: status slots, parts panel, radar, messages, dialogue
// box, clock, captions, fades, the score table and the flying icons.
#include <algorithm>
#include <cmath>

#include "core/math/color.h"
#include "core/math/constants.h"
#include "core/math/random.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/shared_ui.h"
#include "gfx/text_label.h"
#include "scene/particles/emitter_params.h"
#include "scene/particles/view_basis.h"
#include "ui/hud/game_ui.h"
#include "ui/menu/menu.h"
#include "ui/options/options_menu.h"
#include "ui/widgets/widget.h"
#include "world/game_camera.h"
#include "world/mission_script.h"
#include "world/player_body.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

// Draws what the HUD's update step has prepared, and changes almost none of it. Render picks the
// layers by mode, and in play they run from the dialogue box, radar and status slots up to the
// captions, the fade and the regular menu. Positions come from anchor widgets of the regular
// layout, looked up at draw time, and an element whose anchor is missing is skipped. The images
// are loaded once by the constructor and found by index, so their tables must keep the order of
// the enum and of the body parts. The Drop methods start flying icons from the same places where
// the still ones are drawn.
const char* const kFace = "MicroMieps";
const char* const kCaptionFace = "Transmetals";

// Indexed by CGameUI::Image, so a new picture has to go at the same place in both lists.
const char* const kImageFiles[CGameUI::kImageCount] = {
    "data\\ui\\shield_pic.png",   "data\\ui\\grenade_pic.png",  "data\\ui\\riflegun_ammo.png",
    "data\\ui\\dialog_box.png",   "data\\particles\\ball.png",  "data\\ui\\x_cross.png",
    "data\\ui\\circle_small.png", "data\\ui\\circle_big.png",   "data\\ui\\ally_ft.png",
    "data\\ui\\ally_gl.png",      "data\\ui\\ally_rl.png",      "data\\ui\\ally_mg.png",
    "data\\ui\\avatar.png"};
// The position in this list is the part number given to HasSparePart, so reordering it would show
// the wrong pieces as held.
const char* const kPieceNames[CGameUI::kPieceImages] = {
    "head_piece",      "chest_piece",     "hip_piece",       "rupperarm_piece", "rlowerarm_piece", "lupperarm_piece",
    "llowerarm_piece", "rupperleg_piece", "rlowerleg_piece", "lupperleg_piece", "llowerleg_piece"};

// Ids of the regular layout's anchors.
enum { kAnchorRadar = 1, kAnchorSlots = 2, kAnchorFeed = 3, kAnchorDialogue = 5, kAnchorPlayers = 7,
       // Ids 8 to 11 belong to the score table's number columns and are listed in kColumns.
       kAnchorSummary = 12 };

uint32_t White(float alpha = 1.0f) { return ColorToPacked(1.0f, 1.0f, 1.0f, alpha); }

void DrawCentred(const std::string& text, float cx, float y, uint32_t colour, float size, const char* face) {
    DrawTextAt(text, cx - MeasureTextWidth(text, size, face) * 0.5f, y, colour, size, face);
}

float ScreenWidth() {
    const Setup* setup = GfxGetSetup();
    // 1024 by 768 stands in while there is no display setup, which keeps the layout sums usable.
    return setup ? static_cast<float>(setup->width) : 1024.0f;
}
float ScreenHeight() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->height) : 768.0f;
}

void FillRect(float x, float y, float w, float h, uint32_t colour) {
    DrawGradientRect(x, y, w, h, colour, colour, colour, colour);
}

}  // namespace

// Appends to both vectors, so it must run once, on empty ones. An entry is added whether or not
// its file loads, which keeps the later indices in step with the enum.
void CGameUI::LoadImages() {
    for (int i = 0; i < kImageCount; ++i) {
        auto texture = std::make_unique<Texture>();
        if (i == kImageAvatar)
            texture->Load(kImageFiles[i], kTextureAsFile, true, true);
        else
            texture->LoadImage(kImageFiles[i]);
        images.push_back(std::move(texture));
    }
    for (const char* name : kPieceNames) {
        auto texture = std::make_unique<Texture>();
        texture->LoadImage(std::string("data\\ui\\") + name + ".png");
        pieces.push_back(std::move(texture));
    }
}

Texture& CGameUI::GetImage(Image image) { return *images[static_cast<size_t>(image)]; }

// Gives the name of the picture in use now, which for grenades and ammunition changes when
// ReplaceIcon swaps it. A slot outside 0..2 gives an empty string.
std::string CGameUI::GetStatusIconName(int slot) const {
    const Image slotImages[3] = {kImageShield, kImageGrenade, kImageAmmo};
    if (slot < 0 || slot > 2) return std::string();
    return images[static_cast<size_t>(slotImages[slot])]->GetName();
}

void CGameUI::ReplaceIcon(Image image, const std::string& path, std::string* shown) {
    // Tried once per name; a file that does not load keeps the old icon.
    if (path.empty() || path == *shown) return;
    *shown = path;
    // Loaded into a local first, so that a failed load cannot spoil the picture already in the
    // slot.
    Texture icon;
    if (icon.LoadImage(path)) GetImage(image) = icon;
}

// On false the outputs keep the values the caller gave them. The height is written only when asked
// for.
bool CGameUI::GetAnchor(int id, float* x, float* y, float* h) const {
    const Widget* widget = regular ? regular->GetWidget(id) : nullptr;
    if (!widget) return false;
    *x = widget->GetX();
    *y = widget->GetY();
    if (h) *h = widget->GetHeight();
    return true;
}

Vector3 CGameUI::GetStatusSlotPosition(int slot) const {
    float x = 0.0f, y = 0.0f, h = 0.0f;
    if (!GetAnchor(kAnchorSlots, &x, &y, &h)) return Vector3{0.0f, 0.0f, 0.0f};
    // Slots are 78 units apart (30 times 2.6): slot 1 is at x + 78 and slot 2 at x + 156. The Drop
    // methods for the icons repeat these offsets and must change with them.
    return Vector3{x + static_cast<float>(slot) * kSlotSize * 2.6f, y + h * 2.0f, 0.0f};
}

void CGameUI::Render() {
    switch (mode) {
        case kModePlaying: RenderPlaying(); break;
        case kModePause:
            DrawDimmer();
            // While the options are open they take the place of the pause page, which still exists
            // but is closed.
            if (optionsOpen && options)
                options->Render();
            else if (overlay)
                overlay->Render();
            break;
        case kModeGameOver:
            DrawDimmer();
            if (overlay) overlay->Render();
            break;
        case kModeEnding:
            // The fade goes first here, the reverse of play, so that the table stays readable on
            // top of the black.
            DrawFade();
            DrawScoreTable(true);
            break;
        default: break;
    }
}

// Alpha 100 of 255 covers the scene by about 39 percent, so the game stays visible behind the
// page.
void CGameUI::DrawDimmer() { FillRect(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), ColorBytesToPacked(0x1E, 0x1E, 0x1E, 100)); }

void CGameUI::RenderPlaying() {
    // Hiding the HUD removes just this group; the soldier counter, clock, captions, fade and
    // regular menu are still drawn.
    if (hudVisible) {
        DrawDialogueBox();
        DrawRadar();
        DrawStatusSlots();
        DrawMessages();
        if (world) world->particles.RenderOverlayEmitters();
    }
    if (missions) missions->DrawSoldierCounter(1.0f);
    if (IsSlayerGame()) {
        DrawClock();
        // Opened by Alt, or when the player's side is wiped out.
        if (scoreShown) DrawScoreTable(false);
    }
    if (missionComplete) DrawMissionComplete();
    // Comes after the HUD elements so that it covers them too, while the regular menu drawn next
    // stays above it.
    DrawFade();
    regular->Render();
}

void CGameUI::DrawStatusSlots() {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(world ? world->GetLocalPlayer() : nullptr);
    if (!body || !regular->GetWidget(kAnchorSlots)) return;
    // The grenade and ammunition slots show the icons of what is carried.
    if (const GrenadeType* grenade = GrenadeTypeTable::Get(0)) ReplaceIcon(kImageGrenade, grenade->icon, &grenadeIcon);
    // Without a weapon in hand the slot keeps the last ammunition icon.
    if (body->HasCurrentWeapon()) {
        // A projectile kind without an icon of its own shows the slot's own
        // picture, not the icon of the weapon carried before.
        const std::string icon = ProjectileTypeTable::GetIconPath(body->GetCurrentProjectileType());
        ReplaceIcon(kImageAmmo, icon.empty() ? kImageFiles[kImageAmmo] : icon, &ammoIcon);
    }
    const Image icons[3] = {kImageShield, kImageGrenade, kImageAmmo};
    const std::string* texts[3] = {&statusTexts.health, &statusTexts.grenades, &statusTexts.ammo};
    // Draw order matters within a slot: the circle lies under the icon and the cross over both.
    // The texts were built by UpdatePlaying.
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = GetStatusSlotPosition(i);
        DrawSpriteRotated(p.x, p.y, 0.0f, 1.0f, GetImage(kImageCircleSmall), 1.0f);
        DrawSpriteRotated(p.x, p.y, 0.0f, 1.0f, GetImage(icons[i]), 1.0f);
        if (i == 2 && statusTexts.reloading) DrawCentred("Reloading", p.x, p.y - kSlotSize - 20.0f, White(), 16.0f, kFace);
        // The slot number doubles as the lost part: head for the shield, left lower arm for
        // grenades, right lower arm for ammunition.
        if (statusTexts.crossed[i]) DrawSpriteRotated(p.x, p.y, 0.0f, 1.8f, GetImage(kImageCross), 1.0f);
        const float w = MeasureTextWidth(*texts[i], 16.0f, kFace);
        DrawTextAt(*texts[i], p.x - w * 0.5f, p.y + kSlotSize, White(), 16.0f, kFace);
    }
    DrawPartsPanel(*body);
}

void CGameUI::DrawPartsPanel(const PlayerBody& body) {
    const Widget* anchor = regular->FindWidgetByText("Parts");
    if (!anchor) return;
    const float qx = anchor->GetX(), qy = anchor->GetY();
    // The step between cells is 44.1 units (30 * 0.7 * 2.1). Four columns hold the eleven pieces
    // in rows of 4, 4 and 3, so piece 5 is in the second column of the second row.
    // DropBodyPartIcons uses the same grid.
    const float d = kSlotSize * 0.7f * 2.1f;
    auto cell = [&](int k) { return Vector3{qx + static_cast<float>(k % 4) * d, qy + static_cast<float>(k / 4) * d, 0.0f}; };
    if (partsComplete) {
        for (int k = 0; k < kPieceImages; ++k) {
            const Vector3 c = cell(k);
            DrawSpriteRotated(c.x, c.y, 0.0f, 0.77f, GetImage(kImageCircleSmall), 1.0f);
            DrawSpriteRotated(c.x, c.y, partsAngle, 1.1f, *pieces[static_cast<size_t>(k)], 1.0f);
        }
    } else if (partsShown || partsTimer > 0.0f) {
        for (int k = 0; k < kPieceImages; ++k) {
            const bool has = body.HasSparePart(k);
            // Spares in hand are opaque, slightly larger and turning; missing ones are faint and
            // still.
            const float alpha = has ? 1.0f : 0.4f, factor = has ? 1.05f : 1.0f, angle = has ? partsAngle : 0.0f;
            Vector3 c = cell(k);
            // Sliding in from the right edge while the panel comes and goes.
            if (partsTimer < 0.5f && (has || !partsShown)) {
                // The start point lies beyond the right edge but keeps the cell's offset from the
                // anchor, so the columns hold their spacing on the way. At timer 0 the piece is
                // there, at 0.25 halfway, and at 0.5 in its cell.
                const Vector3 o{ScreenWidth() + c.x + 0.7f * kSlotSize - qx, c.y, 0.0f};
                c.x = o.x * (1.0f - 2.0f * partsTimer) + c.x * 2.0f * partsTimer;
            }
            DrawSpriteRotated(c.x, c.y, 0.0f, 0.7f * factor, GetImage(kImageCircleSmall), alpha);
            DrawSpriteRotated(c.x, c.y, angle, factor, *pieces[static_cast<size_t>(k)], alpha);
        }
    }
    const std::string caption = PartsCaption(body);
    if (caption.empty()) return;
    // The middle between cells 1 and 2 is the centre of the four columns.
    const Vector3 a = cell(1), b = cell(2);
    const float mx = (a.x + b.x) * 0.5f, my = (a.y + b.y) * 0.5f - 15.0f;
    if (body.HasFullBodyPartSet()) {
        // The bar grows as the build time runs down: 1.5 seconds left gives 0.5 * 250 = 125 units.
        // It stops at 175, reached with 0.9 seconds left. The 3.0 must match kBuildTime in
        // game_ui.cpp.
        const float fill = std::min(1.0f - body.GetBuildTimeLeft() / 3.0f, 0.7f) * 250.0f;
        FillRect(mx - 90.0f, my - 2.0f * kSlotSize, fill, 16.0f, ColorBytesToPacked(0, 0, 0, 0x66));
    }
    DrawCentred(caption, mx, my - kSlotSize, White(), 16.0f, kFace);
}

// Empty for a dead player and while the panel slides out. A full set gives the name of the soldier
// being built, or just "Building " when its type is unknown; otherwise the count reads like "4 :
// 11".
std::string CGameUI::PartsCaption(const PlayerBody& body) const {
    if (body.GetHealth() <= 0.0f || !(partsShown || partsComplete)) return std::string();
    if (body.HasFullBodyPartSet()) {
        // The new soldier is made of the pieces: named by the first one.
        const SoldierType* type = SoldierTypeTable::Get(body.GetSparePartType(0));
        return "Building " + (type ? type->name : std::string());
    }
    int held = 0;
    for (int k = 0; k < kPieceImages; ++k) held += body.HasSparePart(k) ? 1 : 0;
    return std::to_string(held) + " : " + std::to_string(kPieceImages);
}

std::string CGameUI::GetPartsCaption() const {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(world ? world->GetLocalPlayer() : nullptr);
    // Asks for the same widget as DrawPartsPanel, so no caption is reported when the layout has no
    // place to draw one.
    return body && regular->FindWidgetByText("Parts") ? PartsCaption(*body) : std::string();
}

void CGameUI::DrawRadar() {
    float rx = 0.0f, ry = 0.0f;
    if (!GetAnchor(kAnchorRadar, &rx, &ry)) return;
    DrawSpriteRotated(rx, ry, 0.0f, 1.0f, GetImage(kImageCircleBig), 1.0f);
    // Additive blending makes overlapping blips brighten each other. Normal alpha blending has to
    // be set again at the end for whatever is drawn next.
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendOne);
    auto draw = [&](const RadarBlip& blip) {
        // Life doubles as opacity, so trail blips fade as UpdateRadar ages them; the clamp keeps
        // the byte within 0..255.
        const unsigned alpha = static_cast<unsigned>(std::clamp(blip.life, 0.0f, 1.0f) * 255.0f);
        const uint32_t colour = blip.kind == 0   ? ColorBytesToPacked(0, 0xFF, 0, alpha)
                                : blip.kind == 1 ? ColorBytesToPacked(0xFF, 0xFF, 0, alpha)
                                                 : ColorBytesToPacked(0xFF, 0, 0, alpha);
        DrawColouredSprite(GetImage(kImageBlip), Vector3{rx + blip.x, ry + blip.y, 0.0f}, colour, 0.525f);
    };
    for (const RadarBlip& blip : blips) draw(blip);
    for (const RadarBlip& old : trail) {
        const bool covered = std::any_of(blips.begin(), blips.end(), [&](const RadarBlip& b) {
            // An old blip within about 1.7 units of a current one is left out, since adding both
            // would make a standing soldier glow too brightly. An offset of (1, 1) gives 2 and is
            // hidden, while (2, 0) gives 4 and is drawn. This also hides the player's own trail at
            // the centre.
            return (b.x - old.x) * (b.x - old.x) + (b.y - old.y) * (b.y - old.y) < 3.0f;
        });
        if (!covered) draw(old);
    }
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
}

void DrawColouredSprite(Texture& texture, const Vector3& centre, uint32_t colour, float scale) {
    // A texture without a size has nothing to draw. The blend mode is left to the caller, which
    // DrawRadar uses for its additive blips.
    if (texture.GetWidth() <= 0) return;
    texture.Bind(0);
    GfxUnbindShaderProgram();
    // The previous depth-test state is remembered and put back at the end, so the caller's setting
    // survives.
    const bool depth = GfxIsEnabled(kRenderCapDepthTest);
    GfxSetEnabled(kRenderCapDepthTest, false);
    const float hw = static_cast<float>(texture.GetWidth()) * 0.5f * scale;
    const float hh = static_cast<float>(texture.GetHeight()) * 0.5f * scale;
    GfxBegin(kPrimitiveTriangleFan);
    GfxColorPacked(colour);
    GfxTexCoord2f(0.0f, 0.0f);
    GfxVertex2f(centre.x - hw, centre.y - hh);
    GfxTexCoord2f(1.0f, 0.0f);
    GfxVertex2f(centre.x + hw, centre.y - hh);
    GfxTexCoord2f(1.0f, 1.0f);
    GfxVertex2f(centre.x + hw, centre.y + hh);
    GfxTexCoord2f(0.0f, 1.0f);
    GfxVertex2f(centre.x - hw, centre.y + hh);
    GfxEnd();
    GfxSetEnabled(kRenderCapDepthTest, depth);
}

void CGameUI::DrawMessages() {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(world ? world->GetLocalPlayer() : nullptr);
    float x = 0.0f, y = 0.0f;
    if (!body || !GetAnchor(kAnchorFeed, &x, &y)) return;
    y += 35.0f;
    const bool near = body->HasWeaponInReach() || body->HasVehicleInReach() || g_GameCamera.pointed != nullptr;
    // The standing line needs its cause to be present still and the player to be on foot.
    // HasStanding is tested before front() is used, and the feed moves down 20 units to make room.
    if (near && body->IsOnFoot() && messages.HasStanding()) {
        messages.GetStanding().front().text.Draw(x, y);
        y += 20.0f;
    }
    for (HudMessage& message : messages.GetFeed()) {
        message.text.Draw(x, y);
        y += 16.0f;
    }
}

void CGameUI::DrawDialogueBox() {
    float dx = 0.0f, dy = 0.0f;
    const float a = dialogueAppear;
    if (a <= 0.0f || !GetAnchor(kAnchorDialogue, &dx, &dy)) return;
    // The height follows the cube of a up to 0.9 and a itself after that, so the box stays a thin
    // strip for much of the opening.
    const float b = a < 0.9f ? a * a * a : a;
    // The strip starts far wider than the screen and draws together: at a = 0.5 it is 11475 wide
    // and 16 high, at a = 1 it is 450 by 128.
    const float width = (1.0f - a) * 22500.0f + a * 450.0f, height = 128.0f * b;
    FillRect(dx - width * 0.5f, dy - height * 0.5f, width, height,
             ColorBytesToPacked(0x32, 0x32, 0x32, static_cast<unsigned>(a * 220.0f)));
    Texture& avatar = GetImage(kImageAvatar);
    const float aw = static_cast<float>(avatar.GetWidth()), ah = static_cast<float>(avatar.GetHeight());
    const uint32_t tint = White(a);
    // The avatar stands to the left of the finished box, with its right edge on the box's left
    // edge. It starts stretched 50 times in width and narrows together with the box.
    DrawSpriteRotatedColoured(dx - 225.0f - aw * 0.5f, dy, 0.0f, (1.0f - a) * 50.0f + a, b, avatar, tint, tint, tint,
                              tint);
    if (world) {
        if (DialogueEntry* entry = world->dialogue.GetCurrentLine()) entry->line.Draw(dx - 225.0f + 16.0f, dy - ah * 0.5f + 32.0f);
        if (world->dialogue.IsWaitingForKey()) {
            const float x = dx + static_cast<float>(GetImage(kImageDialogBox).GetWidth()) * 0.5f;
            // The cosine swings the half width between 10 and -10, so the arrow seems to turn
            // about its upright axis; near zero it is seen edge-on.
            const float y1 = dy + ah * 0.5f - 10.0f, y2 = y1 + 15.0f, k = std::cos(arrowPhase) * 10.0f;
            GfxUnbindTexture(0);
            GfxUnbindShaderProgram();
            const bool depth = GfxIsEnabled(kRenderCapDepthTest);
            GfxSetEnabled(kRenderCapDepthTest, false);
            GfxBegin(kPrimitiveTriangles);
            GfxColor4f(1.0f, 1.0f, 1.0f, a);
            GfxVertex2f(x - k, y1);
            GfxVertex2f(x, y1);
            GfxVertex2f(x, y2);
            // The second half has another colour, which lets the eye follow the turn.
            GfxColor4f(1.0f, 0.0f, 1.0f, a);
            GfxVertex2f(x, y1);
            GfxVertex2f(x + k, y1);
            GfxVertex2f(x, y2);
            GfxEnd();
            GfxSetEnabled(kRenderCapDepthTest, depth);
        }
    }
}

void CGameUI::DrawClock() {
    float x = 0.0f, y = 0.0f;
    if (!world || !GetAnchor(kAnchorRadar, &x, &y)) return;
    // The limit and the clock count thirtieths of a second.
    const float left = (world->descriptor.missionValue - world->gameClock) / 30.0f;
    DrawTextAt(FormatClock(left), x - 15.0f, y + static_cast<float>(kRadarRange), White(), 16.0f, kFace);
}

void CGameUI::DrawMissionComplete() {
    const std::string text = "Mission Complete";
    const float w = MeasureTextWidth(text, 72.0f, kCaptionFace), h = MeasureTextHeight(text, 72.0f, kCaptionFace);
    DrawTextAt(text, (ScreenWidth() - w) * 0.5f, (ScreenHeight() - h) * 0.5f, White(), 72.0f, kCaptionFace);
}

void CGameUI::DrawFade() {
    // A duration of zero draws nothing, which also keeps the division below from having a zero
    // divisor.
    if (!fadeActive || fadeDuration <= 0.0f) return;
    const unsigned alpha = static_cast<unsigned>(std::clamp(fadeTime / fadeDuration, 0.0f, 1.0f) * 255.0f);
    // The low 24 bits keep the fade's colour. An opaque colour has alpha bits 0xFF, so the AND
    // passes the computed alpha through unchanged, as with the black that SetMode uses.
    const uint32_t colour = (fadeColour & 0x00FFFFFFu) | ((fadeColour & 0xFF000000u) & (alpha << 24));
    FillRect(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), colour);
}

void CGameUI::DrawScoreTable(bool ending) {
    const float w = ScreenWidth(), h = ScreenHeight();
    DrawFramedBox(w * 0.5f - 320.0f, h * 0.5f - 200.0f, w * 0.5f + 320.0f, h * 0.5f + 200.0f,
                  ColorBytesToPacked(0, 0xBF, 0, 0xFF));
    // The frame appears at once, but the text waits until the timer has moved and then fades in
    // over the first second through t.
    if (scoreTime <= 0.0f || !world) return;
    const float t = std::min(scoreTime, 1.0f);
    const float r = MeasureTextHeight("P\n", 16.0f, kFace);
    std::vector<int> ranking;
    world->GetSideRanking(&ranking);
    struct Column {
        int id;
        const char* title;
        int (World::*value)(int) const;
    };
    // Each column pairs an anchor id with the World method that gives its number for a side, so a
    // further column needs just a row here and an anchor in the layout.
    static const Column kColumns[] = {{8, "Kills\n", &World::GetKills},
                                      {9, "Deaths\n", &World::GetDeaths},
                                      {10, "Suicides\n", &World::GetTeamKills},
                                      {11, "Scores\n", &World::GetScore}};
    for (const Column& column : kColumns) {
        float x = 0.0f, y = 0.0f;
        if (!GetAnchor(column.id, &x, &y)) continue;
        std::string text = column.title;
        // The title ends in a newline and each number begins with one, which leaves a blank line
        // under the title. Numbers follow the ranking order, as the names below do, so the rows
        // line up.
        for (int side : ranking) text += "\n" + std::to_string((world->*column.value)(side));
        DrawTextAt(text, x, y, White(t), 16.0f, kFace);
    }
    float px = 0.0f, py = 0.0f;
    if (GetAnchor(kAnchorPlayers, &px, &py)) {
        DrawTextAt("Players\n", px, py, White(t), 16.0f, kFace);
        for (size_t n = 1; n <= ranking.size(); ++n) {
            const int side = ranking[n - 1];
            Vector3 colour;
            world->GetSideColour(&colour, side);
            if (side == 0) {
                // The glow runs from 0.10 to 0.40. UpdateEnding alone moves the phase, so in a
                // table opened during play the highlight is steady.
                const float glow = (std::cos(highlightPhase) * 0.15f + 0.25f);
                FillRect(w * 0.5f - 280.0f, py + r * static_cast<float>(n + 1), 560.0f, r,
                         ColorToPacked(colour.x, colour.y, colour.z, glow));
            }
            std::string name;
            world->GetPlayerName(&name, side);
            // The leading newline puts the name one line below py + r * n, which is why the
            // highlight rectangle starts at r * (n + 1).
            DrawTextAt("\n" + name, px, py + r * static_cast<float>(n), ColorToPacked(colour.x, colour.y, colour.z, t),
                       16.0f, kFace);
        }
    }
    float sx = 0.0f, sy = 0.0f;
    // The verdict and "press any button" belong to the end of the game.
    if (ending && !ranking.empty() && GetAnchor(kAnchorSummary, &sx, &sy)) {
        const std::string verdict = ranking.front() != 0 ? "Horrific you are" : "You pretty damn good son";
        DrawTextAt(verdict + "\nPress Any Button to continue", sx, sy, White(), 24.0f, kFace);
    }
}

void CGameUI::RenderAllyMarkers() {
    if (!world) return;
    std::vector<Soldier*>* allies = world->GetSideSoldiers(0);
    if (!allies) return;
    Soldier* local = world->GetLocalPlayer();
    // The camera's side and up vectors span the quads, so the markers face the viewer from
    // wherever he looks.
    const Vector3 side = *GetViewSide(), up = *GetViewUp();
    GfxUnbindShaderProgram();
    // Culling is off while the quads are drawn and is set to back faces at the end, whatever it
    // was before.
    GfxSetCullMode(kCullNone);
    for (Soldier* soldier : *allies) {
        if (soldier == local) continue;
        const std::unique_ptr<PlayerBody> body = MakePlayerBody(soldier);
        if (!body || body->GetHealth() <= 0.0f) continue;
        const int type = body->GetTypeIndex();
        // Types 0, 1 and 4 have pictures of their own, and the remaining types share the last one.
        Texture& image = GetImage(type == 0 ? kImageAllyMg : type == 1 ? kImageAllyRl : type == 4 ? kImageAllyGl : kImageAllyFt);
        Vector3 c = body->GetPosition();
        c.z += 2.5f;
        auto corner = [&](float sx, float sy) {
            // Corners lie 0.2 from the centre along both axes, so a marker is 0.4 world units
            // across, floating 2.5 above the soldier's position.
            return Vector3{c.x + (side.x * sx + up.x * sy) * 0.2f, c.y + (side.y * sx + up.y * sy) * 0.2f,
                           c.z + (side.z * sx + up.z * sy) * 0.2f};
        };
        const Vector3 tl = corner(-1, 1), tr = corner(1, 1), br = corner(1, -1), bl = corner(-1, -1);
        image.Bind(0);
        GfxBegin(kPrimitiveTriangles);
        GfxColorPacked(White());
        // Two triangles share the diagonal from top left to bottom right; the texture coordinates
        // follow the same vertex order.
        const Vector3* vs[6] = {&tl, &tr, &br, &tl, &br, &bl};
        const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 6; ++i) {
            GfxTexCoord2f(uv[i][0], uv[i][1]);
            GfxVertex3fv(vs[i]);
        }
        GfxEnd();
    }
    GfxSetCullMode(kCullBack);
}

void CGameUI::DropIcon(const Vector3& start, const Vector3& direction, float first, float rotation, float life,
                       float second, const std::string& image) {
    if (!world) return;
    HudSpriteRequest request;
    request.position = start;
    const float l = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The direction is brought to length 1, so callers set just its slant. A zero vector is passed
    // on as it is, to avoid dividing by zero.
    request.normal = l > 0.0f ? Vector3{direction.x / l, direction.y / l, direction.z / l} : direction;
    request.gravity = first;
    request.rotation = rotation;
    request.life = life;
    request.drag = second;
    request.image = image;
    world->particles.CreateEmitter(kEmitterHudSprite, &request);
}

void CGameUI::DropAmmoIcon() {
    float x = 0.0f, y = 0.0f, h = 0.0f;
    if (!GetAnchor(kAnchorSlots, &x, &y, &h)) return;
    // 5.2 slot sizes is the place of slot 2 in GetStatusSlotPosition, so the icon leaves from
    // where it is drawn. Its file name is read now and so matches the weapon icon last shown.
    DropIcon(Vector3{x + 5.2f * kSlotSize, y + 2.0f * h, 0.0f}, Vector3{-0.7f, -1.0f, 0.0f}, -30.0f, 0.0f, 3.0f,
             -0.04f, GetImage(kImageAmmo).GetName());
}

void CGameUI::DropGrenadeIcon() {
    float x = 0.0f, y = 0.0f, h = 0.0f;
    if (!GetAnchor(kAnchorSlots, &x, &y, &h)) return;
    // 2.6 slot sizes is slot 1; the flight is the same as for the ammunition icon.
    DropIcon(Vector3{x + 2.6f * kSlotSize, y + 2.0f * h, 0.0f}, Vector3{-0.7f, -1.0f, 0.0f}, -30.0f, 0.0f, 3.0f,
             -0.04f, GetImage(kImageGrenade).GetName());
}

void CGameUI::DropShieldIcon() {
    float x = 0.0f, y = 0.0f, h = 0.0f;
    if (!GetAnchor(kAnchorSlots, &x, &y, &h)) return;
    float r[6];
    for (float& value : r) value = static_cast<float>(RandomInt()) / 32767.0f;
    // Differences of two random values can point either way, so shield icons scatter in varied
    // directions with varied spin. They have no gravity and live one second, against three for the
    // other icons.
    DropIcon(Vector3{x, y + 2.0f * h, 0.0f}, Vector3{r[1] - r[2], r[3] - r[0], 0.0f}, 0.0f, r[4] - r[5], 1.0f,
             -0.58f, GetImage(kImageShield).GetName());
}

void CGameUI::DropBodyPartIcons() {
    const Widget* anchor = regular->FindWidgetByText("Parts");
    if (!anchor) return;
    // Same cell step as in DrawPartsPanel, so when UpdatePartsPanel ends a build the pieces fly
    // off from the cells they stood in.
    const float d = kSlotSize * 0.7f * 2.1f;
    for (int k = 0; k < kPieceImages; ++k) {
        const float r0 = static_cast<float>(RandomInt()) / 32767.0f, r1 = static_cast<float>(RandomInt()) / 32767.0f;
        const Vector3 cell{anchor->GetX() + static_cast<float>(k % 4) * d, anchor->GetY() + static_cast<float>(k / 4) * d, 0.0f};
        // The vertical part varies with the two random values: equal ones give -0.1, so the pieces
        // spread out while all of them head left.
        DropIcon(cell, Vector3{-0.7f, -(r1 + 0.1f - r0), -0.7f}, -30.0f, 0.0f, 3.0f, -0.04f,
                 pieces[static_cast<size_t>(k)]->GetName());
    }
}
