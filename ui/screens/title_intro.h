#pragma once
// The intro, the first screen on the stack: about 26 seconds in two
// phases (a piano scene, then the logo with its name), skipped a phase at a
// time by a key, a typed character or a click. It makes the title screen
// up front and hands it to the stack when it ends.
#include <cstdint>
#include <memory>
#include <string>

#include "core/screens/screen.h"
#include "gfx/camera/spring_camera.h"

class CTitle;
class Model;
class MusicChannel;
class ShaderProgram;
class Texture;

// The two phases last this long without input.
constexpr float kIntroPianoSeconds = 10.0f;
constexpr float kIntroLogoSeconds = 16.0f;

class CTitleIntro : public CScreen {
public:
    CTitleIntro();
    ~CTitleIntro() override;

    void Update(float dt) override;
    void Render() override;
    std::string GetName() override { return "CTitleIntro"; }
    // Page 0 the piano phase, 1 the logo.
    int GetPage() const override { return firstPhase ? 0 : 1; }

    bool IsFirstPhase() const { return firstPhase; }
    float GetPhaseTime() const { return phaseTime; }
    bool IsTitlePushed() const { return titlePushed; }
    const SpringCamera& GetCamera() const { return camera; }
    const Vector3& GetCameraPosition() const { return cameraPosition; }

private:
    // A key press, a typed character or a left-button release this frame;
    // typed characters are used up so one key skips one phase.
    static bool SkipRequested();
    void UpdatePianoPhase(float dt);
    void UpdateLogoPhase(float dt);
    void RenderPiano();
    void RenderLogo();
    void RenderName();
    void RenderFade();

    CTitle* title = nullptr;  // owned until pushed
    bool titlePushed = false;
    std::unique_ptr<Model> pianoModel;
    std::unique_ptr<ShaderProgram> pianoShader;
    float phaseTime = 0.0f;
    Vector3 cameraPosition{1.0f, -2.0f, 3.0f};
    std::unique_ptr<MusicChannel> music;
    std::unique_ptr<Model> logoModel;
    std::unique_ptr<ShaderProgram> logoShader;
    std::unique_ptr<Texture> nameImage;
    std::unique_ptr<ShaderProgram> nameShader;
    std::unique_ptr<MusicChannel> swirlInSound, shineSound, swirlOutSound;
    bool musicStarted = false, swirlInStarted = false, shineStarted = false, swirlOutStarted = false;
    bool firstPhase = true;
    SpringCamera camera;
};

// The intro's fade colour: each byte of two packed colours mixed,
// a * (1 - t) + b * t, truncated.
uint32_t LerpPackedColour(uint32_t a, uint32_t b, float t);

// The intro's timed curves, by phase time t (seconds).
// The cut-to-black fade: phase 1 in (from black) and out, phase 2 out;
// 0 when there is none.
float IntroFade(bool firstPhase, float t);
// The logo's swirl amount ("mod") and turn ("hRot").
float IntroSwirl(float t);
float IntroTurn(float t);
// The name's opacity.
float IntroNameAlpha(float t);
// The camera's speed factor in phase 2.
float IntroCameraSpeed(float t);
// Phase 1 camera velocity at time t.
Vector3 IntroPianoCameraVelocity(float t);
