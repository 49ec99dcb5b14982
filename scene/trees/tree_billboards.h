#pragma once
// Far trees as camera-facing impostors: while the tree-billboards option is
// on, a tree more than 120 units from the camera is drawn as a textured
// quad instead of its model, with a 5-unit band in which the model fades
// out and the billboard fades in. The world renderer owns one, updates it
// every frame, draws it in the tree step of its scene pass followed by the
// models of the trees in `fading` (with their fade scale), resets it when
// shaders are reloaded and clears it before the world deletes its trees.
// Main thread only.
#include <vector>

#include "core/math/types.h"
#include "platform/renderer.h"

class SceneWorld;
class Tree;

constexpr float kBillboardModelDistance = 120.0f;
constexpr float kBillboardFadeBand = 5.0f;
constexpr float kBillboardSize = 160.0f;    // the shader's "size" for a tree
constexpr float kBillboardLift = 8.0f;      // the impostor's centre above the tree's base

struct TreeBillboard {
    Tree* tree;
    float distance;
};

class TreeBillboards {
public:
    explicit TreeBillboards(SceneWorld* world);
    ~TreeBillboards();
    TreeBillboards(const TreeBillboards&) = delete;
    TreeBillboards& operator=(const TreeBillboards&) = delete;

    void Clear();
    // Clear, and with the option off every tree back to its model.
    void Reset();
    // Classifies the world's trees by their distance from the camera.
    void Update();
    // The billboards (everyTree: every tree of the world, opaque), their
    // white scaled by light: what the sky gives an upward face, so that
    // they darken at night as the models do.
    void Render(bool everyTree, const Vector3& light);

    SceneWorld* world;
    ShaderProgram billboardShader;
    std::vector<Tree*> fading;                 // in the fade band this frame
    std::vector<TreeBillboard> billboards;     // farthest first
    Texture texture;
};
