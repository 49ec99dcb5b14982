/*
 * Allocates, copies and frees box trees in one shared node pool, and fills a node's vertex list. A
 * copy carries only boxes and shape and reaches the lists through twin. The model's tree therefore
 * has to outlive its copies.
 */
#include "physics/box_node.h"

#include <algorithm>

#include "physics/collision_body.h"

ObjectPool<BoxNode>* g_BoxNodePool = nullptr;

BoxNode* AllocBoxNode() { return g_BoxNodePool ? g_BoxNodePool->Alloc() : nullptr; }

void FreeBoxTree(BoxNode* root) {
    if (!root || !g_BoxNodePool) return;
    for (BoxNode* child : root->children) FreeBoxTree(child);
    g_BoxNodePool->Free(root);
}

static BoxNode* CopyBelow(const BoxNode* source, BoxNode* parent) {
    BoxNode* node = AllocBoxNode();
    if (!node) return nullptr;
    node->box = source->box;
    node->twin = source->twin ? source->twin : const_cast<BoxNode*>(source);
    node->parent = parent;
    node->children.reserve(source->children.size());
    for (const BoxNode* child : source->children) {
        BoxNode* copy = CopyBelow(child, node);
        // The failed child has already freed its own nodes and was not linked, so freeing node
        // releases exactly the finished copies.
        if (!copy) {
            FreeBoxTree(node);
            return nullptr;
        }
        node->children.push_back(copy);
    }
    return node;
}

BoxNode* CopyInstanceTree(const BoxNode* source) { return source ? CopyBelow(source, nullptr) : nullptr; }

int CountBoxNodes(const BoxNode* root) {
    if (!root) return 0;
    int n = 1;
    for (const BoxNode* child : root->children) n += CountBoxNodes(child);
    return n;
}

void BuildVertexIndices(const CollisionMesh& mesh, BoxNode* node) {
    std::vector<uint32_t>& out = node->vertexIndices;
    out.clear();
    out.reserve(node->triangles.size() * 3);
    for (unsigned offset : node->triangles)
        for (unsigned k = 0; k < 3; ++k) out.push_back(static_cast<uint32_t>(mesh.indices[offset + k]));
    // Sorting puts duplicates side by side, as unique needs: 0 1 2 2 1 3 becomes 0 1 2 3.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
