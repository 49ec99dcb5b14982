/*
 * Builds model nodes for the renderer tests from buffers and textures that are made on demand.
 * Node asks Vb, Ib and Tex for the resources a spec names and assigns them to one mesh part per
 * spec, so specs with the same index draw on the same slot. TearDown gives the nodes back before
 * it clears those slots, and leaves the base fixture's own teardown for last.
 */
#include "scene/world_renderer_fixture.h"

#include <filesystem>

#include "gfx/models/model_startup.h"
#include "support/source_tree.h"

void WorldRendererTest::SetUp() {
    SceneTest::SetUp();
    g_Settings.shaderQuality = 2;
    g_Settings.reflectionMode = 1;
    g_Settings.postEffectOption = 1;
    g_Settings.shadowMode = 0;
}

void WorldRendererTest::TearDown() {
    for (ModelNode* node : m_nodes) FreeModelNode(node);
    m_nodes.clear();
    m_vbs.clear();
    m_ibs.clear();
    m_textures.clear();
    SceneTest::TearDown();
}

VertexBuffer& WorldRendererTest::Vb(int i) {
    // Fills every slot up to i, so a first call with 2 makes buffers 0, 1 and 2. The returned
    // reference holds only until a later call grows the vector, which may move its elements.
    while (static_cast<int>(m_vbs.size()) <= i) {
        m_vbs.emplace_back();
        EXPECT_TRUE(m_vbs.back().Create(3, Pnt2Format(), 32, false, false));
    }
    return m_vbs[i];
}

IndexBuffer& WorldRendererTest::Ib(int i) {
    while (static_cast<int>(m_ibs.size()) <= i) {
        m_ibs.emplace_back();
        // The new buffer is already counted in size() here: slot 0 gets 3 indices, slot 2 gets 9.
        EXPECT_TRUE(m_ibs.back().Create(static_cast<int>(m_ibs.size()) * 3, false, false));
    }
    return m_ibs[i];
}

Texture& WorldRendererTest::Tex(int i) {
    while (static_cast<int>(m_textures.size()) <= i) {
        m_textures.emplace_back();
        EXPECT_TRUE(m_textures.back().Create(4, 4, kTextureRgba, 1, false));
    }
    return m_textures[i];
}

ModelNode* WorldRendererTest::Node(const std::vector<PartSpec>& parts) {
    ModelNode* node = AllocModelNode();
    EXPECT_NE(node, nullptr);
    // EXPECT_NE records the failure but does not leave the function.
    if (!node) return nullptr;
    for (const PartSpec& spec : parts) {
        MeshPart part;
        if (spec.vertexBuffer >= 0) part.vertices = Vb(spec.vertexBuffer);
        if (spec.indexBuffer >= 0) part.indices = Ib(spec.indexBuffer);
        if (spec.colour >= 0) part.colour = Tex(spec.colour);
        if (spec.second >= 0) part.second = Tex(spec.second);
        node->mesh.shared->parts.push_back(part);
    }
    m_nodes.push_back(node);
    return node;
}

void WorldRendererTest::CopyShaders() {
    const std::filesystem::path folder = std::filesystem::path(SourceTreeRoot()) / "data" / "shaders";
    std::filesystem::create_directories("data/shaders");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("object_", 0) != 0 && name.rfind("testPPE", 0) != 0) continue;
        ASSERT_TRUE(CopyPath(entry.path().string(), (std::filesystem::path("data/shaders") / name).string()));
    }
}

std::unique_ptr<WorldRenderer> WorldRendererTest::MakeRenderer() { return std::make_unique<WorldRenderer>(&m_world); }
