// The intro's timeline, skipping and drawing.
#include "ui/screens/title_intro.h"

#include <algorithm>
#include <cmath>

#include "audio/music_channel.h"
#include "core/input/control_bindings.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "core/math/color.h"
#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/screens/screen_stack.h"
#include "gfx/draw2d.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "ui/screens/title.h"

namespace {

// Plays a two-phase opening sequence whose shader values, name opacity and fade are computed from
// the seconds since the current phase began. Update advances that clock, steers the camera and
// starts the sounds; Render reads the same clock through the curve functions, so the two stay in
// step. Ending or skipping the piano phase resets the clock for the logo phase, whose end swaps in
// the title screen that the constructor built. Drawing goes from the models to the name and
// finally to the fade, which has to cover both.
struct VelocityWindow {
    float from, to;
    Vector3 velocity;
};

// Phase 1: the camera drifts around the piano for six seconds.
const VelocityWindow kPianoCameraMoves[] = {
    {0.5f, 2.0f, {-2.0f, -3.0f, -1.5f}},
    {2.0f, 1e9f, {0.0f, 1.5f, 1.0f}},
    {3.0f, 1e9f, {-2.0f, -2.0f, -1.0f}},
    {4.0f, 1e9f, {0.75f, 0.0f, 2.0f}},
};
// Three of the windows above stay open until 1e9, so this limit is what stops the drift, not the
// table.
constexpr float kPianoCameraMoveEnd = 6.0f;

struct CameraShot {
    float from;
    Vector3 target, position;
};

// Phase 2: the camera glides between these shots of the logo.
const CameraShot kLogoShots[] = {
    {0.0f, {1.0f, 1.0f, 0.0f}, {20.0f, 1.0f, 7.0f}},
    {2.0f, {1.0f, 1.0f, 0.5f}, {8.0f, 11.0f, -5.0f}},
    {4.0f, {0.0f, 0.0f, -1.0f}, {-2.0f, 16.0f, 1.0f}},
    {6.0f, {0.0f, 0.0f, -2.3f}, {5.0f, 14.0f, 3.0f}},
    {9.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f}},
};

// Falls while the name is fully opaque and the camera stands still (see IntroNameAlpha and
// IntroCameraSpeed).
constexpr float kShineAt = 9.5f;
// Just after 12.5, where IntroSwirl starts to grow again.
constexpr float kSwirlOutAfter = 12.7f;

// The result is never null, even if the file fails to load, so callers can dereference the channel
// without a check.
std::unique_ptr<MusicChannel> LoadSound(const char* file) {
    auto channel = std::make_unique<MusicChannel>();
    channel->Load(file);
    return channel;
}

// Callers ask again on every frame past a sound's start time; the flag turns that into a single
// start.
void PlayOnce(MusicChannel& channel, bool* started) {
    if (*started) return;
    *started = true;
    channel.Play(false, 0, 0);
}

// Zero without a display setup, which leaves the fade rectangle empty.
float ScreenWidth() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->width) : 0.0f;
}

float ScreenHeight() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->height) : 0.0f;
}

void SetUniform(ShaderProgram& program, const char* name, float value) { program.SetUniform1fv(name, &value); }

void SetUniform(ShaderProgram& program, const char* name, const Vector3& v) {
    const float values[3] = {v.x, v.y, v.z};
    program.SetUniform3fv(name, values);
}

void SetUniform(ShaderProgram& program, const char* name, float r, float g, float b, float a) {
    const float values[4] = {r, g, b, a};
    program.SetUniform4fv(name, values);
}

// A zero vector comes back unchanged, which avoids a division by zero.
Vector3 Normalised(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

}  // namespace

// Works on one byte at a time, so the channel order doesn't matter. t must lie in 0..1: a mixed
// value outside 0..255 would wrap at the mask. Mixing 0 and 255 at t = 0.5 gives 127.5, stored as
// 127.
uint32_t LerpPackedColour(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = static_cast<float>((a >> shift) & 0xFFu), y = static_cast<float>((b >> shift) & 0xFFu);
        const float mixed = x * (1.0f - t) + y * t;
        out |= (static_cast<uint32_t>(static_cast<int>(mixed)) & 0xFFu) << shift;
    }
    return out;
}

