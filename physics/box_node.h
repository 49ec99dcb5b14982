#pragma once
// A node of an oriented-box tree over a collision model's triangles. Nodes
// live only in g_BoxNodePool.
#include <cstdint>
#include <vector>

#include "core/math/primitives.h"
#include "physics/object_pool.h"

struct BoxNode {
    OrientedBox box{};
    // Offsets of every triangle that touches the box (3 x the triangle
    // number); an inner node keeps its whole subtree's list. Held by a
    // model's tree only: an instance's nodes leave both lists empty and
    // read their twin's (Triangles, VertexIndices), so that a thousand
    // trees of one kind do not copy one model's lists a thousand times.
    TriangleList triangles;
    // The vertex indices those triangles use, ascending, no duplicates.
    std::vector<uint32_t> vertexIndices;
    std::vector<BoxNode*> children;  // empty for a leaf
    BoxNode* parent = nullptr;
    // Set while box / the node's world vertices and normals are current
    // for the instance's world matrix.
    uint8_t boxDone = 0;
    uint8_t geometryDone = 0;
    // In an instance's copy of a tree: the model's node at the same place,
    // whose box is the model-space source of this node's world box.
    BoxNode* twin = nullptr;

    const TriangleList& Triangles() const { return twin ? twin->triangles : triangles; }
    const std::vector<uint32_t>& VertexIndices() const { return twin ? twin->vertexIndices : vertexIndices; }
};

extern ObjectPool<BoxNode>* g_BoxNodePool;

// A node from the pool (null without a pool or memory).
BoxNode* AllocBoxNode();
// Returns a node and its whole subtree to the pool, children first. Does
// nothing once the pools are destroyed.
void FreeBoxTree(BoxNode* root);
// An instance's copy of a model's tree, or of another instance's: the same
// boxes and shape, no lists, marks cleared, each node's twin the model's node
// (the source's twin, or the source itself when it is the model's); null
// when the pool ran dry (nothing is left allocated then).
BoxNode* CopyInstanceTree(const BoxNode* source);
// Nodes of a tree (1 for a lone root).
int CountBoxNodes(const BoxNode* root);
// The nodes' vertex indices: those of the listed triangles, ascending, once.
void BuildVertexIndices(const CollisionMesh& mesh, BoxNode* node);
