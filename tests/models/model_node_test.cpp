/*
 * Checks the node tree that models are made of and the block pool its nodes come from. The pool
 * tests fix which block is handed out next and which frees are refused. The node tests set poses,
 * which mark a subtree as dirty, and read world matrices, which rebuild what is dirty from the top
 * down. They then cover attaching, detaching, copying, searching and drawing. Freeing a root also
 * frees the descendants it owns; a node attached without ownership, or detached, must be freed
 * separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

#include "core/math/matrix.h"
#include "gfx/models/block_pool.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "model_test_support.h"

namespace {

// Row-major rotation about z. A quarter turn gives c = 0 and s = 1, so x turns to y and element 1
// becomes -1.
Matrix3 RotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {{c, -s, 0, s, c, 0, 0, 0, 1}};
}

void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// The matrices are row-major with the translation in the last column, hence the elements 3, 7 and
// 11.
Vector3 Translation(const Matrix4& m) { return {m.m[3], m.m[7], m.m[11]}; }

// root -> a -> b, each a new pool node.
struct Chain {
    ModelNode* root = AllocModelNode();
    ModelNode* a = AllocModelNode();
    ModelNode* b = AllocModelNode();
    Chain() {
        root->name = "root";
        a->name = "a";
        b->name = "b";
        // Linked before the poses are set, so the setters have a subtree to mark as dirty.
        root->AddChild(a);
        a->AddChild(b);
        root->SetPosition({1, 0, 0}, false);
        a->SetPosition({0, 2, 0}, false);
        a->SetRotation(RotationZ(1.5707964f), false);
        b->SetPosition({0, 0, 3}, false);
    }
    // Frees all three nodes through the root. A test that detaches one of them has to free that
    // one itself.
    ~Chain() { FreeModelNode(root); }
};

}  // namespace

TEST(BlockPool, PagesGrowByBlocksPerPageAndFirstFreeBlockIsReused) {
    BlockPool pool(48, 16, 64);
    std::vector<void*> blocks;
    // Fills the first page exactly; the blocks are expected to lie 48 bytes apart, in order.
    for (int i = 0; i < 64; ++i) blocks.push_back(pool.AllocateBlock());
    EXPECT_EQ(pool.PageCount(), 1);
    EXPECT_EQ(pool.FreeCount(), 0);
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 48);

    void* second = pool.AllocateBlock();  // the 65th adds a page
    EXPECT_EQ(pool.PageCount(), 2);
    // One of the new page's 64 blocks is in use.
    EXPECT_EQ(pool.FreeCount(), 63);

    // Released in the order 10, 5 so that reuse by position can be told from reuse by time of
    // release.
    EXPECT_TRUE(pool.ReleaseBlock(blocks[10]));
    EXPECT_TRUE(pool.ReleaseBlock(blocks[5]));
    EXPECT_EQ(pool.AllocateBlock(), blocks[5]);  // first page first, lowest block first
    EXPECT_EQ(pool.AllocateBlock(), blocks[10]);
    // The first page is full again, so this block comes from the second page, next to the one
    // still held there.
    EXPECT_NE(pool.AllocateBlock(), second);
}

TEST(BlockPool, FreesOfForeignMisalignedOrFreeBlocksChangeNothing) {
    BlockPool pool(48, 16, 64);
    void* block = pool.AllocateBlock();
    int outside = 0;
    const int freeBefore = pool.FreeCount();
    EXPECT_FALSE(pool.ReleaseBlock(&outside));
    // An address inside the page that is not a multiple of 48 from its start.
    EXPECT_FALSE(pool.ReleaseBlock(static_cast<char*>(block) + 8));
    EXPECT_FALSE(pool.ReleaseBlock(static_cast<char*>(block) + 48));  // a block never handed out
    EXPECT_EQ(pool.FreeCount(), freeBefore);
    EXPECT_TRUE(pool.ReleaseBlock(block));
    // The second release must not raise the free count, or the pool would believe in a block it
    // does not have.
    EXPECT_FALSE(pool.ReleaseBlock(block));
    EXPECT_EQ(pool.FreeCount(), freeBefore + 1);
}


// The pool skips full pages and blocks by hints; whatever the order of
// allocations and frees, it must still hand out what a plain scan would.
TEST(BlockPool, ManyPagesKeepTheLowestFreeBlockRule) {
    constexpr int kPerPage = 8;
    BlockPool pool(32, 16, kPerPage);
    std::vector<void*> slots;  // slot k: page k / 8, block k % 8; null when free
    std::vector<char*> pageStart;
    uint32_t seed = 12345;
    // A fixed seed makes each run identical. The unsigned arithmetic wraps as intended, and the
    // shift drops the low bits, which repeat after short periods in this kind of generator.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int step = 0; step < 4000; ++step) {
        size_t used = 0;
        for (void* s : slots) used += s != nullptr;
        // Releases in about two of five steps, so on balance the pool grows and many pages come
        // into play.
        if (used > 0 && next() % 5 < 2) {
            // Starts at a random slot and moves on, wrapping at the end, to one in use. The check
            // that used is above zero guarantees that the search ends.
            size_t pick = next() % slots.size();
            while (!slots[pick]) pick = (pick + 1) % slots.size();
            ASSERT_TRUE(pool.ReleaseBlock(slots[pick]));
            slots[pick] = nullptr;
            continue;
        }
        // The plain scan that the pool has to agree with: the first free slot in page order, or
        // the size of the list if there is none.
        size_t expected = 0;
        while (expected < slots.size() && slots[expected]) ++expected;
        char* block = static_cast<char*>(pool.AllocateBlock());
        ASSERT_NE(block, nullptr);
        // A new page's address is known only from its first block, so it is recorded before the
        // comparison below looks it up.
        if (expected == slots.size()) {
            pageStart.push_back(block);  // every page full: a new page's block 0
            slots.resize(slots.size() + kPerPage, nullptr);
        }
        // For slot 19 this is page 19 / 8 = 2 and block 19 % 8 = 3, so 96 bytes past that page's
        // start.
        ASSERT_EQ(block, pageStart[expected / kPerPage] + (expected % kPerPage) * 32) << "step " << step;
        slots[expected] = block;
        ASSERT_TRUE(pool.IsBlockInUse(block));
    }
    int freeSlots = 0;
    for (void* s : slots) freeSlots += s == nullptr;
    EXPECT_EQ(pool.FreeCount(), freeSlots);
    // The slot list only grows, so equality here means that emptied pages were kept.
    EXPECT_EQ(pool.PageCount() * kPerPage, static_cast<int>(slots.size()));
}
using ModelNodeTest = ModelTest;

TEST_F(ModelNodeTest, PoolBlocksAreSizedFromTheNode) {
    ASSERT_NE(g_ModelNodePool, nullptr);
    EXPECT_EQ(g_ModelNodePool->BlockSize(), ModelNodeBlockSize);
    EXPECT_GE(ModelNodeBlockSize, sizeof(ModelNode));
    // Blocks follow each other without gaps, so the size must be a multiple of the alignment for
    // later blocks to be aligned too.
    EXPECT_EQ(ModelNodeBlockSize % alignof(ModelNode), 0u);
    EXPECT_EQ(g_ModelNodePool->BlocksPerPage(), 64);

    ModelNode* node = AllocModelNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % alignof(ModelNode), 0u);
    EXPECT_EQ(node->id, 0);
    EXPECT_TRUE(node->IsVisible());
    EXPECT_FALSE(node->IsHidden());
    // The flag is set from the start, even though the node has no parent yet.
    EXPECT_EQ(node->ownedByParent, 1);
    EXPECT_EQ(node->dirty, 0);
    // The identity quaternion, so a new node's rest pose has no rotation.
    EXPECT_EQ(node->restQuaternion.w, 1.0f);
    EXPECT_NE(node->mesh.shared, nullptr);  // a mesh record of its own
    FreeModelNode(node);
    int local = 0;
    FreeModelNode(reinterpret_cast<ModelNode*>(&local));  // not a pool node: ignored
}

TEST_F(ModelNodeTest, WorldMatricesRebuildLazilyFromTheTop) {
    Chain c;
    EXPECT_EQ(c.b->dirty, 1);
    // Reading b has to bring its ancestors up to date first, which is why a is clean afterwards as
    // well.
    const Matrix4& world = c.b->GetWorldMatrix();
    EXPECT_EQ(c.a->dirty, 0);
    EXPECT_EQ(c.b->dirty, 0);
    // b's origin: root (1,0,0) + a (0,2,0) + a's rotation of (0,0,3) about z.
    const Vector3 t = Translation(world);
    EXPECT_NEAR(t.x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.y, 2.0f, 1e-5f);
    EXPECT_NEAR(t.z, 3.0f, 1e-5f);
    EXPECT_NEAR(world.m[1], -1.0f, 1e-5f);  // a's rotation carried down

    c.root->SetPosition({5, 0, 0}, false);  // marks the whole subtree
    EXPECT_EQ(c.a->dirty, 1);
    EXPECT_EQ(c.b->dirty, 1);
    EXPECT_EQ(c.root->dirty, 1);
    EXPECT_NEAR(Translation(c.b->GetWorldMatrix()).x, 5.0f, 1e-5f);
    // Only b was asked for, yet the whole path up to the root has been rebuilt.
    EXPECT_EQ(c.root->dirty, 0);
    EXPECT_EQ(c.a->dirty, 0);

    // A clean node returns its cache untouched.
    c.b->world.m[0] = 42.0f;
    // A rebuild would have put about 0 here, the cosine of a's quarter turn.
    EXPECT_EQ(c.b->GetWorldMatrix().m[0], 42.0f);
}

TEST_F(ModelNodeTest, SettersFillLocalAndRestPose) {
    ModelNode* n = AllocModelNode();
    n->SetRotation(RotationZ(3.1415927f), true);
    // A half turn about z is the quaternion (0, 0, 1, 0) or its negative. Both mean the same
    // rotation, so z is compared without its sign.
    EXPECT_NEAR(n->restQuaternion.w, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(n->restQuaternion.z), 1.0f, 1e-5f);
    n->SetPosition({1, 2, 3}, false);
    // With false only the current pose changes and the rest pose keeps its old value.
    EXPECT_EQ(n->restPosition.x, 0.0f);
    Matrix4 m;
    n->GetLocalMatrix(&m);
    EXPECT_EQ(m.m[3], 1.0f);
    EXPECT_EQ(m.m[7], 2.0f);
    EXPECT_EQ(m.m[11], 3.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);

    Matrix4 t = m;
    t.m[3] = 7.0f;
    // Splits the matrix into position and rotation and, with true, stores both in the rest pose.
    // Element 0 is the cosine of a half turn, -1.
    n->SetTransform(t, true);
    EXPECT_EQ(n->position.x, 7.0f);
    EXPECT_EQ(n->restPosition.x, 7.0f);
    EXPECT_NEAR(n->restRotation.m[0], -1.0f, 1e-6f);
    FreeModelNode(n);
}

TEST_F(ModelNodeTest, DetachKeepsOrDropsTheWorldTransform) {
    {
        Chain c;
        // Taken as a copy, because GetWorldMatrix returns the node's own cached matrix, which
        // changes later.
        const Matrix4 before = c.b->GetWorldMatrix();
        c.b->Detach(true);
        EXPECT_EQ(c.b->parent, nullptr);
        EXPECT_TRUE(c.a->children.empty());
        ExpectMatrixNear(c.b->GetWorldMatrix(), before);
        // No longer part of the chain, so the destructor will not reach it.
        FreeModelNode(c.b);
    }
    {
        Chain c;
        c.b->Detach(false);
        Matrix4 local;
        c.b->GetLocalMatrix(&local);
        // Without a parent the untouched local transform is the world transform, and the parents'
        // share is lost.
        ExpectMatrixNear(c.b->GetWorldMatrix(), local);
        EXPECT_EQ(c.b->ownedByParent, 1);
        FreeModelNode(c.b);
    }
}

TEST_F(ModelNodeTest, AttachKeepingWorldOrGoingToRest) {
    Chain c;
    ModelNode* loose = AllocModelNode();
    loose->SetRotation(RotationZ(0.3f), false);
    loose->SetPosition({4, -1, 2}, false);
    const Matrix4 before = loose->GetWorldMatrix();
    // Owned by the new parent and kept in place: the local pose is recomputed so that the world
    // matrix stays the same.
    loose->AttachTo(c.a, true, true, false);
    EXPECT_EQ(loose->parent, c.a);
    EXPECT_EQ(c.a->children.back(), loose);
    ExpectMatrixNear(loose->GetWorldMatrix(), before);

    // To rest: the rest pose becomes the world transform under the new parent.
    ModelNode* limb = AllocModelNode();
    // Sets both poses, and the next line then resets only the current one, so the two can be told
    // apart after attaching.
    limb->SetPosition({0, 0, 9}, true);
    limb->SetPosition({0, 0, 0}, false);
    limb->AttachTo(c.b, false, false, true);
    EXPECT_EQ(limb->ownedByParent, 0);
    // c.b already stands at z = 3, so the local z must come out as 6 to reach the rest position of
    // 9 in the world.
    EXPECT_NEAR(Translation(limb->GetWorldMatrix()).z, 9.0f, 1e-4f);

    // Attaching to its own descendant would make a cycle: refused.
    c.root->AttachTo(c.b, true, false, false);
    EXPECT_EQ(c.root->parent, nullptr);
    // Attached without ownership, so it has to be detached and freed here, while loose goes with
    // the chain.
    limb->Detach(false);
    FreeModelNode(limb);
}

TEST_F(ModelNodeTest, FreeingARootFreesOwnedNodesAndKeepsOthers) {
    const int before = NodesInUse();
    ModelNode* root = AllocModelNode();
    ModelNode* owned = AllocModelNode();
    ModelNode* grandchild = AllocModelNode();
    ModelNode* guest = AllocModelNode();
    root->AddChild(owned);
    owned->AddChild(grandchild);
    guest->AttachTo(root, false, false, false);
    EXPECT_EQ(NodesInUse(), before + 4);
    FreeModelNode(root);
    // Three of the four nodes are gone; the guest was attached without ownership and remains.
    EXPECT_EQ(NodesInUse(), before + 1);
    EXPECT_EQ(guest->parent, nullptr);  // survives as a root
    FreeModelNode(guest);
}

TEST_F(ModelNodeTest, DescendantsComeAfterTheirOwnSubtrees) {
    ModelNode* r = AllocModelNode();
    ModelNode* a = AllocModelNode();
    ModelNode* a1 = AllocModelNode();
    ModelNode* b = AllocModelNode();
    r->AddChild(a);
    a->AddChild(a1);
    r->AddChild(b);
    std::list<ModelNode*> out;
    r->CollectDescendants(out);
    // The starting node is not in the list. Since a1 precedes a, a caller going front to back
    // meets children before their parents.
    EXPECT_EQ(out, (std::list<ModelNode*>{a1, a, b}));
    r->SetVisible(false);
    // SetVisible reaches the whole subtree, not just the node it is called on.
    EXPECT_FALSE(a1->IsVisible());
    EXPECT_FALSE(r->IsVisible());
    FreeModelNode(r);
}

TEST_F(ModelNodeTest, FindNodeIsPreOrderExactAndCaseSensitive) {
    Model model;
    model.CreateEmpty(false);
    ModelNode* root = model.GetRootNode();
    root->name = "Hip";
    ModelNode* chest = AllocModelNode();
    ModelNode* deep = AllocModelNode();
    ModelNode* late = AllocModelNode();
    chest->name = "Chest";
    deep->name = "Hand";
    late->name = "Hand";
    root->AddChild(chest);
    chest->AddChild(deep);
    root->AddChild(late);
    EXPECT_EQ(model.FindNode("Hip"), root);
    // Depth decides nothing: chest's subtree is searched completely before late, though late is
    // closer to the root.
    EXPECT_EQ(model.FindNode("Hand"), deep);
    EXPECT_EQ(model.FindNode("hand"), nullptr);
    EXPECT_EQ(model.FindNode("Han"), nullptr);
    // The name is held in the model during a search and must be cleared when it ends.
    EXPECT_EQ(model.searchName, nullptr);
    EXPECT_FALSE(model.HasHiddenNode());
    late->SetHidden(true);
    EXPECT_TRUE(model.HasHiddenNode());
    Model empty;
    EXPECT_EQ(empty.FindNode("Hip"), nullptr);
    EXPECT_FALSE(empty.HasHiddenNode());
}

TEST_F(ModelNodeTest, CopyFromCopiesOwnedSubtreeSharingMeshes) {
    Chain c;
    c.a->id = 7;
    c.a->mesh.shared->name = "armMesh";
    c.a->SetHidden(true);
    ModelNode* guest = AllocModelNode();
    guest->AttachTo(c.a, false, false, false);

    ModelNode* copy = AllocModelNode();
    ASSERT_TRUE(copy->CopyFrom(*c.root));
    ASSERT_EQ(copy->children.size(), 1u);
    ModelNode* a2 = copy->children.front();
    EXPECT_EQ(a2->parent, copy);
    EXPECT_EQ(a2->name, "a");
    EXPECT_EQ(a2->id, 7);
    EXPECT_TRUE(a2->IsHidden());
    // Changing the mesh record through the copy would therefore change the original as well.
    EXPECT_EQ(a2->mesh.shared, c.a->mesh.shared);  // shared, not copied
    ASSERT_EQ(a2->children.size(), 1u);            // the guest is not copied
    EXPECT_EQ(a2->children.front()->name, "b");
    // The poses were copied all the way from the root, so the copied leaf ends up in the same
    // place.
    ExpectMatrixNear(a2->children.front()->GetWorldMatrix(), c.b->GetWorldMatrix());

    EXPECT_FALSE(copy->CopyFrom(*copy));  // into itself: refused, nothing lost
    EXPECT_EQ(copy->children.size(), 1u);
    FreeModelNode(copy);
    // The chain does not own the guest, so it is taken off and freed by hand.
    guest->Detach(false);
    FreeModelNode(guest);
}

TEST_F(ModelNodeTest, DrawVisitsChildrenFirstAndSkipsHiddenOrEmptyNodes) {
    Chain c;
    for (ModelNode* n : {c.root, c.a, c.b}) {
        n->mesh.shared->parts.emplace_back();
        FillPart(n->mesh.shared->parts.back(), {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 0, 1, 0, 0}},
                 {0, 1, 2});
    }
    ModelNode* bare = AllocModelNode();  // a mesh without parts: nothing to draw
    c.root->AddChild(bare);
    // Empties the log so that the indices below count from this draw.
    NullClearLog();
    c.root->Draw(true, false);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The log does not name nodes, so the vertex buffer tells whose call it was: the leaf first,
    // the root last.
    EXPECT_EQ(calls[0].vertexBuffer, c.b->mesh.shared->parts[0].vertices.shared);
    EXPECT_EQ(calls[1].vertexBuffer, c.a->mesh.shared->parts[0].vertices.shared);
    EXPECT_EQ(calls[2].vertexBuffer, c.root->mesh.shared->parts[0].vertices.shared);
    ExpectMatrixNear(calls[0].world, c.b->GetWorldMatrix());

    // Written directly into this one node, because SetVisible would hide b as well. With a hidden,
    // b below it is still drawn, which leaves two calls.
    c.a->visible.store(0);
    NullClearLog();
    c.root->Draw(true, false);
    EXPECT_EQ(NullGetDrawCalls().size(), 2u);
    NullClearLog();
    c.root->Draw(true, true);  // hidden nodes asked for
    EXPECT_EQ(NullGetDrawCalls().size(), 3u);
}
