/*
 * Gives each collision test a folder and pools of its own, and builds the geometry the tests feed
 * in. SetUp enters the scratch folder before it creates the pools; TearDown looks for leftovers
 * first and then takes everything down in reverse. The shape builders return plain positions and
 * indices, which the mesh helpers store in a mesh record and the model helpers hang on a node
 * tree. The matrix helpers fix the convention the expected values rely on: rows first, with the
 * translation in the fourth column.
 */
#include "physics/physics_test_support.h"

#include <cmath>
#include <filesystem>

#include "core/math/intersect.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_startup.h"
#include "physics/box_node.h"
#include "physics/collision_body.h"
#include "physics/collision_debug_draw.h"
#include "physics/collision_pools.h"
#include "platform/files.h"

namespace fs = std::filesystem;


void CollisionTest::SetUp() {
    m_scratch = std::make_unique<ScratchDir>();
    m_workingDir = std::make_unique<ScopedWorkingDir>(m_scratch->Path());
    // When this fails, GoogleTest skips the test body but still calls TearDown. The pools have not
    // been created by then, which is why TearDown tests the pool pointers before using them.
    ASSERT_TRUE(m_workingDir->Active());
    CreateModelNodePool();
    CreateCollisionPools();
}

void CollisionTest::TearDown() {
    ReleaseCollisionDrawResources();
    // These checks have to run before DestroyCollisionPools, which empties both caches and clears
    // the pool pointers and would hide whatever a test left. They are EXPECTs, so the cleanup
    // below still runs after a failure.
    EXPECT_TRUE(g_CollisionModelCache.empty()) << "collision models left in the cache";
    EXPECT_TRUE(g_SphereCache.empty()) << "sphere entries left in the cache";
    if (g_BoxNodePool) {
        EXPECT_EQ(g_BoxNodePool->InUse(), 0) << "box nodes not returned";
    }
    if (g_CollisionPartPool) {
        EXPECT_EQ(g_CollisionPartPool->InUse(), 0) << "parts not returned";
    }
    DestroyCollisionPools();
    // The working directory is given up before its folder is, since Windows does not remove a
    // directory that is a process's current one.
    m_workingDir.reset();
    m_scratch.reset();
}

std::string CollisionTest::ReadGameFile(const std::string& gamePath) { return ReadWholeFile(HostPath(gamePath)); }

void CollisionTest::WriteGameFile(const std::string& gamePath, const std::string& bytes) {
    const fs::path p = HostPath(gamePath);
    // A bare file name has no parent path, and then there is no folder to create.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    WriteWholeFile(p.string(), bytes);
}

bool CollisionTest::GameFileExists(const std::string& gamePath) { return fs::exists(HostPath(gamePath)); }

// The corners must go round the face in order. Both triangles share the diagonal a-c and keep the
// winding of a, b, c, d.
static void Quad(Shape& s, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    s.indices.insert(s.indices.end(), {a, b, c, a, c, d});
}

Shape BoxShape(const Vector3& c, const Vector3& h) {
    Shape s;
    // For i = 5, bits 0 and 2 are set, so the corner is at +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        s.positions.push_back(Vector3{c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y),
                                      c.z + ((i & 4) ? h.z : -h.z)});
    // Corner i: bit 0 x, bit 1 y, bit 2 z. Each face listed so that
    // (b - a) x (c - a) points outward.
    Quad(s, 0, 2, 3, 1);  // -z
    Quad(s, 4, 5, 7, 6);  // +z
    Quad(s, 0, 1, 5, 4);  // -y
    Quad(s, 2, 6, 7, 3);  // +y
    Quad(s, 0, 4, 6, 2);  // -x
    Quad(s, 1, 3, 7, 5);  // +x
    return s;
}

