/*
 * Loads a level into a real World and draws its sky and terrain from a chosen camera, with a small
 * stand-alone projection for finding where world points land on screen. The constructor points the
 * terrain at a lender object, so that it reaches the lighting manager and viewer through it while
 * lock and terrain still come from the World. BeginView has to come before DrawSkyAndGround, which
 * sets no camera of its own. The destructor undoes the lending before anything lent is freed.
 */
#include "visual/visual_level.h"

#include <cmath>

#include "ai/bot_director.h"
#include "core/math/random.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "scene/lighting_manager.h"
#include "scene/sky.h"
#include "support/fake_scene_world.h"
#include "visual/visual_env.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

// Goes only to the lit model programs, through UseLight; its length is about 0.999, so it serves
// as a unit vector.
const float kSunDir[3] = {0.35f, 0.45f, -0.82f};
const float kSunColour[3] = {0.85f, 0.82f, 0.75f};
const float kAmbient[3] = {0.35f, 0.36f, 0.4f};
constexpr float kFar = 12500.0f;

}  // namespace

bool ProjectToScreen(const Vector3& eye, const Vector3& target, const Vector3& p, Vector3* out) {
    return ProjectToScreen(eye, target, p, kScreenWidth, kScreenHeight, out);
}

// The eye and target must differ and the view must not be vertical, since unit divides by the
// length.
bool ProjectToScreen(const Vector3& eye, const Vector3& target, const Vector3& p, int width, int height, Vector3* out) {
    auto sub = [](const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto dot = [](const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto unit = [&](Vector3 v) {
        const float l = std::sqrt(dot(v, v));
        return Vector3{v.x / l, v.y / l, v.z / l};
    };
    auto cross = [](const Vector3& a, const Vector3& b) {
        return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Vector3 forward = unit(sub(target, eye));
    // Looking along +y this gives -x, so a smaller x lands further right on the screen.
    const Vector3 side = unit(cross(Vector3{0, 0, 1}, forward));
    const Vector3 up = cross(forward, side);
    const Vector3 d = sub(p, eye);
    const float depth = dot(d, forward);
    // Written as a negation so that a NaN depth is refused too, along with the zero that would
    // break the divisions below.
    if (!(depth > 0.0f)) return false;
    // Tangent of half the 45-degree field, about 0.414. On 640x480 a point 10 ahead, 1 to the side
    // and 1 up lands near (378, 182).
    const float t = std::tan(3.14159265f / 8.0f);
    const float aspect = float(width) / float(height);
    out->x = width / 2.0f * (1.0f + dot(d, side) / depth / t / aspect);
    out->y = height / 2.0f * (1.0f - dot(d, up) / depth / t);
    out->z = depth;
    return true;
}

// What the world renderer gives the terrain and the sky: its lighting
// manager, noon and the viewer; the world's own lock and terrain.
class NoonLender : public FakeWorld {
public:
    explicit NoonLender(World* world) : world(world) {}
    CriticalSection& GetLock() override { return world->GetLock(); }
    Terrain* GetTerrain() override { return world->GetTerrain(); }
    World* world;
};

VisualLevel::VisualLevel(const std::string& level, uint8_t sectionMask, int seed) : saved(g_Settings) {
    g_Settings.shaderQuality = 2;
    g_Settings.terrainOption = 1;
    g_Settings.skyOption = 1;
    g_Settings.shadowMode = 0;
    CreateCollisionPools();
    RandomSeed(seed);
    SoldierTypeTable::Load("data\\stats\\soldiers.txt");
    WeaponTypeTable::Load("data\\stats\\weapons.txt");
    GrenadeTypeTable::Load("data\\stats\\grenades.txt");
    ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
    VehicleTypeTable::Load("data\\stats\\vehicles.txt");
    world = std::make_unique<World>(nullptr, MakeBotDirector());
    // A failed load does not stop construction; the caller learns of it from Loaded().
    loaded = world->LoadLevel(level, sectionMask);
    lender = std::make_unique<NoonLender>(world.get());
    lighting = std::make_unique<LightingManager>(lender.get());
    // The manager takes the lender in its constructor, so the lender can only be given the manager
    // afterwards.
    lender->lighting = lighting.get();
    world->terrain.world = lender.get();
    sky = std::make_unique<Sky>(lighting.get());
    lit.Load("tests\\visual\\shaders\\visual_lit", "");
    colour.Load("tests\\visual\\shaders\\visual_lit_colour", "");
}

VisualLevel::~VisualLevel() {
    // The terrain must stop pointing at the lender before the lender goes; then each object is
    // freed before those it was built on, and the world before the model cache and collision
    // pools.
    world->terrain.world = world.get();
    sky.reset();
    lighting.reset();
    lender.reset();
    world.reset();
    ClearModelCache();
    DestroyCollisionPools();
    g_Settings = saved;
}

void VisualLevel::BeginView(const Vector3& eye, const Vector3& target) {
    this->eye = eye;
    this->target = target;
    // The viewer is set twice because the terrain asks the lender while the World keeps its own.
    lender->viewer = eye;
    world->viewerPosition = eye;
    camera = std::make_unique<SpringCamera>(eye, target, Vector3{0, 0, 1});
    SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, kFar);
    camera->MakeCurrent(nullptr, false);
    lighting->Update(0.0f);
}

void VisualLevel::DrawSkyAndGround(bool grass) {
    GfxClear(Packed(kBackground), true, true, true, 0);
    GfxSetCullMode(kCullBack);
    sky->Render(true);
    GfxSetEnabled(kRenderCapBlend, false);
    GfxSetCullMode(kCullBack);
    world->terrain.Render(false);
    if (grass) {
        // Grass blends over the finished ground, and with depth writes off its blades cannot hide
        // one another.
        GfxSetEnabled(kRenderCapBlend, true);
        GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
        GfxSetEnabled(kRenderCapDepthWrite, false);
        world->terrain.RenderGrass();
        GfxSetEnabled(kRenderCapDepthWrite, true);
        GfxSetEnabled(kRenderCapBlend, false);
    }
    GfxUnbindShaderProgram();
    for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
    GfxSetEnabled(kRenderCapDepthTest, true);
}

void VisualLevel::UseLight(ShaderProgram& program) {
    program.Use();
    program.SetUniform3fv("lightDir", kSunDir);
    program.SetUniform3fv("lightColour", kSunColour);
    program.SetUniform3fv("ambient", kAmbient);
    program.SetSampler("txtClr", 0);
}
