/*
 * Follows a model from its path to a posed instance. The first load builds a prototype, from the
 * text or from the binary cache, and keeps it in a global list; the model itself receives its own
 * nodes, which share the prototype's meshes. Later tests cover refused loads, the lifetime of
 * instances after the list is cleared, normal maps that follow a global setting, texture overrides
 * and models built in code. The last one loads the generated game models from the source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>

#include "core/settings/settings.h"
#include "gfx/models/model.h"
#include "gfx/models/model_cache_file.h"
#include "model_test_support.h"
#include "support/tree_data.h"

namespace {

const char kPath[] = "data\\models\\x.mbm";

// Gives each test a small text model with its texture and normal map. The shader quality is global
// and would leak into other tests, so it is saved on entry and put back on exit.
class ModelLoadTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        m_quality = g_Settings.shaderQuality;
        // Starts at 0; tests that want normal maps raise it themselves.
        g_Settings.shaderQuality = 0;
        WritePng("data\\models\\skin.png");
        WritePng("data\\models\\skin_norm.png");
        WriteGameFile(kPath, SmallModelText());
    }
    void TearDown() override {
        g_Settings.shaderQuality = m_quality;
        ModelTest::TearDown();
    }
    int m_quality = 0;
};

}  // namespace

TEST_F(ModelLoadTest, LoadsAnInstanceOfACachedPrototype) {
    Model a;
    ASSERT_TRUE(a.Load(kPath, false, true, false));
    ASSERT_EQ(g_ModelCache.size(), 1u);
    // The list holds the prototype, not the model that was asked for, which is why the two differ
    // in isInstance.
    const Model& prototype = g_ModelCache.front();
    EXPECT_EQ(prototype.shared->isInstance, 0);
    EXPECT_EQ(a.shared->isInstance, 1);
    EXPECT_EQ(a.shared->name, kPath);
    EXPECT_EQ(a.shared->randomId, 0.25f);
    // Nodes carry the pose and so are separate for each instance, while the mesh record below is
    // the same object.
    EXPECT_NE(a.GetRootNode(), prototype.GetRootNode());
    EXPECT_EQ(a.GetRootNode()->mesh.shared, prototype.GetRootNode()->mesh.shared);  // geometry once

    // Another spelling of the name clones the prototype; the name stays the first.
    Model b;
    ASSERT_TRUE(b.Load("DATA\\MODELS\\X.MBM", false, true, false));
    EXPECT_EQ(g_ModelCache.size(), 1u);
    EXPECT_EQ(b.shared->name, kPath);
    EXPECT_EQ(b.GetRootNode()->children.front()->mesh.shared,
              a.GetRootNode()->children.front()->mesh.shared);

    // Instances pose independently.
    b.FindNode("Arm")->SetPosition({9, 9, 9}, false);
    // Moving b's arm to 9 must leave both the other instance and the prototype at the 1 they were
    // loaded with.
    EXPECT_EQ(a.FindNode("Arm")->position.x, 1.0f);
    EXPECT_EQ(prototype.GetRootNode()->children.front()->position.x, 1.0f);

    // The readable flag is part of the match.
    Model c;
    ASSERT_TRUE(c.Load(kPath, false, false, true));
    // The same path with other flags does not match the stored prototype, so a second one is
    // added.
    EXPECT_EQ(g_ModelCache.size(), 2u);
}

TEST_F(ModelLoadTest, RefusesWithoutReadingWhenNeitherReadableNorWeld) {
    Model m;
    // Gives the model a tree beforehand, so that a refusal which cleared it would show.
    m.CreateEmpty(false);
    EXPECT_FALSE(m.Load(kPath, false, false, false));
    EXPECT_FALSE(m.IsEmpty());  // left as it was
    EXPECT_TRUE(g_ModelCache.empty());
    // Reading the text would have left a cache file, so its absence proves that the load stopped
    // earlier.
    EXPECT_FALSE(GameFileExists("gen\\data\\models\\x.bmbm"));
}

TEST_F(ModelLoadTest, ExtensionsAndFailures) {
    WriteGameFile("data\\models\\upper.MBM", SmallModelText());
    // Has the same content as the file above, so only the extension can be the reason for refusing
    // it.
    WriteGameFile("data\\models\\other.mbx", SmallModelText());
    WriteGameFile("data\\models\\bonesless.mbm", "Mesh { Name { M } }");
    Model m;
    EXPECT_TRUE(m.Load("data\\models\\upper.MBM", false, true, false));
    EXPECT_FALSE(m.Load("data\\models\\other.mbx", false, true, false));
    // The model held the tree from the load before. A failure of this kind empties it, unlike the
    // refusal by flags, which leaves it alone.
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_FALSE(m.Load("data\\models\\bonesless.mbm", false, true, false));
    EXPECT_FALSE(m.Load("data\\models\\missing.mbm", false, true, false));
    EXPECT_FALSE(m.Load("data\\..\\..\\x.mbm", false, true, false));
}

TEST_F(ModelLoadTest, InstancesOutliveTheCacheAndTheNextLoadUsesTheBinaryCache) {
    Model kept;
    ASSERT_TRUE(kept.Load(kPath, false, true, false));
    // Drops the prototypes only; the instance keeps its nodes and its hold on the shared meshes.
    ClearModelCache();
    EXPECT_TRUE(g_ModelCache.empty());
    NullClearLog();
    kept.Draw(false);
    EXPECT_EQ(NullGetDrawCalls().size(), 2u);  // still has both meshes

    // Same RandomID, other body: a new prototype comes from the .bmbm file.
    WriteGameFile(kPath, "RandomID { 0.25 }\nBone { Name { Changed } }\n");
    Model again;
    ASSERT_TRUE(again.Load(kPath, false, true, false));
    EXPECT_EQ(g_ModelCache.size(), 1u);
    // The text now says Changed, but its id still equals the one in the cache header, so the
    // cached tree wins. A changed text model needs a new RandomID to be read again.
    EXPECT_EQ(again.GetRootNode()->name, "Root");
}

TEST_F(ModelLoadTest, NormalMapsFollowTheSettingBelowTheRoot) {
    g_Settings.shaderQuality = 2;
    Model m;
    ASSERT_TRUE(m.Load(kPath, true, true, false));
    // The textured mesh sits on the root: the root's own mesh is never touched.
    EXPECT_TRUE(m.GetRootNode()->mesh.shared->parts[0].second.IsEmpty());

    // Hang a textured child below the root and walk again.
    ModelNode* extra = AllocModelNode();
    extra->mesh.shared->parts.resize(1);
    ASSERT_TRUE(extra->mesh.shared->parts[0].colour.Load("data\\models\\skin.png", kTextureAsFile, true, true));
    m.GetRootNode()->AddChild(extra);
    // No model is passed: the call finds the live models that follow the setting and fills the
    // normal maps below their roots.
    LoadModelNormalMaps();
    EXPECT_EQ(extra->mesh.shared->parts[0].second.GetName(), "data\\models\\skin_norm.png");
    ReleaseModelNormalMaps();
    EXPECT_TRUE(extra->mesh.shared->parts[0].second.IsEmpty());

    // A model that does not follow the setting keeps its parts as they are.
    Model plain;
    plain.CreateEmpty(false);
    ModelNode* other = AllocModelNode();
    other->mesh.shared->parts.resize(1);
    ASSERT_TRUE(other->mesh.shared->parts[0].colour.Load("data\\models\\skin.png", kTextureAsFile, true, true));
    plain.GetRootNode()->AddChild(other);
    LoadModelNormalMaps();
    // The map released above is back, which proves that the walk ran and passed over the other
    // model by choice.
    EXPECT_FALSE(extra->mesh.shared->parts[0].second.IsEmpty());
    EXPECT_TRUE(other->mesh.shared->parts[0].second.IsEmpty());
}

TEST_F(ModelLoadTest, TextureReplacementOverTheTree) {
    WritePng("data\\models\\team.png");
    WritePng("data\\models\\team_norm.png");
    Model m;
    ASSERT_TRUE(m.Load(kPath, false, true, false));
    Texture team;
    ASSERT_TRUE(team.Load("data\\models\\team.png", kTextureAsFile, true, true));
    // The bare file name is enough to match the texture stored under its full path.
    EXPECT_TRUE(m.ReplaceTextureWithNormalMap("skin.png", team));
    const Mesh& mesh = m.GetRootNode()->mesh;
    // The replacement is kept on the instance's mesh as an override, so the parts shared with the
    // prototype stay as they were.
    ASSERT_EQ(mesh.overrides.size(), 1u);
    EXPECT_EQ(mesh.overrides[0].colour.shared, team.shared);
    // The normal map's name comes from the new texture: team.png leads to team_norm.png.
    EXPECT_EQ(mesh.overrides[0].second.GetName(), "data\\models\\team_norm.png");
    EXPECT_FALSE(m.ReplaceTexture("none.png", team, team, nullptr));

    // Clearing works below the start node only.
    m.GetRootNode()->children.front()->mesh.overrides.push_back(TextureOverride());
    // A null start node means the root, whose own override therefore survives.
    m.ClearTextureOverrides(nullptr);
    EXPECT_EQ(m.GetRootNode()->mesh.overrides.size(), 1u);
    EXPECT_TRUE(m.GetRootNode()->children.front()->mesh.overrides.empty());
}

TEST_F(ModelLoadTest, ModelsBuiltInCode) {
    Model tree;
    tree.CreateEmpty(true);
    ASSERT_NE(tree.GetRootNode(), nullptr);
    // Counts as an instance although no prototype stands behind it.
    EXPECT_EQ(tree.shared->isInstance, 1);
    EXPECT_TRUE(tree.shared->name.empty());
    EXPECT_GE(tree.shared->randomId, 0.0f);
    EXPECT_LE(tree.shared->randomId, 1.0f);
    Model copy = tree;
    // Gives up this model's hold only; the copy shares the same record.
    tree.ReleaseData();
    EXPECT_NE(copy.GetRootNode(), nullptr);  // the copy keeps the record and its nodes
}

// The generated game models, read in place, all load.
TEST_F(ModelLoadTest, GeneratedGameModelsLoad) {
    ASSERT_TRUE(LinkTreeData({"models/characters", "models/props"}, {"models/characters/soldier.mbm"}));
    // With normal maps on, the loads also need the _norm textures that are checked at the end.
    g_Settings.shaderQuality = 2;
    for (const char* path :
         {"data\\models\\characters\\soldier.mbm", "data\\models\\characters\\heroFT.mbm",
          "data\\models\\characters\\heroGL.mbm", "data\\models\\characters\\heroMG.mbm",
          "data\\models\\characters\\heroRL.mbm", "data\\models\\props\\crate.mbm", "data\\models\\props\\beacon.mbm"}) {
        SCOPED_TRACE(path);
        Model m;
        ASSERT_TRUE(m.Load(path, true, false, true));
        ASSERT_NE(m.GetRootNode(), nullptr);
    }
    Model soldier;
    ASSERT_TRUE(soldier.Load("data\\models\\characters\\soldier.mbm", true, false, true));
    // Lookup is by exact, case-sensitive name, so the generator must spell these names just so.
    for (const char* bone : {"Head", "Chest", "Hip", "RUpperArm", "RLowerArm", "LUpperArm", "LLowerArm", "RUpperLeg",
                             "RLowerLeg", "LUpperLeg", "LLowerLeg"})
        EXPECT_NE(soldier.FindNode(bone), nullptr) << bone;
    MeshPart& part = soldier.FindNode("Chest")->mesh.shared->parts[0];
    EXPECT_EQ(part.colour.GetName(), "data\\models\\characters\\skin.png");
    // Normal maps are filled below the root only, so this also confirms that Chest is not the
    // root.
    EXPECT_EQ(part.second.GetName(), "data\\models\\characters\\skin_norm.png");
    EXPECT_GT(part.vertices.GetVertexCount(), 100);
}
