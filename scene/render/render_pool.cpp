/*
 * Groups the mesh parts of model trees into entries that share buffers and textures, then draws
 * them with few binds. Build walks a tree and either adds a node to a matching entry or opens a
 * new one, and Draw goes through the entries and skips invisible nodes. Build adds to what is
 * already there, so a pool that should start afresh needs Clear first. The nodes must outlive
 * their stay in the pool, because Draw follows their pointers.
 */
#include "scene/render/render_pool.h"

#include "gfx/models/model_node.h"

namespace {

// Same records; empty matches empty for the textures, never for buffers.
bool SharesEntry(const RenderPoolEntry& entry, const MeshPart& part) {
    return entry.colourTexture.shared == part.colour.shared && entry.secondTexture.shared == part.second.shared &&
           part.vertices.shared && part.indices.shared && entry.vertexBuffer.shared == part.vertices.shared &&
           entry.indexBuffer.shared == part.indices.shared;
}

void BuildNode(std::vector<RenderPoolEntry>& entries, ModelNode* node, std::vector<MeshPart>& parts, int depth) {
    if (!node || depth > MaxModelTreeDepth) return;
    // The children go first because all levels share the one parts vector; a recursion after
    // GetDrawParts would overwrite this node's parts.
    for (ModelNode* child : node->children) BuildNode(entries, child, parts, depth + 1);
    parts.clear();
    node->mesh.GetDrawParts(parts);
    for (const MeshPart& part : parts) {
        RenderPoolEntry* found = nullptr;
        for (RenderPoolEntry& entry : entries)
            if (SharesEntry(entry, part)) {
                found = &entry;
                break;
            }
        if (!found) {
            entries.emplace_back();
            // The pointer is used up before the next emplace_back, which may move the entries.
            found = &entries.back();
            found->colourTexture = part.colour;
            found->secondTexture = part.second;
            found->vertexBuffer = part.vertices;
            found->indexBuffer = part.indices;
        }
        found->instances.push_back(node);
    }
}

}  // namespace

void RenderPool::Build(ModelNode* node) {
    std::vector<MeshPart> parts;
    BuildNode(entries, node, parts, 0);
}

int RenderPool::Draw() {
    int calls = 0;
    for (RenderPoolEntry& entry : entries) {
        // Without both buffers a draw would use whatever the last entry bound.
        if (entry.vertexBuffer.IsEmpty() || entry.indexBuffer.IsEmpty()) continue;
        entry.vertexBuffer.Bind();
        entry.indexBuffer.Bind();
        if (entry.colourTexture.shared) entry.colourTexture.Bind(0);
        if (entry.secondTexture.shared) entry.secondTexture.Bind(1);
        // Three indices make a triangle, so 36 indices give 12.
        const int triangles = entry.indexBuffer.GetIndexCount() / 3;
        for (ModelNode* node : entry.instances) {
            if (!node->IsVisible()) continue;
            GfxSetWorldMatrix(&node->GetWorldMatrix());
            GfxUploadMatrixUniforms();
            GfxDrawIndexedTriangles(triangles);
            ++calls;
        }
    }
    return calls;
}

void RenderPool::Clear() { entries.clear(); }

size_t RenderPool::InstanceCount() const {
    size_t n = 0;
    for (const RenderPoolEntry& entry : entries) n += entry.instances.size();
    return n;
}