// Returns how black the screen is, 1 being fully black. Phase 1 clears over its first 0.65 s and
// darkens again from 9.3 s, so 9.65 gives 0.5; phase 2 darkens from 15.3 s. The clamp covers a
// frame that runs past the end of a phase.
float IntroFade(bool firstPhase, float t) {
    float f = 0.0f;
    if (firstPhase) {
        if (t < 0.65f) f = 1.0f - t / 0.65f;
        else if (t >= 9.3f) f = (t - 9.3f) / 0.7f;
    } else if (t >= 15.3f) {
        f = (t - 15.3f) / 0.7f;
    }
    return std::min(f, 1.0f);
}

// Falls from 5 to 0 over the first five seconds, rests at 0 until 12.5, then grows with the square
// of the time: 14.5 gives 4.
float IntroSwirl(float t) { return t < 12.5f ? std::max(0.0f, 5.0f - t) : (t - 12.5f) * (t - 12.5f); }

// Squaring s makes the turn start gently at 4.25 s and speed up until it stops dead at 3 pi, at
// about 6.0 s.
float IntroTurn(float t) {
    const float s = t < 4.25f ? 0.0f : 1.75f * (t - 4.25f);
    return std::min(3.0f * kPi, s * s);
}

// Fades in from 7.6 to 8.6 s, holds, and fades out from 11.5 to 12.5 s. Past 12.5 the last branch
// goes negative and the clamp keeps it at 0.
float IntroNameAlpha(float t) {
    float a;
    if (t <= 7.6f) a = 0.0f;
    else if (t < 8.6f) a = t - 7.6f;
    else if (t < 11.5f) a = 1.0f;
    else a = 1.0f - std::fabs(t - 11.5f);
    return std::clamp(a, 0.0f, 1.0f);
}

// Scales the time step given to the camera. It is 1 until about 7.5 s, eases to 0 at 8.8 and stays
// there until 12, then rises slowly (0.5 at 13 s). The last shot is chosen at 9 s, during the
// standstill, so the glide towards it only begins after 12.
float IntroCameraSpeed(float t) {
    float k;
    if (t < 8.8f) k = (0.75f * (8.8f - t)) * (0.75f * (8.8f - t));
    else if (t < 12.0f) k = 0.0f;
    else k = std::sqrt(0.25f * (t - 12.0f));
    return std::min(k, 1.0f);
}

// Overlapping windows add up. At 3.5 s the second and third are open, giving (-2, -0.5, 0); from 4
// s the fourth joins them for (-1.25, -0.5, 2).
Vector3 IntroPianoCameraVelocity(float t) {
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (const VelocityWindow& w : kPianoCameraMoves)
        if (t >= w.from && t <= w.to) {
            sum.x += w.velocity.x;
            sum.y += w.velocity.y;
            sum.z += w.velocity.z;
        }
    return sum;
}

CTitleIntro::CTitleIntro()
    : camera(Vector3{1.0f, -2.0f, 3.0f}, Vector3{0.0f, 0.0f, 2.0f}, Vector3{0.0f, 0.0f, 1.0f}) {
    phaseTime = 0.0f;
    firstPhase = true;
    // A click skips a phase: the pointer shows where it is.
    InputSetCursorImage("data\\ui\\target.png", 0.0f);

    pianoModel = std::make_unique<Model>();
    if (pianoModel->Load("data\\models\\Velmoor\\piano.mbm", false, false, true))
        if (ModelNode* root = pianoModel->GetRootNode()) root->SetPosition(Vector3{0.0f, 0.0f, 0.0f}, true);
    pianoShader = std::make_unique<ShaderProgram>();
    pianoShader->Load("data\\shaders\\cheesyphong", "data\\shaders\\cheesyphong");
    logoModel = std::make_unique<Model>();
    logoModel->Load("data\\models\\Velmoor\\zq.mbm", false, false, true);
    logoShader = std::make_unique<ShaderProgram>();
    logoShader->Load("data\\shaders\\cheesyphong", "data\\shaders\\zqswirl");
    nameImage = std::make_unique<Texture>();
    nameImage->Load("data\\QRXSilverLogo_name.png", kTextureAsFile, true, true);
    nameShader = std::make_unique<ShaderProgram>();
    nameShader->Load("data\\shaders\\zqname", "data\\shaders\\zqname");
    swirlInSound = LoadSound("data\\sounds\\titleintro\\swirlin0.ogg");
    shineSound = LoadSound("data\\sounds\\titleintro\\shiney2.ogg");
    swirlOutSound = LoadSound("data\\sounds\\titleintro\\swirlout0.ogg");

    // The title level loads before the intro starts.
    title = new CTitle();
    titlePushed = false;

    music = LoadSound("data\\music\\Velmoor.ogg");
}

