#pragma once
// Drawable geometry of one model node: parts (vertex buffer, 16-bit index
// buffer, colour texture, normal map) in a shared record, per-handle texture
// overrides, and a welded position-only copy (the shape) for untextured
// passes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/types.h"
#include "core/sys/resource_handle.h"
#include "platform/renderer.h"

struct MeshPart {
    VertexBuffer vertices;
    IndexBuffer indices;
    Texture colour;  // slot 0 of the model file
    Texture second;  // slot 1: the normal map
};

// Replaces both textures of one part for one Mesh handle.
struct TextureOverride {
    int32_t partIndex = 0;
    Texture colour;
    Texture second;
};

struct MeshData : ResourceRecord {
    static ResourceRegistry<MeshData>& Registry();

    std::string name;
    std::vector<MeshPart> parts;
    std::vector<Vector3> shapePositions;
    std::vector<uint16_t> shapeIndices;
    VertexBuffer shapeVertices;     // ShapeVertexFormat, stride 24
    IndexBuffer shapeIndexBuffer;
};

extern ResourceRegistry<MeshData> g_MeshRegistry;

class Mesh : public ResourceHandle<MeshData> {
public:
    Mesh();  // a fresh, empty record
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    ~Mesh() override;
    void ReleaseDeviceData() override {}

    void Draw(bool warnNoTexture);
    void DrawUntextured();
    // One part per mesh part: its buffers with the effective textures.
    void GetDrawParts(std::vector<MeshPart>& out) const;

    // Overrides every part whose colour texture file (folder removed) is
    // fileName. True when at least one part matched.
    bool ReplaceTexture(const std::string& fileName, const Texture& colour, const Texture& second);
    void LoadNormalMaps();
    void ReleaseNormalMaps();

    void WeldVertices(bool unused);
    void BuildShape();
    void CreateShapeBuffers();
    // A copy with fresh buffers (textures shared); null when a source
    // buffer is write-only or a new buffer cannot be made and filled.
    std::unique_ptr<Mesh> DeepCopy(bool readable) const;

    // Mesh record of the model cache (see model_cache_file.cpp).
    bool WriteBinary(std::vector<uint8_t>& out) const;
    size_t ReadBinary(const uint8_t* data, size_t size, bool readable);

    // The first override for part i, else null.
    const TextureOverride* FindOverride(int partIndex) const;

    std::vector<TextureOverride> overrides;
};

// Vertex formats of models.
const VertexFormat& PncFormat();           // position, normal, packed colour: 28
const VertexFormat& Pnt2Format();          // position, normal, texture coordinate: 32
const VertexFormat& ShapeVertexFormat();   // position, normal: 24

// Sum of the element sizes; an unknown element type counts 0.
int GetVertexStride(const VertexFormat& format);

// "a.b\skin.png" -> "a.b\skin_norm.png"; a name without a dot gets "_norm."
std::string NormalMapName(const std::string& textureFile);

// Merges byte-identical vertices (stride bytes each). indices are rewritten
// in place; the first occurrence of every distinct vertex is kept, in order.
// Every index must be below the vertex count.
void WeldVertexBytes(const uint8_t* vertices, size_t vertexCount, size_t stride,
                     std::vector<uint8_t>& weldedOut, std::vector<uint16_t>& indices);
// The same over positions.
void WeldPositions(const std::vector<Vector3>& positions, std::vector<Vector3>& weldedOut,
                   std::vector<uint16_t>& indices);
