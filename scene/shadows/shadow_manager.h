#pragma once
// Shadows on the ground, by the settings' shadowMode: 1, one blob under
// every living soldier and vehicle; 2, blobs under every node of their
// models, weapons, scraps and generic objects, grown with height; 3,
// stencil shadow volumes of the whole scene cast from the sun or moon;
// 0, none.
//
// Threads: main thread, inside the scene pass (render lock, then lighting
// lock). The update reads the world's lists without the world lock: they
// change only on the main thread.
#include <list>
#include <vector>

#include "core/math/types.h"
#include "platform/renderer.h"

class LightingManager;
class ModelNode;
class SceneWorld;

// One ground quad.
struct ShadowBlob {
    Vector3 centre;
    Vector3 axisU;  // half extent along the first side
    Vector3 axisV;  // half extent along the second side
    float alpha;
};

// A caster of mode 2.
struct ShadowCircle {
    Vector3 centre;
    float radius;
};

// What the volume pass needs of the renderer that owns the shadows: the
// whole scene's geometry, untextured, when shadowPass is true. The world
// renderer implements it.
class ShadowCasterScene {
public:
    virtual ~ShadowCasterScene() = default;
    virtual void RenderScene(int ignored, bool toPostTarget, bool shadowPass) = 0;
};

class ShadowManager {
public:
    // Loads the blob texture and the two vertex shaders; what fails to load
    // stays empty (blobs untextured or fixed function, volumes unextruded).
    ShadowManager(SceneWorld* world, LightingManager* lighting, ShadowCasterScene* owner);
    ~ShadowManager();
    ShadowManager(const ShadowManager&) = delete;
    ShadowManager& operator=(const ShadowManager&) = delete;

    // Rebuilds the blobs of modes 1 and 2; dt is not used.
    void Update(float dt);
    // Blobs in modes 1 and 2, volumes in mode 3, nothing otherwise.
    void Render();
    void RenderBlobs();
    void RenderVolumes();
    // The casters of mode 2.
    void CollectCircles();
    // One circle per node, at the node's world translation raised by
    // heightOffset.
    static void AddNodeCircles(std::vector<ShadowCircle>* out, const std::list<ModelNode*>& nodes, float radius,
                               float heightOffset);

    SceneWorld* world;
    LightingManager* lighting;
    ShadowCasterScene* owner;
    ShaderProgram blobShader;    // vertex only: simple_pct
    Texture blobTexture;         // particles/shadow0.png
    std::vector<ShadowBlob> blobs;
    std::vector<ShadowCircle> circles;
    ShaderProgram volumeShader;  // vertex only: shadow_extrude
};

// The fixed orientation every blob's quad takes its sides from.
Vector3 ShadowBlobOrientation();
// The blob's sides for ground normal n: u = A x n, v = u x n (not
// normalised).
void ShadowBlobAxes(const Vector3& n, Vector3* u, Vector3* v);
// The six vertices (two triangles) of a blob's quad and their texture
// coordinates, in drawing order.
void ShadowBlobCorners(const ShadowBlob& blob, Vector3 positions[6], float texCoords[6][2]);
