/*
 * Decides per frame which trees are drawn as quads, and draws those quads. Update sorts the trees
 * in view by camera distance into near, fading and far, records the result in each tree's scale
 * and model flag and in the two lists, and Render turns the billboard list into triangles, showing
 * the state of the last Update. The lists hold bare tree pointers, so they must be emptied before
 * a tree is deleted.
 */
#include "scene/trees/tree_billboards.h"

#include <algorithm>
#include <list>

#include "core/math/color.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model_node.h"
#include "scene/scene_world.h"
#include "scene/trees/tree.h"

namespace {

const char* const kTexture = "data\\pr_models\\tree.png";
const char* const kShader = "data\\shaders\\billboard";

const std::list<Tree*>* TreesOf(SceneWorld* world) { return world ? world->GetTrees() : nullptr; }

// Six vertices at the centre; the shader spreads them into a quad by their
// texture coordinates.
void EmitBillboard(const Vector3& base, PackedColor colour) {
    // The two triangles share the diagonal from (1, 0) to (0, 1). All six positions are equal, so
    // without the shader the quad has no area.
    static const float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    const Vector3 centre{base.x, base.y, base.z + kBillboardLift};
    for (const auto& corner : kCorners) {
        GfxColorPacked(colour);
        GfxTexCoord2f(corner[0], corner[1]);
        GfxVertex3fv(&centre);
    }
}

// White with the given alpha byte (the top byte in both colour orders).
PackedColor WhiteWithAlpha(int alpha) {
    // With all three colour bytes at 255 their order does not matter; alpha 63 gives 0x3FFFFFFF.
    return (ColorToPacked(1.0f, 1.0f, 1.0f, 0.0f) & 0x00FFFFFFu) | (static_cast<PackedColor>(alpha & 0xFF) << 24);
}

}  // namespace

TreeBillboards::TreeBillboards(SceneWorld* w) : world(w) {
    texture.Load(kTexture, kTextureAsFile, true, true);
    // Clamped: the crown touches the image's edges, which must not show up
    // on the opposite ones.
    texture.SetWrap(false, false, false);
    billboardShader.Load(kShader, "");
}

TreeBillboards::~TreeBillboards() {
    billboardShader.Release();
    texture.Release();
}

void TreeBillboards::Clear() {
    fading.clear();
    billboards.clear();
}

void TreeBillboards::Reset() {
    Clear();
    if (g_Settings.treeBillboards != 0) return;
    // With the option off nothing shows or hides a tree any more, so a
    // tree out of view at this moment is shown too.
    if (const std::list<Tree*>* trees = TreesOf(world))
        for (Tree* tree : *trees) {
            tree->SetDrawnAsModel(true);
            tree->scale = 1.0f;
            // Has to follow SetDrawnAsModel, which goes by the culled flag and would leave a
            // culled tree hidden.
            if (ModelNode* root = tree->model.GetRootNode()) root->SetVisible(true);
        }
}

void TreeBillboards::Update() {
    if (g_Settings.treeBillboards == 0) return;
    Clear();
    const Camera* camera = GetCurrentCamera();
    const std::list<Tree*>* trees = TreesOf(world);
    if (!camera || !trees) return;
    const Vector3 eye = *camera->GetPosition();
    for (Tree* tree : *trees) {
        if (tree->IsCulled()) {
            ModelNode* root = tree->model.GetRootNode();
            // The model flag and scale keep their last values, and the tree enters neither list
            // until it is back in view.
            if (root && root->IsVisible()) root->SetVisible(false);
            continue;
        }
        Vector3 offset;
        Vector3Subtract(tree->position, &offset, eye);
        const float d = Vector3Length(offset);
        // Falls from 1 at 120 units to 0 at 125: at 121.25 it is 1 - 1.25 / 5 = 0.75, and Render
        // gives the billboard alpha 0.25 * 255 = 63.
        const float b = 1.0f - (d - kBillboardModelDistance) / kBillboardFadeBand;
        if (b >= 1.0f) {
            tree->SetDrawnAsModel(true);
            tree->scale = 1.0f;
        } else if (b <= 0.0f) {
            tree->SetDrawnAsModel(false);
            tree->scale = 0.0f;
            billboards.push_back(TreeBillboard{tree, d});
        } else {
            // Hides the model from the ordinary drawing, as the trees in fading are drawn
            // separately with their scale.
            tree->SetDrawnAsModel(false);
            tree->scale = b;
            fading.push_back(tree);
            billboards.push_back(TreeBillboard{tree, d});
        }
    }
    // Back to front, as the blending of partly transparent quads needs.
    std::sort(billboards.begin(), billboards.end(),
              [](const TreeBillboard& a, const TreeBillboard& b) { return a.distance > b.distance; });
}

void TreeBillboards::Render(bool everyTree, const Vector3& light) {
    const Camera* camera = GetCurrentCamera();
    if (!camera) return;
    texture.Bind(0);
    for (int stage = 1; stage <= 3; ++stage) GfxUnbindTexture(stage);
    Matrix4 identity;
    Matrix4Identity(&identity);
    // The vertices are world positions already.
    GfxSetWorldMatrix(&identity);
    billboardShader.Use();
    const Vector3 eye = *camera->GetPosition();
    const float size = kBillboardSize;
    billboardShader.SetUniform3fv("cameraPos", &eye.x);
    billboardShader.SetUniform1fv("size", &size);
    billboardShader.SetUniform3fv("light", &light.x);
    GfxSetCullMode(kCullNone);
    GfxBegin(kPrimitiveTriangles);
    GfxNormal3f(0.0f, 0.0f, -1.0f);
    if (everyTree) {
        // Passes over the lists, the culled flags and the fade, so it does not depend on an
        // earlier Update.
        if (const std::list<Tree*>* trees = TreesOf(world))
            for (const Tree* tree : *trees) EmitBillboard(tree->position, WhiteWithAlpha(255));
    } else {
        for (const TreeBillboard& b : billboards) {
            // Opaque past the band, partly transparent inside it.
            const int alpha = static_cast<int>((1.0f - b.tree->GetScale()) * 255.0f);
            EmitBillboard(b.tree->position, WhiteWithAlpha(alpha));
        }
    }
    GfxEnd();
}