Shape SphereShape(const Vector3& centre, float radius, int rings, int segments) {
    Shape s;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        const float theta = pi * float(r) / float(rings);
        // The last column repeats the first at phi = 2 pi, and each pole is a full row of
        // coinciding points. These duplicates are left for the weld to join, and triangles at the
        // top pole have two equal corners.
        for (int k = 0; k <= segments; ++k) {
            const float phi = 2.0f * pi * float(k) / float(segments);
            s.positions.push_back(Vector3{centre.x + radius * std::sin(theta) * std::cos(phi),
                                          centre.y + radius * std::sin(theta) * std::sin(phi),
                                          centre.z + radius * std::cos(theta)});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            // With 16 segments a row has 17 points, so r = 1, k = 2 gives a = 19, b = 20, d = 36,
            // e = 37. Indices are 16-bit, so (rings + 1) * (segments + 1) must not exceed 65536.
            const uint16_t a = uint16_t(r * row + k), b = uint16_t(a + 1), d = uint16_t(a + row), e = uint16_t(d + 1);
            // Outward: theta grows downward, phi counter-clockwise.
            s.indices.insert(s.indices.end(), {a, d, b, b, d, e});
        }
    return s;
}

Shape HeightFieldShape(float x0, float y0, float size, int n, float (*height)(float, float)) {
    Shape s;
    // n must be at least 1, and at most 255 for the (n + 1) * (n + 1) points to fit 16-bit
    // indices.
    const float step = size / float(n);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = x0 + step * float(i), y = y0 + step * float(j);
            s.positions.push_back(Vector3{x, y, height(x, y)});
        }
    const int row = n + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // For n = 2 a row has 3 points; the quad at i = 1, j = 1 has a = 4, b = 5, c = 7, d =
            // 8 and gives triangles 4 5 8 and 4 8 7.
            const uint16_t a = uint16_t(j * row + i), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            // Up-facing: (b - a) x (d - a) has +z.
            s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
        }
    return s;
}

Shape Merge(const Shape& a, const Shape& b) {
    Shape s = a;
    // The second shape's indices move up by the first one's point count: after a box of 8 points,
    // 0 becomes 8. Points that coincide are not joined, and the total has to stay within 16 bits.
    const uint16_t base = uint16_t(a.positions.size());
    s.positions.insert(s.positions.end(), b.positions.begin(), b.positions.end());
    for (uint16_t i : b.indices) s.indices.push_back(uint16_t(i + base));
    return s;
}

Mesh MakePartlessMesh(const std::string& name, const Shape& shape) {
    Mesh mesh;
    mesh.shared->name = name;
    mesh.shared->shapePositions = shape.positions;
    mesh.shared->shapeIndices = shape.indices;
    return mesh;
}

Mesh MakeMesh(const std::string& name, const Shape& shape) {
    Mesh mesh = MakePartlessMesh(name, shape);
    // This one empty part is what lets CollisionInstance::Init accept the mesh.
    mesh.shared->parts.emplace_back();
    return mesh;
}

Model MakeModel(const std::string& rootName, const Mesh& rootMesh, float randomId) {
    Model model;
    // Comes first because the lines below write to the shared record and the root node.
    model.CreateEmpty(false);
    model.shared->randomId = randomId;
    model.GetRootNode()->name = rootName;
    model.GetRootNode()->mesh = rootMesh;
    return model;
}

ModelNode* AddNode(ModelNode* parent, const std::string& name, const Mesh& mesh, const Vector3& position) {
    ModelNode* node = AllocModelNode();
    node->name = name;
    node->mesh = mesh;
    node->SetPosition(position, true);
    parent->AddChild(node);
    return node;
}

Matrix4 Translation(float x, float y, float z) { return Matrix4{{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1}}; }

// A positive angle turns x towards y: at a quarter turn (1, 0, 0) becomes (0, 1, 0), and t is
// added afterwards, unrotated.
Matrix4 RotationZ(float angle, const Vector3& t) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix4{{c, -s, 0, t.x, s, c, 0, t.y, 0, 0, 1, t.z, 0, 0, 0, 1}};
}

bool AnyTriangleHit(const CollisionMesh& mesh, const Ray& ray) {
    Vector3 point;
    return IntersectRayMesh(ray, mesh, &point, nullptr, nullptr, false);
}

::testing::AssertionResult Near(const Vector3& e, const Vector3& a, float tolerance) {
    // Each coordinate is compared on its own, so the distance may exceed the tolerance. A NaN
    // fails every comparison and so the check, and a tolerance of 0 asks for equal values.
    if (std::fabs(e.x - a.x) <= tolerance && std::fabs(e.y - a.y) <= tolerance && std::fabs(e.z - a.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << e.x << ", " << e.y << ", " << e.z << ") got (" << a.x
                                         << ", " << a.y << ", " << a.z << ")";
}
