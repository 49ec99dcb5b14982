#pragma once
// Shared fixture of the world-renderer tests: the scene fixture plus model
// nodes built in code whose meshes use buffers and textures the test picks,
// and a world that hands them out as pool sources.
#include <memory>
#include <string>
#include <vector>

#include "gfx/models/model_node.h"
#include "scene/render/world_renderer.h"
#include "scene/scene_test_support.h"

// What one mesh part of a test node uses (indices into the fixture's
// resources; -1 for none).
struct PartSpec {
    int vertexBuffer;
    int indexBuffer;
    int colour;
    int second;
};

class WorldRendererTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Resources of the fixture, made on first use.
    VertexBuffer& Vb(int i);
    IndexBuffer& Ib(int i);  // i * 3 + 3 indices
    Texture& Tex(int i);
    // A node from the pool with one part per spec; owned by the fixture.
    ModelNode* Node(const std::vector<PartSpec>& parts);
    // Copies the object and post-effect shaders into the scratch data folder.
    void CopyShaders();
    std::unique_ptr<WorldRenderer> MakeRenderer();

    FakeWorld m_world;
    std::vector<VertexBuffer> m_vbs;
    std::vector<IndexBuffer> m_ibs;
    std::vector<Texture> m_textures;
    std::vector<ModelNode*> m_nodes;
};
