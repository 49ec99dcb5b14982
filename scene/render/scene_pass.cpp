// The scene pass: sky, terrain, the object categories through their
// pools, projectiles, water, trees, shadows, grass and particles in a fixed
// order, each category also in an untextured form for the shadow volumes.
#include "core/debug/debug_states.h"
#include "core/math/projection.h"
#include "core/settings/settings.h"
#include "gfx/models/model.h"
#include "scene/lighting_manager.h"
#include "scene/particles/particle_manager.h"
#include "scene/render/world_renderer.h"
#include "scene/sky.h"
#include "scene/terrain.h"
#include "scene/trees/tree.h"
#include "scene/visibility_updater.h"

namespace {

constexpr float kTreeAlphaRef = 0.2f;
constexpr float kWaterAlpha = 0.5f;
constexpr float kWaterTexCoord = 3000.0f;

void UnbindStages(int first, int last) {
    // Both ends are included, and the stages go from last down to first.
    for (int stage = last; stage >= first; --stage) GfxUnbindTexture(stage);
}

void SetAlpha(ShaderProgram* shader, float alpha) {
    if (shader) shader->SetUniform1fv("alpha", &alpha);
}

}  // namespace

// Serves three callers: PreRender with toPostTarget set, the normal screen pass, and the volume
// pass with shadow set. The category methods take no such argument but read shadowPass, so it has
// to be set before any of them runs.
void WorldRenderer::RenderScene(int /*ignored*/, bool toPostTarget, bool shadow) {
    shadowPass = shadow ? 1 : 0;
    UnbindStages(0, 1);
    // PreRender has already drawn the scene into the target, so the screen pass only has to show
    // it. The two flags keep the target's own pass and the volume pass out of this branch;
    // otherwise the target would be drawn into itself and the volumes would get a full-screen quad
    // instead of geometry.
    if (postActive && !toPostTarget && !shadow) {
        RenderPostEffect();
        shadowPass = 0;
        return;
    }
    UnbindStages(0, 2);
    // The volume pass runs inside the normal one: keep its count.
    if (!shadow) poolDrawCalls = 0;
    if (shadow) {
        // Volumes need the faces turned away from the camera as well.
        GfxSetCullMode(kCullNone);
    } else {
        GfxSetCullMode(kCullBack);
        GfxSetEnabled(kRenderCapDepthTest, true);
        GfxSetEnabled(kRenderCapDepthWrite, true);
        if (sky) sky->Render(true);
    }
    {
        ScopedLock light(lighting->GetLock());
        if (!shadow) RenderTerrain();
        RenderSoldiers();
        RenderVehicles();
        RenderObjects();
        RenderItems();
        UnbindStages(0, 2);
        RenderProjectiles();
        UnbindStages(0, 2);
        if (!shadow) {
            GfxUnbindTexture(0);
            GfxUnbindShaderProgram();
            // The pools leave the world matrix of the last node they drew, and the water corners
            // must not be moved by it.
            ResetWorldMatrix();
            RenderWater();
        }
        UnbindStages(0, 2);
        RenderTrees();
        UnbindStages(0, 3);
        if (!shadow) {
            // Comes after the terrain, objects, water and trees, and before the grass and
            // particles.
            RenderShadowManager();
            if (world)
                if (Terrain* terrain = world->GetTerrain()) terrain->RenderGrass();
            if (world)
                if (ParticleManager* particles = world->GetParticleManager()) particles->Render();
        }
        // Cleared at the end of the volume pass too, so that the normal pass around it goes on
        // with textured drawing.
        shadowPass = 0;
    }
}

void WorldRenderer::RenderTerrain() {
    Terrain* terrain = world ? world->GetTerrain() : nullptr;
    if (!terrain) return;
    terrain->Render(false);
    Vector3 position;
    float radius = 0.0f;
    if (DebugStateOn(DebugState::Quad) && world->GetLocalPlayerSphere(&position, &radius))
        terrain->quadGrid.DrawDebug(position.x, position.y, radius);
}

