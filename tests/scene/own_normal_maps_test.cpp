// The generated game models through the world renderer's pools at the
// game's shader quality: the bump shaders read a part's normal map from
// stage 1, and a part without one would be lit through whatever the draw
// before it left there (the soldiers' cloth, drawn first).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "gfx/camera/smooth_camera.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "gfx_null/null_backend.h"
#include "scene/world_renderer_fixture.h"
#include "support/source_tree.h"

namespace fs = std::filesystem;

namespace {

// Each vertex buffer record of the parts below node, with the normal map
// its part must be drawn with.
void CollectParts(const ModelNode* node, std::map<const void*, std::string>* out) {
    for (const ModelNode* child : node->children) {
        for (const MeshPart& part : child->mesh.shared->parts)
            if (!part.colour.IsEmpty()) (*out)[part.vertices.shared] = NormalMapName(part.colour.GetName());
        CollectParts(child, out);
    }
}

TEST_F(WorldRendererTest, TheJeepAndTheGunDrawWithTheirOwnNormalMaps) {
    const std::string soldierFile = SourceTreeFile("data/models/characters/soldier.mbm");
    if (soldierFile.empty()) GTEST_SKIP() << "the build generates the models";
    CopyShaders();
    std::string why;
    ASSERT_TRUE(CopyPath(fs::path(soldierFile).parent_path().parent_path().string(), "data/models", &why)) << why;
    const struct {
        const char* path;
        PoolSource source;
    } placed[] = {{"data\\models\\characters\\soldier.mbm", PoolSource::Soldiers},
                  {"data\\models\\vehicles\\jeep.mbm", PoolSource::Vehicles},
                  {"data\\models\\weapons\\mg.mbm", PoolSource::Weapons}};
    Model models[3];
    std::map<const void*, std::string> ownNormalMaps;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(models[i].Load(placed[i].path, true, false, true)) << placed[i].path;
        m_world.poolNodes[static_cast<int>(placed[i].source)].push_back(models[i].GetRootNode());
        if (i > 0) CollectParts(models[i].GetRootNode(), &ownNormalMaps);
    }
    ASSERT_FALSE(ownNormalMaps.empty());

    std::unique_ptr<WorldRenderer> renderer = MakeRenderer();
    renderer->StopThreads();
    renderer->RebuildPoolsNow(kPoolAll);
    SmoothCamera camera;
    camera.SetPosition(Vector3{0.0f, -30.0f, 10.0f}, true);
    camera.SetTarget(Vector3{0.0f, 0.0f, 0.0f}, true);
    camera.SetUp(Vector3{0.0f, 0.0f, 1.0f}, true);
    camera.MakeCurrent(nullptr, false);
    NullClearLog();
    renderer->RenderScene(0, false, false);

    int checked = 0;
    for (const NullDrawCall& call : NullGetDrawCalls()) {
        const auto own = ownNormalMaps.find(call.vertexBuffer);
        if (call.kind != NullDrawKind::IndexedTriangles || own == ownNormalMaps.end()) continue;
        EXPECT_EQ(call.textureNames[1], own->second);
        ++checked;
    }
    EXPECT_GE(checked, static_cast<int>(ownNormalMaps.size()));
    renderer.reset();
}

}  // namespace
