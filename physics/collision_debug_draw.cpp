// Debug drawing of collision volumes.
#include "physics/collision_debug_draw.h"

#include "core/math/matrix.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "physics/collision_body.h"
#include "physics/quad_grid.h"

// Draws collision volumes for debugging. Boxes and spheres use one shared model and shader each,
// loaded on first use, then moved into place and scaled through shader uniforms for every drawing.
// Triangles are sent corner by corner in world space, after the leaves that tests have not yet
// reached are brought up to date. Body drawings walk the part tree and leave the work to each
// part's own drawing. The shared resources and the failure flags last until
// ReleaseCollisionDrawResources.
Model g_CollisionBoxModel;
ShaderProgram g_CollisionBoxShader;
Model g_CollisionSphereModel;
ShaderProgram g_CollisionSphereShader;

namespace {

const char kBoxModel[] = "data\\models\\misc\\boxcol.mbm";
const char kBoxShader[] = "data\\shaders\\scalexyz";
const char kSphereModel[] = "data\\particles\\sphere.mbm";
const char kSphereShader[] = "data\\shaders\\scale";

// A failed load stays failed until the resources are released, instead of
// opening the missing file on every drawing.
bool g_BoxLoadFailed = false;
bool g_SphereLoadFailed = false;

bool Ready(Model& model, ShaderProgram& shader, const char* modelFile, const char* shaderFile, bool* failed) {
    // A root node stands for a finished load, so later drawings return here without touching a
    // file.
    if (model.GetRootNode()) return true;
    if (*failed) return false;
    // A model without a root node counts as failed too, because the callers use GetRootNode
    // without testing it.
    if (!model.Load(modelFile, false, false, true) || !model.GetRootNode()) {
        *failed = true;
        return false;
    }
    shader.Load(shaderFile, "");
    return true;
}

// For vertices that are already in world space and must not be moved again.
const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void DrawSphereAt(const Vector3& centre, float radius, const float colour[4]) {
    if (!Ready(g_CollisionSphereModel, g_CollisionSphereShader, kSphereModel, kSphereShader, &g_SphereLoadFailed))
        return;
    // All spheres share this one model, so it has to be placed anew before each drawing.
    g_CollisionSphereModel.GetRootNode()->SetPosition(centre, false);
    g_CollisionSphereShader.Use();
    g_CollisionSphereShader.SetUniform4fv("color", colour);
    g_CollisionSphereShader.SetUniform1fv("scale", &radius);
    g_CollisionSphereModel.Draw(false);
}

Vector3 Centroid(const Vector3& a, const Vector3& b, const Vector3& c) {
    return Vector3{(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f};
}

// Starts at the middle of the triangle and is as long as n, so a unit normal gives a line one unit
// long.
void NormalLine(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& n) {
    const Vector3 from = Centroid(a, b, c);
    GfxBegin(kPrimitiveLines);
    GfxColor3f(0.0f, 1.0f, 1.0f);
    GfxVertex3f(from.x, from.y, from.z);
    GfxVertex3f(from.x + n.x, from.y + n.y, from.z + n.z);
    GfxEnd();
}

void FlatTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& n, const float rgba[4],
                  float lift) {
    GfxBegin(kPrimitiveTriangles);
    GfxColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    GfxNormal3f(n.x, n.y, n.z);
    // The lift moves all three corners along the normal: with n = (0, 0, 1) and a lift of 0.01, a
    // corner at z = 5 is drawn at 5.01.
    for (const Vector3* p : {&a, &b, &c}) GfxVertex3f(p->x + n.x * lift, p->y + n.y * lift, p->z + n.z * lift);
    GfxEnd();
}

// The triangle at offset k of a mesh; false when it does not fit the arrays.
bool Corners(const CollisionMesh& mesh, size_t k, Vector3* a, Vector3* b, Vector3* c, Vector3* n) {
    // k counts indices, not triangles, so the triangle at k = 6 has normal 2.
    if (k + 2 >= mesh.indices.size() || k / 3 >= mesh.normals.size()) return false;
    const size_t count = mesh.vertices.size();
    // A negative index turns into a huge size_t and fails the range test below. The outputs are
    // written only after all tests pass.
    const size_t i = size_t(mesh.indices[k]), j = size_t(mesh.indices[k + 1]), l = size_t(mesh.indices[k + 2]);
    if (i >= count || j >= count || l >= count) return false;
    *a = mesh.vertices[i];
    *b = mesh.vertices[j];
    *c = mesh.vertices[l];
    *n = mesh.normals[k / 3];
    return true;
}

// Moving bodies transform their triangles only as tests reach the leaves;
// leaves already current are left alone (threads may read them).
void LeavesUpToDate(CollisionInstance& instance, BoxNode* node) {
    if (!node) return;
    if (node->children.empty()) {
        instance.TransformLeafGeometry(node);
        return;
    }
    // Inner boxes need no work of their own: a split puts every triangle into at least one half,
    // so the leaves cover them all.
    for (BoxNode* child : node->children) LeavesUpToDate(instance, child);
}

void BeginTriangleDrawing() {
    GfxSetWorldMatrix(kIdentity);
    GfxUnbindTexture(0);
}

// A triangle cut by a split plane is listed in several leaves and is drawn once for each.
void DrawLeaves(const CollisionMesh& mesh, const BoxNode* node) {
    if (!node) return;
    if (!node->children.empty()) {
        for (const BoxNode* child : node->children) DrawLeaves(mesh, child);
        return;
    }
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    for (unsigned offset : node->Triangles()) {
        Vector3 a, b, c, n;
        if (!Corners(mesh, offset, &a, &b, &c, &n)) continue;
        FlatTriangle(a, b, c, n, yellow, 0.0f);
        NormalLine(a, b, c, n);
    }
}

}  // namespace

