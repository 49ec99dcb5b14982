/*
 * Darkens the ground under soldiers, vehicles and other objects in one of three ways, picked by
 * g_Settings.shadowMode. Update runs first and rebuilds the blob list from the casters the world
 * hands over: one quad per living soldier or vehicle in mode 1, one per circle in mode 2, where
 * circles come from model nodes, weapons and object spheres. Render then draws that list. Mode 3
 * uses no list: Render marks shadowed pixels in the stencil buffer and darkens them with one
 * full-screen quad. Casters with no terrain height beneath them get no blob.
 */
#include "scene/shadows/shadow_manager.h"

#include <cmath>

#include "core/debug/debug_pane.h"
#include "core/debug/debug_states.h"
#include "core/math/vector_ops.h"
#include "core/settings/settings.h"
#include "gfx/models/model_node.h"
#include "gfx/viewport.h"
#include "physics/collision_body.h"
#include "scene/lighting_manager.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"

namespace {

constexpr float kSoldierBlobAlpha = 0.4f;
constexpr float kCircleBlobAlpha = 0.2f;
constexpr float kBlobLift = 0.1f;        // mode 1, along the ground normal
constexpr float kCircleBlobLift = 0.07f;  // mode 2
constexpr float kNodeRadius = 0.325f;
constexpr float kWeaponRadius = 0.4f;
constexpr float kSoldierNodeDrop = -0.5f;
constexpr float kObjectRaise = 0.3f;
constexpr float kObjectShrink = 0.9f;
constexpr float kLightRaise = 750.0f;
constexpr float kVolumeDarkness = 0.6f;
constexpr int kStencilMiddle = 128;  // the sky pass clears the stencil to this

const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

Vector3 Translation(const Matrix4& m) { return Vector3{m.m[3], m.m[7], m.m[11]}; }

// The console's debug view of the volumes; off when there is no console.
bool VolumesShown() { return g_DebugPane.load() != nullptr && DebugStateOn(DebugState::ShadowVolumes); }

struct Ground {
    Vector3 point;
    Vector3 normal;
};

bool GroundUnder(Terrain* terrain, float x, float y, Ground* out) {
    if (!terrain) return false;
    float z = 0.0f;
    Vector3 n{0.0f, 0.0f, 1.0f};
    if (!terrain->GetHeightAt(x, y, &z, &n, nullptr)) return false;
    out->point = Vector3{x, y, z};
    out->normal = n;
    return true;
}

std::vector<ShadowCaster> Casters(SceneWorld* world, ShadowCasterList list) {
    std::vector<ShadowCaster> out;
    world->GatherShadowCasters(list, out);
    return out;
}

void AddModelCircles(std::vector<ShadowCircle>* out, ModelNode* root, float heightOffset) {
    if (!root) return;
    std::list<ModelNode*> nodes;
    root->CollectDescendants(nodes);
    ShadowManager::AddNodeCircles(out, nodes, kNodeRadius, heightOffset);
}

}  // namespace

Vector3 ShadowBlobOrientation() {
    const float k = 1.0f / std::sqrt(3.0f);
    return Vector3{k, k, k};
}

// u and v lie in the ground plane at right angles and serve as half sides. Their length is the
// sine of the angle between the unit normal n and the fixed diagonal: flat ground, n = (0, 0, 1),
// gives u = (0.577, -0.577, 0) and v = (-0.577, -0.577, 0), each 0.816 long.
void ShadowBlobAxes(const Vector3& n, Vector3* u, Vector3* v) {
    *u = Cross(ShadowBlobOrientation(), n);
    *v = Cross(*u, n);
}

