#pragma once
// The renderer of one running world: sky, tree billboards, lighting,
// shadows, the object shaders, water, the post effect with its target and
// static, the reflection cube map, and six render pools that batch the
// models of the world's object lists.
//
// Threads and locks:
// - The main thread constructs, updates, draws and destroys the renderer
//   and rebuilds every pool but the soldiers'; the "pool rebuild thread"
//   rebuilds the soldier pool when asked (RequestPoolRebuild with 0x01).
// - Lock order: poolLock, then the world lock; releasing a pool entry's
//   last reference takes the render lock inside both. Never rebuild or
//   clear pools while holding the render lock, and never call ClearPools
//   holding the world lock while the pool thread runs (stop it first).
// - The scene pass runs under the render lock, then the lighting lock, and
//   takes no world lock: Update brings the collision views' boxes up to
//   date before it, under the world lock.
// - The soldier pool is double-buffered: a rebuild fills a fresh pool,
//   then swaps it into the inactive buffer and makes that buffer active
//   under soldierSwapLock, a lock held only for the swap and for drawing
//   the active buffer (with no other lock taken inside but the render
//   lock, which the drawing thread already holds). So a draw never reads a
//   buffer that is being emptied.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/sys/threads.h"
#include "platform/renderer.h"
#include "scene/render/render_pool.h"
#include "scene/scene_world.h"
#include "scene/shadows/shadow_manager.h"
#include "scene/trees/tree_billboards.h"

class LightingManager;
class Sky;

// Pool bits of every mask argument.
constexpr uint32_t kPoolSoldiers = 0x01;
constexpr uint32_t kPoolVehicles = 0x02;
constexpr uint32_t kPoolWeapons = 0x04;
constexpr uint32_t kPoolObjects = 0x08;
constexpr uint32_t kPoolGrenades = 0x10;
constexpr uint32_t kPoolTrees = 0x20;
constexpr uint32_t kPoolAll = 0x3f;

constexpr int kReflectionCubeSize = 64;

// One line of the object-shader ladder.
struct ObjectShaderStep {
    const char* base;   // loaded for both stages unless vertexOnly
    bool reflective;    // fills reflectiveObjectShader, else objectShader
    int level;          // light level the shader gets
    bool vertexOnly;
};

// The ladder tried by LoadShaders, in order; a step is tried while its
// shader is not yet loaded and ObjectShaderStepAllowed holds.
const std::vector<ObjectShaderStep>& ObjectShaderLadder();
bool ObjectShaderStepAllowed(const ObjectShaderStep& step, int shaderQuality, bool reflectionAvailable);

// The post target's side for a screen side: 1024, or 2048 above 1024.
int PostTargetSize(int screenSide);

class WorldRenderer final : public ShadowCasterScene {
public:
    explicit WorldRenderer(SceneWorld* world);
    ~WorldRenderer() override;
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    void StartThreads();
    void StopThreads();

    void ClearPools(uint32_t mask);
    void RebuildPools(uint32_t mask, int second);
    void RebuildPoolsNow(uint32_t mask);
    void RequestPoolRebuild(uint32_t mask);

    void Update(float dt);
    void LoadShaders();
    void SetWaverTarget(float target) { waverTarget = target; }
    void AddStatic(float amount) { staticLevel += amount; }
    void ClearTreeBillboards();

    ShaderProgram* ChooseObjectShader(bool allowReflection);
    void SetReflectionConstants(ShaderProgram* shader);
    void SetLightConstants(ShaderProgram* shader, bool reflective);

    // The scene pass (scene_pass.cpp).
    void RenderScene(int ignored, bool toPostTarget, bool shadowPass) override;
    void PreRender(int ignored = 0);
    void RenderPostEffect();
    void RenderTerrain();
    void RenderSoldiers();
    void RenderVehicles();
    void RenderObjects();
    void RenderItems();
    void RenderProjectiles();
    void RenderWater();
    void RenderTrees();

    // The reflection capture point for a viewer position (the twelve
    // terrain probes, then the lift).
    Vector3 ReflectionCapturePoint(const Vector3& viewer) const;

    RenderPool* GetActiveSoldierPool() const { return activeSoldierPool.load(std::memory_order_acquire); }
    uint32_t GetPendingMask() const { return pendingMask.load(std::memory_order_acquire); }
    bool IsPoolThreadRunning() const { return poolThread != nullptr; }

    SceneWorld* world;
    uint8_t shadowPass = 0;
    TreeBillboards treeBillboards;
    Sky* sky = nullptr;
    LightingManager* lighting = nullptr;
    ShadowManager* shadows = nullptr;
    Texture waterTexture;
    Texture waterNormalTexture;
    ShaderProgram objectShader;
    ShaderProgram reflectiveObjectShader;
    // The same two without point lights, drawn with while none is lit;
    // unloaded where the level has none.
    ShaderProgram objectShaderNoPointLights;
    ShaderProgram reflectiveShaderNoPointLights;
    uint8_t reflectionAvailable = 0;
    int32_t objectShaderLevel = 0;
    int32_t reflectiveShaderLevel = 0;
    std::string objectShaderBase;      // "" while none is loaded
    std::string reflectiveShaderBase;
    RenderPool soldierPoolA;
    RenderPool soldierPoolB;
    std::atomic<RenderPool*> activeSoldierPool{&soldierPoolA};
    RenderPool vehiclePool;
    RenderPool objectPool;
    RenderPool grenadePool;
    RenderPool treePool;
    RenderPool weaponPool;
    Thread* poolThread = nullptr;
    CriticalSection poolLock;
    std::mutex soldierSwapLock;
    std::atomic<uint32_t> pendingMask{0};
    float time = 0.0f;
    RenderTexture reflectionCube;
    int32_t reflectionFace = 0;
    RenderTexture postTarget;
    uint8_t postTargetKeepsProjection = 0;
    float maxU = 1.0f;
    float maxV = 1.0f;
    uint8_t postAvailable = 1;
    ShaderProgram postShader;
    float staticLevel = 0.0f;
    Texture staticTexture;
    float waver = 0.0f;
    float waverTarget = 0.0f;
    uint8_t postActive = 0;
    // Draw calls of the last scene pass's pools (benchmarks and tests).
    int poolDrawCalls = 0;

private:
    static void PoolThreadProc(Thread* thread, void* user);
    void FillPool(RenderPool& pool, PoolSource source);
    void RebuildSoldierPool();
    void DrawSoldierPool();
    void DrawPool(RenderPool& pool) { poolDrawCalls += pool.Draw(); }
    void DrawUntextured(PoolSource source, bool recursive);
    // The collision views (debug_views.cpp): the boxes are synced by
    // Update under the world lock; the scene pass only draws.
    void SyncDebugBoxes();
    void DrawDebugBodies(CullModelList list, bool spheres, bool boxes);
    void DrawDebugScraps(CullScrapList list, bool spheres, bool boxes);
    void DrawDebugTrees(bool spheres, bool boxes);
    void RenderCubeFaces();
    // The shadow manager's steps; nothing while there is none.
    void CreateShadowManager();
    void DestroyShadowManager();
    void UpdateShadowManager(float dt);
    void RenderShadowManager();

    std::vector<ModelNode*> m_gathered;
    std::vector<SceneProjectile> m_projectiles;
    std::vector<SceneWaterQuad> m_water;
    std::vector<CullModelEntry> m_debugModels;
    std::vector<CullScrap> m_debugScraps;
};

// The running renderer (set by Update, cleared by the destructor); the
// console's reload commands use it.
extern std::atomic<WorldRenderer*> g_WorldRenderer;