// The volume pass asks the world for the nodes directly and leaves the pools alone. The vector is
// a member, so its storage is reused from one category to the next.
void WorldRenderer::DrawUntextured(PoolSource source, bool recursive) {
    m_gathered.clear();
    if (world) world->GatherPoolNodes(source, m_gathered);
    for (ModelNode* node : m_gathered) node->DrawUntextured(recursive);
}

void WorldRenderer::RenderSoldiers() {
    if (shadowPass) {
        UnbindStages(0, 3);
        DrawUntextured(PoolSource::Soldiers, true);
        return;
    }
    // Soldiers and weapons allow the reflective shader; vehicles, objects, grenades, projectiles
    // and trees ask for the plain one.
    ChooseObjectShader(true);
    DrawSoldierPool();
    if (world) world->DrawGlobalModel();
    const bool spheres = DebugStateOn(DebugState::Sphere), boxes = DebugStateOn(DebugState::Box);
    DrawDebugBodies(CullModelList::Soldiers, spheres, boxes);
    // The soldier textures on stages 1 and 2 must not show on the debug shapes.
    if (spheres || boxes) UnbindStages(1, 2);
    DrawDebugScraps(CullScrapList::Soldiers, spheres, boxes);
}

void WorldRenderer::RenderVehicles() {
    if (shadowPass) {
        DrawUntextured(PoolSource::Vehicles, true);
        return;
    }
    ChooseObjectShader(false);
    DrawPool(vehiclePool);
    const bool spheres = DebugStateOn(DebugState::Sphere), boxes = DebugStateOn(DebugState::Box);
    DrawDebugBodies(CullModelList::Vehicles, spheres, boxes);
    DrawDebugScraps(CullScrapList::Vehicles, spheres, boxes);
}

void WorldRenderer::RenderObjects() {
    if (shadowPass) {
        DrawUntextured(PoolSource::Objects, true);
        return;
    }
    ChooseObjectShader(false);
    DrawPool(objectPool);
    const bool spheres = DebugStateOn(DebugState::Sphere), boxes = DebugStateOn(DebugState::Box);
    DrawDebugBodies(CullModelList::Objects, spheres, boxes);
    DrawDebugScraps(CullScrapList::Objects, spheres, boxes);
}

void WorldRenderer::RenderItems() {
    if (shadowPass) {
        DrawUntextured(PoolSource::Weapons, true);
        DrawUntextured(PoolSource::Grenades, true);
        return;
    }
    const bool spheres = DebugStateOn(DebugState::Sphere), boxes = DebugStateOn(DebugState::Box);
    ChooseObjectShader(true);
    DrawPool(weaponPool);
    if (spheres || boxes) UnbindStages(1, 2);
    DrawDebugBodies(CullModelList::Weapons, spheres, boxes);
    // Chosen again because the weapons may have left the reflective program current.
    ChooseObjectShader(false);
    DrawPool(grenadePool);
    DrawDebugBodies(CullModelList::Grenades, spheres, boxes);
}

// Projectiles have no pool: the list is gathered anew in each pass and every model is drawn on its
// own. The volume pass uses the same culling, so a projectile whose position is culled is left out
// there as well.
void WorldRenderer::RenderProjectiles() {
    ChooseObjectShader(false);
    m_projectiles.clear();
    if (world) world->GatherProjectiles(m_projectiles);
    VisibilityUpdater* visibility = world ? world->GetVisibilityUpdater() : nullptr;
    for (const SceneProjectile& projectile : m_projectiles) {
        if (!projectile.model || !projectile.model->GetRootNode()) continue;
        if (visibility && visibility->IsPointCulled(projectile.position)) continue;
        if (shadowPass) projectile.model->DrawUntextured();
        else projectile.model->Draw(false);
    }
}