// Two triangles share the edge from p + u - v to p - u + v, so those two corners appear twice,
// with equal texture coordinates.
void ShadowBlobCorners(const ShadowBlob& blob, Vector3 positions[6], float texCoords[6][2]) {
    const Vector3& p = blob.centre;
    const Vector3& u = blob.axisU;
    const Vector3& v = blob.axisV;
    const Vector3 corners[6] = {Sub(Sub(p, u), v), Sub(Add(p, u), v), Add(Sub(p, u), v),
                                Add(Sub(p, u), v), Sub(Add(p, u), v), Add(Add(p, u), v)};
    static const float kUv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 6; ++i) {
        positions[i] = corners[i];
        texCoords[i][0] = kUv[i][0];
        texCoords[i][1] = kUv[i][1];
    }
}

ShadowManager::ShadowManager(SceneWorld* world_, LightingManager* lighting_, ShadowCasterScene* owner_)
    : world(world_), lighting(lighting_), owner(owner_) {
    blobTexture.Load("data\\particles\\shadow0.png", kTextureAsFile, true, true);
    blobShader.Load("data\\shaders\\simple_pct", "");
    volumeShader.Load("data\\shaders\\shadow_extrude", "");
}

ShadowManager::~ShadowManager() {
    volumeShader.Release();
    blobShader.Release();
    blobTexture.Release();
}

// Nodes are read without a null test, so the list must hold none. A negative heightOffset brings a
// circle above the ground nearer to it, which shrinks its blob in Update.
void ShadowManager::AddNodeCircles(std::vector<ShadowCircle>* out, const std::list<ModelNode*>& nodes, float radius,
                                   float heightOffset) {
    for (ModelNode* node : nodes) {
        Vector3 centre = Translation(node->GetWorldMatrix());
        centre.z += heightOffset;
        out->push_back(ShadowCircle{centre, radius});
    }
}

void ShadowManager::CollectCircles() {
    circles.clear();
    if (!world) return;
    for (const ShadowCaster& soldier : Casters(world, ShadowCasterList::Soldiers))
        AddModelCircles(&circles, soldier.root, kSoldierNodeDrop);
    for (const ShadowCaster& scrap : Casters(world, ShadowCasterList::SoldierScraps)) {
        if (scrap.root) circles.push_back(ShadowCircle{Translation(scrap.root->GetWorldMatrix()), kNodeRadius});
    }
    for (const ShadowCaster& weapon : Casters(world, ShadowCasterList::CarriedWeapons))
        circles.push_back(ShadowCircle{weapon.position, kWeaponRadius});
    for (const ShadowCaster& weapon : Casters(world, ShadowCasterList::Weapons))
        circles.push_back(ShadowCircle{weapon.position, kWeaponRadius});
    for (const ShadowCaster& object : Casters(world, ShadowCasterList::Objects)) {
        // The first part below the body's root; a body without one casts
        // with its own sphere, and an object without a body casts nothing.
        const CollisionBody* body = object.body;
        if (!body) continue;
        Sphere sphere = body->GetSphere();
        if (body->root && !body->root->children.empty() && body->root->children.front())
            sphere = body->root->children.front()->GetSphere();
        // Written as a negation so that a NaN radius is skipped too, along with zero and negative
        // ones.
        if (!(sphere.radius > 0.0f)) continue;
        circles.push_back(ShadowCircle{Add(sphere.centre, Vector3{0.0f, 0.0f, kObjectRaise}),
                                       sphere.radius * kObjectShrink});
    }
    for (const ShadowCaster& vehicle : Casters(world, ShadowCasterList::Vehicles))
        AddModelCircles(&circles, vehicle.root, 0.0f);
}

