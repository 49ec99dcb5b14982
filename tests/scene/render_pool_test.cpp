// Render pools: grouping of mesh parts by shared buffers and textures, the
// order of instances, and drawing only visible instances once per entry.
#include <gtest/gtest.h>

#include "gfx_null/null_backend.h"
#include "scene/world_renderer_fixture.h"

namespace {

// Nodes built from parts, added to one pool in order; the expected entries
// give their instance lists as indices of those nodes.
struct GroupingCase {
    const char* name;
    std::vector<std::vector<PartSpec>> nodes;
    std::vector<std::vector<int>> expectedEntries;
};

const GroupingCase kGroupingCases[] = {
    {"same buffers and textures share one entry", {{{0, 0, 0, 1}}, {{0, 0, 0, 1}}}, {{0, 1}}},
    {"a different second texture makes a new entry", {{{0, 0, 0, 1}}, {{0, 0, 0, 2}}}, {{0}, {1}}},
    {"a different colour texture makes a new entry", {{{0, 0, 0, -1}}, {{0, 0, 1, -1}}}, {{0}, {1}}},
    {"empty textures match empty", {{{0, 0, -1, -1}}, {{0, 0, -1, -1}}}, {{0, 1}}},
    {"a different index buffer makes a new entry", {{{0, 0, 0, -1}}, {{0, 1, 0, -1}}}, {{0}, {1}}},
    {"no vertex buffer never shares", {{{-1, 0, 0, -1}}, {{-1, 0, 0, -1}}}, {{0}, {1}}},
    {"no index buffer never shares", {{{0, -1, 0, -1}}, {{0, -1, 0, -1}}}, {{0}, {1}}},
    {"a node with two parts is in two entries", {{{0, 0, 0, -1}, {1, 1, 1, -1}}, {{1, 1, 1, -1}}}, {{0}, {0, 1}}},
};

class RenderPoolGrouping : public WorldRendererTest, public ::testing::WithParamInterface<GroupingCase> {};

}  // namespace

TEST_P(RenderPoolGrouping, EntriesAndInstances) {
    const GroupingCase& c = GetParam();
    std::vector<ModelNode*> nodes;
    for (const auto& parts : c.nodes) nodes.push_back(Node(parts));
    RenderPool pool;
    for (ModelNode* node : nodes) pool.Build(node);
    ASSERT_EQ(pool.entries.size(), c.expectedEntries.size()) << c.name;
    for (size_t e = 0; e < c.expectedEntries.size(); ++e) {
        std::vector<ModelNode*> expected;
        for (int i : c.expectedEntries[e]) expected.push_back(nodes[i]);
        EXPECT_EQ(pool.entries[e].instances, expected) << c.name << ", entry " << e;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderPoolGrouping, ::testing::ValuesIn(kGroupingCases));

TEST_F(WorldRendererTest, PoolBuildPutsChildrenBeforeTheirParent) {
    ModelNode* root = Node({{0, 0, 0, -1}});
    ModelNode* child = Node({{0, 0, 0, -1}});
    ModelNode* grandchild = Node({{0, 0, 0, -1}});
    ModelNode* second = Node({{0, 0, 0, -1}});
    root->AddChild(child);
    child->AddChild(grandchild);
    root->AddChild(second);
    RenderPool pool;
    pool.Build(root);
    ASSERT_EQ(pool.entries.size(), 1u);
    EXPECT_EQ(pool.entries[0].instances, (std::vector<ModelNode*>{grandchild, child, second, root}));
    // Children are owned by their parent: only the root goes back to the pool.
    m_nodes.clear();
    pool.Clear();
    FreeModelNode(root);
}

TEST_F(WorldRendererTest, PoolDrawBindsOncePerEntryAndSkipsHiddenInstances) {
    ModelNode* a = Node({{0, 1, 0, 1}});
    ModelNode* b = Node({{0, 1, 0, 1}});
    ModelNode* c = Node({{1, 0, 2, -1}});
    b->SetVisible(false);
    RenderPool pool;
    for (ModelNode* n : {a, b, c}) pool.Build(n);
    NullClearLog();
    EXPECT_EQ(pool.Draw(), 2);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, NullDrawKind::IndexedTriangles);
    EXPECT_EQ(calls[0].primitiveCount, 2);  // index buffer 1 holds six indices
    EXPECT_EQ(calls[0].vertexBuffer, Vb(0).shared);
    EXPECT_EQ(calls[0].textures[0], Tex(0).shared);
    EXPECT_EQ(calls[0].textures[1], Tex(1).shared);
    EXPECT_EQ(calls[1].primitiveCount, 1);
    EXPECT_EQ(calls[1].vertexBuffer, Vb(1).shared);
    EXPECT_EQ(calls[1].textures[0], Tex(2).shared);
    // An entry without a second texture keeps what stage 1 had.
    EXPECT_EQ(calls[1].textures[1], Tex(1).shared);
}

TEST_F(WorldRendererTest, PoolEntriesHoldReferencesUntilCleared) {
    ModelNode* a = Node({{0, 0, 0, 1}});
    const int before = Tex(0).RefCount();
    RenderPool pool;
    pool.Build(a);
    EXPECT_EQ(Tex(0).RefCount(), before + 1);
    pool.Clear();
    EXPECT_EQ(Tex(0).RefCount(), before);
    EXPECT_TRUE(pool.IsEmpty());
}
