#pragma once
// Shared fixture of the collision tests: a scratch working folder (the
// caches land in its gen\ folder), both collision pools and the model-node
// pool, and a check that every pool object and cache entry a test took was
// given back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/math/primitives.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "physics/hit_record.h"
#include "support/scratch_dir.h"

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string ReadGameFile(const std::string& gamePath);
    static void WriteGameFile(const std::string& gamePath, const std::string& bytes);
    static bool GameFileExists(const std::string& gamePath);

    std::unique_ptr<ScratchDir> m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_workingDir;
};

// A welded shape: positions and 16-bit indices, three per triangle.
struct Shape {
    std::vector<Vector3> positions;
    std::vector<uint16_t> indices;
};

// A box around centre with the given half-lengths; every triangle's
// (p1 - p0) x (p2 - p0) points out of the box.
Shape BoxShape(const Vector3& centre, const Vector3& half);
// A sphere of rings x segments quads (two triangles each), outward.
Shape SphereShape(const Vector3& centre, float radius, int rings, int segments);
// A height field of n x n quads over [x0, x0 + size] x [y0, y0 + size],
// facing up; height(x, y) gives z.
Shape HeightFieldShape(float x0, float y0, float size, int n, float (*height)(float, float));
Shape Merge(const Shape& a, const Shape& b);

// A mesh record named name with one (bufferless) part and the shape.
Mesh MakeMesh(const std::string& name, const Shape& shape);
// A mesh with no part.
Mesh MakePartlessMesh(const std::string& name, const Shape& shape);

// A model built in code: a root named rootName with the given mesh (may
// have no part), a random id; nodes added with AddNode.
Model MakeModel(const std::string& rootName, const Mesh& rootMesh, float randomId);
ModelNode* AddNode(ModelNode* parent, const std::string& name, const Mesh& mesh, const Vector3& position);

Matrix4 Translation(float x, float y, float z);
// Rotation by angle about z, then the translation.
Matrix4 RotationZ(float angle, const Vector3& translation);

// Any hit by brute force over every triangle of the mesh (both faces).
bool AnyTriangleHit(const CollisionMesh& mesh, const Ray& ray);

::testing::AssertionResult Near(const Vector3& expected, const Vector3& actual, float tolerance);
