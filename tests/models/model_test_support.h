#pragma once
// Shared fixture of the model tests: a scratch working folder (game paths
// such as data\models\x.mbm resolve inside it), the node pool, a clean null
// back end, and a check that every node a test took went back to the pool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/models/block_pool.h"
#include "gfx/models/model.h"
#include "gfx_null/null_backend.h"
#include "support/scratch_dir.h"

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file at a game path below the scratch folder.
    static void WriteGameFile(const std::string& gamePath, const std::string& bytes);
    static std::string ReadGameFile(const std::string& gamePath);
    static bool GameFileExists(const std::string& gamePath);
    // A power-of-two RGB test image.
    static void WritePng(const std::string& gamePath, int size = 4);

    // Nodes in use in the pool.
    static int NodesInUse();

    std::unique_ptr<ScratchDir> m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_workingDir;
    int m_nodesAtStart = 0;
};

// A one-part mesh record built directly in buffers (PNT2, stride 32).
struct TestVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
void FillPart(MeshPart& part, const std::vector<TestVertex>& vertices, const std::vector<uint16_t>& indices,
              bool writeOnly = false);
std::vector<TestVertex> ReadVertices(MeshPart& part);
std::vector<uint16_t> ReadIndices(IndexBuffer& indices);
Vector3 ShapeNormal(Mesh& mesh, int vertex);

// Text of a small valid model: bone "Root" (mesh RootMesh, one textured
// PNT2 triangle) with child bone "Arm" (mesh ArmMesh, a PNC triangle).
std::string SmallModelText(const std::string& randomId = "0.25");