CTitleIntro::~CTitleIntro() {
    music->Stop();
    // Once pushed, the title screen is no longer this object's to delete.
    if (!titlePushed) delete title;
}

bool CTitleIntro::SkipRequested() {
    bool skip = g_ControlBindings.IsAnyActionPressed() || InputIsLeftButtonReleased();
    // Checked even when skip is already true: a key can be both a bound action and a typed
    // character, and a character left waiting would skip the next phase too.
    if (InputHasTypedChar()) {
        skip = true;
        InputClearTypedChars();
    }
    return skip;
}

void CTitleIntro::Update(float dt) {
    if (firstPhase) {
        UpdatePianoPhase(dt);
    } else {
        UpdateLogoPhase(dt);
    }
}

void CTitleIntro::UpdatePianoPhase(float dt) {
    phaseTime += dt;
    // A skip before 1.2 s means this music is never heard, as the logo phase doesn't start it.
    if (phaseTime > 1.2f) PlayOnce(*music, &musicStarted);
    if (phaseTime <= kPianoCameraMoveEnd) {
        const Vector3 v = IntroPianoCameraVelocity(phaseTime);
        // Integrates the velocity into cameraPosition, which ends near (-6.5, -6.5, 5.75) and is
        // then handed over unchanged for the rest of the phase.
        cameraPosition.x += dt * v.x;
        cameraPosition.y += dt * v.y;
        cameraPosition.z += dt * v.z;
    }
    camera.SetPosition(cameraPosition, false);
    if (phaseTime >= kIntroPianoSeconds || SkipRequested()) {
        music->Stop();
        // The logo curves count from their own zero, so the clock must restart along with the
        // phase flag.
        phaseTime = 0.0f;
        firstPhase = false;
        camera.SetTarget(Vector3{5.0f, 5.0f, 5.0f}, true);
        camera.SetPosition(Vector3{0.0f, -15.0f, 0.0f}, true);
        PlayOnce(*swirlInSound, &swirlInStarted);
    }
    camera.Update(dt, false, true);
}

void CTitleIntro::UpdateLogoPhase(float dt) {
    phaseTime += dt;
    const float t = phaseTime;
    if (t > kIntroLogoSeconds || SkipRequested()) {
        PopScreen();
        PushScreen(title);
        titlePushed = true;
        return;
    }
    // The last entry whose time has come wins, so the table must stay in ascending order. At t = 5
    // the shot from 4.0 is used.
    const CameraShot* shot = &kLogoShots[0];
    for (const CameraShot& s : kLogoShots)
        if (t >= s.from) shot = &s;
    camera.SetTarget(shot->target, false);
    camera.SetPosition(shot->position, false);
    if (t >= kShineAt) PlayOnce(*shineSound, &shineStarted);
    if (t > kSwirlOutAfter) PlayOnce(*swirlOutSound, &swirlOutStarted);
    camera.Update(IntroCameraSpeed(t) * dt, false, true);
}

void CTitleIntro::Render() {
    // Depth writes go on before the clear because some graphics APIs, OpenGL among them, skip the
    // depth clear while they are off.
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    GfxClear(ColorBytesToPacked(0, 0, 0, 255), true, true, false, 0);
    SetPerspective(0, 0, static_cast<int>(ScreenWidth()), static_cast<int>(ScreenHeight()), 1.0f, 1000.0f);
    camera.MakeCurrent(nullptr, true);
    Matrix4 identity;
    Matrix4Identity(&identity);
    GfxSetWorldMatrix(&identity);
    GfxSetCullMode(kCullBack);
    if (firstPhase) {
        RenderPiano();
    } else {
        RenderLogo();
        // The name is a flat quad; without culling its winding doesn't matter.
        GfxSetCullMode(kCullNone);
        RenderName();
    }
    GfxUnbindShaderProgram();
    // The console and the cursor draw after this in the 2D projection.
    SetFullScreenOrtho2D();
    RenderFade();
}

