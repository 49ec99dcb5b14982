#pragma once
// A draw list that batches model nodes by the buffers and textures of their
// mesh parts: every entry binds its vertex and index buffer and its two
// textures once and then draws each of its nodes with one world matrix and
// one draw call. Pools hold counted references to the shared records and
// plain pointers to the nodes, which they never own.
#include <vector>

#include "platform/renderer.h"

class ModelNode;

struct RenderPoolEntry {
    Texture colourTexture;   // stage 0 when it has a record
    Texture secondTexture;   // stage 1 when it has a record (normal map)
    VertexBuffer vertexBuffer;
    IndexBuffer indexBuffer;
    std::vector<ModelNode*> instances;  // in the order they were added
};

class RenderPool {
public:
    // Adds the node's tree: every child first (recursively, in child order),
    // then the node itself, one instance per mesh part.
    void Build(ModelNode* node);
    // Every visible instance, entry by entry. Returns the draw calls made.
    int Draw();
    // Releases every entry's handles and empties the pool.
    void Clear();

    void Swap(RenderPool& other) { entries.swap(other.entries); }
    bool IsEmpty() const { return entries.empty(); }
    // Instances over all entries (a node with several parts counts for each).
    size_t InstanceCount() const;

    std::vector<RenderPoolEntry> entries;
};