void WorldRenderer::RenderWater() {
    if (shadowPass) return;
    ResetWorldMatrix();
    ShaderProgram* shader = ChooseObjectShader(true);
    GfxUploadMatrixUniforms();
    waterTexture.Bind(0);
    // The same limit as for the txtBump sampler in ChooseObjectShader, which reads stage 1 only
    // from quality 2 on.
    if (g_Settings.shaderQuality > 1) waterNormalTexture.Bind(1);
    // Must follow ChooseObjectShader, which sets alpha back to 1.
    SetAlpha(shader, kWaterAlpha);
    GfxSetCullMode(kCullNone);
    // Water is half transparent, so it is blended and leaves the depth buffer as it is; the trees
    // drawn later are then not hidden behind its surface.
    GfxSetEnabled(kRenderCapDepthWrite, false);
    GfxSetEnabled(kRenderCapBlend, true);
    m_water.clear();
    if (world) world->GatherWaterQuads(m_water);
    // Matches the quad's corners by index. The coordinates run from -3000 to 3000, so the texture
    // spans 6000 units across a quad whatever the quad's size.
    static const float kCorners[4][2] = {{-kWaterTexCoord, -kWaterTexCoord},
                                         {kWaterTexCoord, -kWaterTexCoord},
                                         {kWaterTexCoord, kWaterTexCoord},
                                         {-kWaterTexCoord, kWaterTexCoord}};
    for (const SceneWaterQuad& quad : m_water) {
        GfxBegin(kPrimitiveTriangleFan);
        GfxColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        GfxNormal3f(0.0f, 0.0f, 1.0f);
        for (int i = 0; i < 4; ++i) {
            GfxTexCoord2f(kCorners[i][0], kCorners[i][1]);
            GfxVertex3fv(&quad.corners[i]);
        }
        GfxEnd();
    }
    GfxSetEnabled(kRenderCapDepthWrite, true);
}

// Draws in three steps: the pooled trees, then the billboards, then the fading trees one by one,
// as each needs its own alpha.
void WorldRenderer::RenderTrees() {
    UnbindStages(0, 3);
    const std::list<Tree*>* trees = world ? world->GetTrees() : nullptr;
    if (shadowPass) {
        if (trees)
            for (Tree* tree : *trees) {
                ModelNode* root = tree->model.GetRootNode();
                // Only the first child of the root goes into the volumes, without its own
                // children. A tree with no root or no children is left out.
                if (root && !root->children.empty()) root->children.front()->DrawUntextured(false);
            }
        GfxSetCullMode(kCullNone);
        return;
    }
    GfxSetCullMode(kCullNone);
    // The alpha test cuts holes instead of blending: a texel with alpha 0.15 is dropped and one
    // with 0.5 is kept and writes depth.
    GfxSetAlphaRef(kTreeAlphaRef);
    GfxSetAlphaFunc(kCompareGreater);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    ChooseObjectShader(false);
    DrawPool(treePool);

    // For the billboards the test drops only texels with alpha 0, so faint ones survive to be
    // blended.
    GfxSetAlphaRef(0.0f);
    GfxSetAlphaFunc(kCompareNotEqual);
    UnbindStages(1, 3);
    GfxSetEnabled(kRenderCapDepthWrite, false);
    treeBillboards.Render(false, lighting ? lighting->UpwardLight() : Vector3{1.0f, 1.0f, 1.0f});

    // Makes the object shader current again after the billboards and gives the loop a program
    // whose alpha it can set.
    ShaderProgram* shader = ChooseObjectShader(false);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    for (Tree* tree : treeBillboards.fading) {
        // The tree's scale doubles as its opacity: a scale of 0.25 draws it with alpha 0.25.
        SetAlpha(shader, tree->GetScale());
        tree->model.Draw(true);
    }
    GfxSetEnabled(kRenderCapDepthWrite, true);
    // The trees were drawn with both faces showing; the steps after them expect back faces to be
    // culled.
    GfxSetCullMode(kCullBack);
    DrawDebugTrees(DebugStateOn(DebugState::Sphere), DebugStateOn(DebugState::Box));
    GfxSetCullMode(kCullBack);
}