void CTitleIntro::RenderPiano() {
    ShaderProgram& program = *pianoShader;
    program.Use();
    program.SetSampler("sampTex", 0);
    SetUniform(program, "lgtDirection", Normalised(Vector3{-0.025f, -0.55f, 0.6f}));
    SetUniform(program, "posEye", *camera.GetPosition());
    SetUniform(program, "lgtDiffuse", 0.85f, 0.85f, 0.85f, 0.0f);
    SetUniform(program, "lgtAmbient", 0.15f, 0.15f, 0.15f, 0.0f);
    SetUniform(program, "specHard", 33.0f);
    SetUniform(program, "specAmount", 0.5f);
    pianoModel->Draw(false);
}

void CTitleIntro::RenderLogo() {
    const float t = phaseTime;
    ShaderProgram& program = *logoShader;
    program.Use();
    program.SetSampler("sampTex", 0);
    SetUniform(program, "mod", IntroSwirl(t));
    SetUniform(program, "hRot", IntroTurn(t));
    // The light circles once every 2 pi seconds. The vector's length is always the square root of
    // 17, so its y part stays at about 0.97.
    SetUniform(program, "lgtDirection", Normalised(Vector3{std::cos(t - 1.0f), 4.0f, std::sin(t - 1.0f)}));
    SetUniform(program, "posEye", *camera.GetPosition());
    SetUniform(program, "lgtDiffuse", 0.4f, 0.4f, 0.4f, 0.0f);
    SetUniform(program, "lgtAmbient", 0.1f, 0.1f, 0.1f, 0.0f);
    SetUniform(program, "specHard", 150.0f);
    SetUniform(program, "specAmount", 0.65f);
    logoModel->Draw(false);
}

void CTitleIntro::RenderName() {
    const float t = phaseTime;
    const float alpha = IntroNameAlpha(t);
    if (alpha <= 0.0f) return;
    ShaderProgram& program = *nameShader;
    program.Use();
    program.SetSampler("sampTex", 0);
    SetUniform(program, "point", Vector3{-28.0f, -15.0f, 0.0f});
    // Grows by 60 a second and is negative until 9.2 s: -36 when the name reaches full opacity at
    // 8.6, 138 when it starts to fade at 11.5.
    SetUniform(program, "tarDist", (t - 9.2f) * 60.0f);
    nameImage->Bind(0);
    // The corners are in view space: without the program (a back end that
    // builds no pixel programs) the fixed pipeline places them the same way
    // with no view transform.
    Matrix4 view;
    // Saved and restored on both paths, so the identity view set below can't leak into later
    // drawing.
    GfxGetViewMatrix(&view);
    if (!program.IsLoaded()) {
        Matrix4 identity;
        Matrix4Identity(&identity);
        GfxSetViewMatrix(&identity);
    }
    GfxSetEnabled(kRenderCapBlend, true);
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    // The translucent quad is still depth tested but leaves no depth behind.
    GfxSetEnabled(kRenderCapDepthWrite, false);
    GfxBegin(kPrimitiveTriangleFan);
    GfxColor4f(1.0f, 1.0f, 1.0f, alpha);
    GfxTexCoord2f(0.0f, 0.0f);
    GfxVertex3f(-28.0f, -28.0f, 100.0f);
    GfxTexCoord2f(1.0f, 0.0f);
    GfxVertex3f(28.0f, -28.0f, 100.0f);
    GfxTexCoord2f(1.0f, 1.0f);
    GfxVertex3f(28.0f, -36.0f, 100.0f);
    GfxTexCoord2f(0.0f, 1.0f);
    GfxVertex3f(-28.0f, -36.0f, 100.0f);
    GfxEnd();
    GfxSetViewMatrix(&view);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    // Blending stays on: the default state that the 2D passes after rely on.
}

void CTitleIntro::RenderFade() {
    const float f = IntroFade(firstPhase, phaseTime);
    // Outside the fades nothing is drawn.
    if (!(f > 0.0f)) return;
    const uint32_t colour = LerpPackedColour(ColorBytesToPacked(0, 0, 0, 0), ColorBytesToPacked(0, 0, 0, 255), f);
    GfxSetEnabled(kRenderCapBlend, true);
    // Set here as well because RenderName doesn't run in the piano phase and returns early while
    // the name is invisible.
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    DrawGradientRect(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), colour, colour, colour, colour);
}
