// libFuzzer target: collision model caches (.col). A text either parses
// into a model every test can walk safely, or fails leaving nothing behind;
// what parses writes back to a text that parses to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_collision_support.h"
#include "physics/collision_cache_files.h"
#include "physics/collision_instance.h"
#include "physics/collision_tests.h"

namespace {

// Walks the tree depth first from the root at depth 0, so depth 64 still passes and 65 fails. The
// depth test comes first, which also ends the walk if the links ever form a loop.
void CheckNode(const BoxNode* node, const CollisionMesh& mesh, int depth) {
    if (depth > 64) FuzzCollisionFail("tree deeper than the reader allows");
    if (node->triangles.empty()) FuzzCollisionFail("a node without triangles");
    // An offset is the place in the index list where a triangle's three indices start. With 6
    // indices, 0 and 3 pass, 4 is no multiple of 3, and 6 fails because 6 + 2 is past the end.
    for (unsigned offset : node->triangles)
        if (offset % 3 != 0 || size_t(offset) + 2 >= mesh.indices.size()) FuzzCollisionFail("offset out of range");
    for (uint32_t i : node->vertexIndices)
        if (i >= mesh.vertices.size()) FuzzCollisionFail("vertex index out of range");
    for (const BoxNode* child : node->children) {
        if (child->parent != node) FuzzCollisionFail("child without its parent");
        CheckNode(child, mesh, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCollisionSetUp();
    // Counted before parsing, so the final check covers rejected texts as well as accepted ones.
    const int nodes = g_BoxNodePool->InUse();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ColFileContents parsed;
    if (ParseColFile(text, &parsed)) {
        CheckNode(parsed.root, parsed.mesh, 0);
        // One normal per triangle: 12 indices need 4 normals.
        if (parsed.mesh.normals.size() * 3 != parsed.mesh.indices.size()) FuzzCollisionFail("normal count");
        // The input may be laid out differently from what the writer produces, so the comparison
        // is between the first and second written texts, not with the input.
        const std::string again = FormatColFile(parsed.modelId, parsed.sphereCentre, parsed.sphereRadius, parsed.root,
                                                parsed.mesh);
        ColFileContents reparsed;
        if (!ParseColFile(again, &reparsed)) FuzzCollisionFail("a written model does not read back");
        if (FormatColFile(reparsed.modelId, reparsed.sphereCentre, reparsed.sphereRadius, reparsed.root,
                          reparsed.mesh) != again)
            FuzzCollisionFail("a written model reads back differently");
        FreeBoxTree(reparsed.root);

        // Placed and tested as the game would, through a private model.
        CollisionModel model;
        model.mesh = parsed.mesh;
        model.root = parsed.root;
        model.sphereCentre = parsed.sphereCentre;
        model.sphereRadius = parsed.sphereRadius;
        model.refCount = 1;
        {
            // This inner scope ends the instance's life before the parsed tree is freed and the
            // nodes are counted.
            CollisionInstance instance;
            // The instance gets its own copy of the tree, while the model keeps the parsed one.
            instance.root = CopyInstanceTree(model.root);
            instance.mesh = parsed.mesh;
            instance.model = &model;
            instance.sphereCentre = parsed.sphereCentre;
            instance.sphereRadius = parsed.sphereRadius;
            instance.enabled = 1;
            // Read by rows, a quarter turn about z and then a shift by (3, -2, 1): the point (1,
            // 0, 0) lands on (3, -1, 1).
            instance.SetWorldMatrix(Matrix4{{0, -1, 0, 3, 1, 0, 0, -2, 0, 0, 1, 1, 0, 0, 0, 1}});
            HitRecord hit;
            const Vector3 c = instance.sphereCentre;
            // Each pass starts 1000 units out from the centre along one axis and aims back at it.
            // The ray test's last argument is 1 for the y axis and 0 for x and z.
            for (int axis = 0; axis < 3; ++axis) {
                Vector3 from = c, direction{0, 0, 0};
                (&from.x)[axis] += 1000.0f;
                (&direction.x)[axis] = -1.0f;
                IntersectRayCollisionInstance(Ray{from, direction}, &instance, &hit, 2, axis & 1);
                IntersectSegmentCollisionInstance(LineSegment{from, c}, &instance, &hit, 2);
                IntersectLineCollisionInstance(Ray{from, direction}, &instance, &hit, 3);
            }
            instance.TransformAll();
            instance.model = nullptr;  // not in the cache: let Release skip it
            instance.enabled = 0;
        }
        FreeBoxTree(parsed.root);
    }
    FuzzCheckNodesBack(nodes);
    return 0;
}