void ShadowManager::Update(float dt) {
    const int mode = g_Settings.shadowMode;
    // Storage freed, not kept: the counts change from frame to frame.
    std::vector<ShadowBlob>().swap(blobs);
    std::vector<ShadowCircle>().swap(circles);
    Terrain* terrain = world ? world->GetTerrain() : nullptr;
    if (mode == 1 && world) {
        for (const ShadowCaster& soldier : Casters(world, ShadowCasterList::Soldiers)) {
            Ground g;
            if (soldier.health <= 0.0f || !GroundUnder(terrain, soldier.position.x, soldier.position.y, &g))
                continue;
            ShadowBlob blob;
            // Raised along the normal, so the quad does not share the ground's depth and flicker
            // against it.
            blob.centre = Add(g.point, Mul(g.normal, kBlobLift));
            ShadowBlobAxes(g.normal, &blob.axisU, &blob.axisV);
            blob.alpha = kSoldierBlobAlpha;
            blobs.push_back(blob);
        }
        for (const ShadowCaster& vehicle : Casters(world, ShadowCasterList::Vehicles)) {
            Ground g;
            if (!GroundUnder(terrain, vehicle.position.x, vehicle.position.y, &g)) continue;
            ShadowBlob blob;
            blob.centre = Add(g.point, Mul(g.normal, kBlobLift));
            Vector3 u, v;
            ShadowBlobAxes(g.normal, &u, &v);
            blob.axisU = Mul(u, 2.0f);
            // Built from the axis already doubled and then doubled again, so v ends up four times
            // its unscaled length: on flat ground the half sides are 1.63 and 3.27.
            blob.axisV = Mul(Cross(blob.axisU, g.normal), 2.0f);
            blob.alpha = kSoldierBlobAlpha;
            blobs.push_back(blob);
        }
    } else if (mode == 2 && world) {
        CollectCircles();
        for (const ShadowCircle& circle : circles) {
            Ground g;
            if (!GroundUnder(terrain, circle.centre.x, circle.centre.y, &g)) continue;
            // g.point has the same x and y, so the length of this vector is simply the height
            // difference, counted as positive below the ground too.
            const Vector3 up = Sub(circle.centre, g.point);
            const float h = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
            // The blob grows with height: a radius of 0.325 gives 0.325 on the ground and 0.65 at
            // a height of 3, since sqrt(3 + 1) is 2.
            const float s = circle.radius * std::sqrt(h + 1.0f);
            ShadowBlob blob;
            blob.centre = Add(g.point, Mul(g.normal, kCircleBlobLift));
            Vector3 u, v;
            ShadowBlobAxes(g.normal, &u, &v);
            blob.axisU = Mul(u, s);
            blob.axisV = Mul(v, s);
            blob.alpha = kCircleBlobAlpha;
            blobs.push_back(blob);
        }
    }
    // Published in every mode, so that it reads 0 with shadows off too.
    DebugPane::SetHookInt(int(blobs.size()), "shadowcircs");
}

void ShadowManager::Render() {
    switch (g_Settings.shadowMode) {
    case 1:
    case 2: RenderBlobs(); break;
    case 3: RenderVolumes(); break;
    default: break;
    }
}

void ShadowManager::RenderBlobs() {
    GfxSetWorldMatrix(&kIdentity);
    blobShader.Use();
    GfxUnbindTexture(1);
    GfxUnbindTexture(2);
    if (!blobTexture.IsEmpty()) blobTexture.Bind(0);
    else GfxUnbindTexture(0);
    // u cross v points against the ground normal, so the corners wind clockwise seen from above,
    // and culling could remove the quads.
    GfxSetCullMode(kCullNone);
    // Without depth writes, overlapping blobs do not cut each other off.
    GfxSetEnabled(kRenderCapDepthWrite, false);
    if (!blobs.empty()) {
        GfxBegin(kPrimitiveTriangles);
        for (const ShadowBlob& blob : blobs) {
            Vector3 positions[6];
            float uv[6][2];
            ShadowBlobCorners(blob, positions, uv);
            GfxColor4f(1.0f, 1.0f, 1.0f, blob.alpha);
            for (int i = 0; i < 6; ++i) {
                GfxTexCoord2f(uv[i][0], uv[i][1]);
                GfxVertex3fv(&positions[i]);
            }
        }
        GfxEnd();
    }
    GfxSetCullMode(kCullBack);
    GfxSetEnabled(kRenderCapDepthWrite, true);
}