void ReleaseCollisionDrawResources() {
    g_CollisionBoxModel.ReleaseData();
    g_CollisionBoxShader.Release();
    g_CollisionSphereModel.ReleaseData();
    g_CollisionSphereShader.Release();
    // Lets the next drawing try a failed load again.
    g_BoxLoadFailed = g_SphereLoadFailed = false;
}

void CollisionInstance::DrawBox() {
    // Tested before Ready, so a disabled part does not cause the model to be loaded.
    if (!enabled || !root) return;
    if (!Ready(g_CollisionBoxModel, g_CollisionBoxShader, kBoxModel, kBoxShader, &g_BoxLoadFailed)) return;
    // Only the root box is drawn, not the smaller boxes below it.
    const OrientedBox& box = root->box;
    ModelNode* node = g_CollisionBoxModel.GetRootNode();
    Matrix3 rotation;
    Matrix3FromAxes(&rotation, box.axis[0], box.axis[1], box.axis[2]);
    node->SetRotation(rotation, false);
    node->SetPosition(box.centre, false);
    g_CollisionBoxShader.Use();
    // The shader gets full edge lengths: half-lengths 0.5, 1 and 2 become 1, 2 and 4.
    const float size[3] = {2.0f * box.half[0], 2.0f * box.half[1], 2.0f * box.half[2]};
    const float colour[4] = {1.0f, 0.0f, 1.0f, 0.4f};
    g_CollisionBoxShader.SetUniform1fv("scalex", &size[0]);
    g_CollisionBoxShader.SetUniform1fv("scaley", &size[1]);
    g_CollisionBoxShader.SetUniform1fv("scalez", &size[2]);
    g_CollisionBoxShader.SetUniform4fv("color", colour);
    g_CollisionBoxModel.Draw(false);
}

void CollisionInstance::DrawSphere() {
    if (!enabled) return;
    GfxUnbindTexture(0);
    const float colour[4] = {0.0f, 0.0f, 0.0f, 0.4f};
    DrawSphereAt(sphereCentre, sphereRadius, colour);
}

void CollisionInstance::DrawTriangles(bool showNormals) {
    if (!enabled) return;
    // The loop below reads the whole mesh, so every leaf must be current first. This may write to
    // the geometry, so the call is not a pure read.
    LeavesUpToDate(*this, root);
    BeginTriangleDrawing();
    GfxSetCullMode(kCullBack);
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 0.5f};
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        Vector3 a, b, c, n;
        if (!Corners(mesh, k, &a, &b, &c, &n)) continue;
        FlatTriangle(a, b, c, n, yellow, 0.0f);
        if (showNormals) NormalLine(a, b, c, n);
    }
}

// Reaches the triangles through the tree instead of the index list, which shows what the leaves
// really hold. Culling is off, so both sides are visible.
void CollisionInstance::DrawLeafTriangles() {
    if (!enabled) return;
    LeavesUpToDate(*this, root);
    BeginTriangleDrawing();
    GfxSetCullMode(kCullNone);
    DrawLeaves(mesh, root);
}

// Shows the sphere as last computed; it does not call UpdateBoundingSphere.
void CollisionBody::DrawBoundingSphere() {
    if (!enabled) return;
    const float colour[4] = {1.0f, 1.0f, 0.0f, 0.4f};
    DrawSphereAt(sphereCentre, sphereRadius, colour);
}

namespace {
// Visits the deepest parts first and the root last. An empty tree draws nothing, so callers need
// not test root.
template <class Draw>
void ChildrenFirst(CollisionPart* part, Draw draw) {
    if (!part) return;
    for (CollisionPart* child : part->children) ChildrenFirst(child, draw);
    draw(part);
}
}  // namespace

void CollisionBody::DrawBoxes() {
    // Each part tests its own flag as well, so a disabled part is left out while its children are
    // still drawn.
    if (enabled) ChildrenFirst(root, [](CollisionPart* part) { part->DrawBox(); });
}

void CollisionBody::DrawSpheres() {
    if (enabled) ChildrenFirst(root, [](CollisionPart* part) { part->DrawSphere(); });
}

void CollisionBody::DrawTriangles(bool showNormals) {
    if (enabled) ChildrenFirst(root, [showNormals](CollisionPart* part) { part->DrawTriangles(showNormals); });
}

void QuadGrid::DrawDebug(float x, float y, float radius) const {
    std::vector<CellTriangle> triangles;
    GatherTriangles(x, y, radius, triangles);
    BeginTriangleDrawing();
    GfxUnbindShaderProgram();
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 0.5f};
    for (const CellTriangle& t : triangles) {
        Vector3 a, b, c, n;
        if (!Corners(land, size_t(t.offset), &a, &b, &c, &n)) continue;
        // The small lift keeps the drawn triangles from coinciding with the land surface they are
        // taken from.
        FlatTriangle(a, b, c, n, yellow, 0.01f);
        NormalLine(a, b, c, n);
    }
}
