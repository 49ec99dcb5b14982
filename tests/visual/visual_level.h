#pragma once
// The sample level as the world-scale visual tests draw it: loaded into a
// World with the unit tables, lit at noon by the lighting manager and sky
// the world renderer would hold (lent to the terrain), and the visual
// tests' lit programs for the models the test draws itself. Made once per
// test suite; it keeps and restores the settings it changes.
#include <cstdint>
#include <memory>
#include <string>

#include "core/math/types.h"
#include "core/settings/settings.h"
#include "platform/renderer.h"

class World;
class LightingManager;
class Sky;
class NoonLender;
class SpringCamera;

// Where a world point lands on the screen for a camera at eye looking at
// target (45-degree vertical field of view, z up): x, y in pixels, z the
// depth; false behind the camera. On the test window, or on a picture of
// the given size.
bool ProjectToScreen(const Vector3& eye, const Vector3& target, const Vector3& p, Vector3* out);
bool ProjectToScreen(const Vector3& eye, const Vector3& target, const Vector3& p, int width, int height, Vector3* out);

class VisualLevel {
public:
    // seed: the random generator's, before the level loads.
    VisualLevel(const std::string& level, uint8_t sectionMask, int seed);
    ~VisualLevel();
    VisualLevel(const VisualLevel&) = delete;
    VisualLevel& operator=(const VisualLevel&) = delete;

    bool Loaded() const { return loaded; }

    // The camera at eye looking at target (far plane 12500), current until
    // the next view; the viewer there too, and the light of noon.
    void BeginView(const Vector3& eye, const Vector3& target);
    // ProjectToScreen for the last view.
    bool Project(const Vector3& p, Vector3* out) const { return ProjectToScreen(eye, target, p, out); }
    // Clears and draws the sky and the lit terrain (and its grass); leaves
    // no program or texture bound, blending off and the depth test on.
    void DrawSkyAndGround(bool grass = false);
    // Makes a lit program current with the sun's light: `lit` modulates the
    // model's texture, `colour` its vertex colours too.
    void UseLit() { UseLight(lit); }
    void UseColour() { UseLight(colour); }

    std::unique_ptr<World> world;
    std::unique_ptr<LightingManager> lighting;
    std::unique_ptr<Sky> sky;

private:
    void UseLight(ShaderProgram& program);

    Settings saved{};
    std::unique_ptr<NoonLender> lender;
    std::unique_ptr<SpringCamera> camera;
    ShaderProgram lit, colour;
    bool loaded = false;
    Vector3 eye{0, 0, 0}, target{0, 1, 0};
};