// Counts the volume faces that pass the depth test, up for one facing and down for the other, on a
// stencil that starts at 128. A surface inside a volume has the near face in front of it and the
// far face hidden, giving 129; with both faces in front the count returns to 128. The debug view
// skips the counting and the dark quad. Both early returns come before any state change, so they
// have nothing to restore.
void ShadowManager::RenderVolumes() {
    const bool shown = VolumesShown();
    if (GfxIsEnabled(kRenderCapWireframe) && !shown) return;
    if (!lighting) return;
    const DirectionalLight& light = lighting->sun.position.z < 0.0f ? lighting->moon : lighting->sun;
    // A light from below the horizon darkens nothing.
    const float shade = light.direction.z < 0.0f ? std::sqrt(-light.direction.z) : 0.0f;
    const Vector3 lightPoint = Add(light.position, Vector3{0.0f, 0.0f, kLightRaise});

    // Kept because the full-screen quad needs its own matrices; put back at the end.
    Matrix4 projection, view;
    GfxGetProjectionMatrix(&projection);
    GfxGetViewMatrix(&view);
    GfxSetCullMode(kCullNone);
    if (!shown) {
        GfxSetEnabled(kRenderCapDepthWrite, false);
        GfxSetEnabled(kRenderCapColourWrite, false);
        GfxSetEnabled(kRenderCapStencil, true);
        GfxSetEnabled(kRenderCapTwoSidedStencil, true);
        // Wrapping keeps the sums right whatever order the faces are drawn in, as a count clamped
        // at 0 or 255 would lose steps.
        GfxSetStencilOps(false, kStencilKeep, kStencilKeep, kStencilIncrWrap);
        GfxSetStencilOps(true, kStencilKeep, kStencilKeep, kStencilDecrWrap);
        GfxSetStencilFunc(kCompareAlways, 0);
    }
    volumeShader.Use();
    const float dbgAlpha = shown ? 0.4f : 1.0f;
    const float lightPos[3] = {lightPoint.x, lightPoint.y, lightPoint.z};
    volumeShader.SetUniform1fv("dbgAlpha", &dbgAlpha);
    volumeShader.SetUniform3fv("lightPos", lightPos);
    if (owner) owner->RenderScene(0, false, true);

    GfxSetEnabled(kRenderCapColourWrite, true);
    GfxSetCullMode(kCullBack);
    // The debug view had depth writes on until here; the quad must not write its depth over the
    // scene.
    GfxSetEnabled(kRenderCapDepthWrite, false);
    GfxSetEnabled(kRenderCapStencil, true);
    // Passes where 128 is less than the stencil value, so 129 is darkened and 128 is not.
    GfxSetStencilFunc(kCompareLess, kStencilMiddle);
    SetFullScreenOrtho2D();
    // The quad is drawn in plain vertex colour, so no program or texture from the volume pass may
    // stay bound.
    GfxUnbindShaderProgram();
    for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
    if (!shown) {
        const Setup* setup = GfxGetSetup();
        const float w = setup ? float(setup->width) : 0.0f;
        const float h = setup ? float(setup->height) : 0.0f;
        GfxBegin(kPrimitiveTriangleFan);
        // A light direction with z = -1 gives an alpha of 0.6; z = -0.25 gives shade 0.5 and alpha
        // 0.3.
        GfxColor4f(0.0f, 0.0f, 0.0f, shade * kVolumeDarkness);
        GfxVertex2f(0.0f, 0.0f);
        GfxVertex2f(w, 0.0f);
        GfxVertex2f(w, h);
        GfxVertex2f(0.0f, h);
        GfxEnd();
    }
    // Runs for the debug view too, so both forms leave the stencil test off and depth writes on.
    GfxSetStencilFunc(kCompareAlways, 0);
    GfxSetEnabled(kRenderCapStencil, false);
    GfxSetEnabled(kRenderCapTwoSidedStencil, false);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    GfxSetProjectionMatrix(&projection);
    GfxSetViewMatrix(&view);
}
