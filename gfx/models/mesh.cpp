/*
 * Draws, retextures, welds and copies the parts held in a mesh record that several handles may
 * share. Textures come from the record unless the handle drawing it has an override for that part,
 * so handles can differ in looks while using the same buffers. The untextured pass needs two steps
 * in order: BuildShape gathers and welds positions in memory, then CreateShapeBuffers uploads them
 * and computes their normals; until then DrawUntextured draws nothing. Both welders run through
 * WeldMap, which merges vertices by comparing raw bytes.
 */
#include "gfx/models/mesh.h"

#include <cstring>
#include <unordered_map>

#include "gfx/models/mesh_normals.h"
#include "gfx/models/model_paths.h"

ResourceRegistry<MeshData> g_MeshRegistry;

ResourceRegistry<MeshData>& MeshData::Registry() { return g_MeshRegistry; }

// A default-made mesh starts with a record of its own, and DeepCopy relies on that when it pushes
// parts into copy->shared without a check.
Mesh::Mesh() { NewRecord(); }

// The record is shared with the other handle but the override list is copied, so a later
// ReplaceTexture on one handle does not change how the other draws.
Mesh::Mesh(const Mesh& other) : ResourceHandle<MeshData>(other), overrides(other.overrides) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    ResourceHandle<MeshData>::operator=(other);
    overrides = other.overrides;
    return *this;
}

Mesh::~Mesh() { ReleaseData(); }

// A linear scan that stops at the first match. The pointer leads into the overrides vector, so it
// holds only until that vector next changes.
const TextureOverride* Mesh::FindOverride(int partIndex) const {
    for (const TextureOverride& o : overrides)
        if (o.partIndex == partIndex) return &o;
    return nullptr;
}

void Mesh::Draw(bool warnNoTexture) {
    (void)warnNoTexture;  // the diagnostic goes nowhere
    if (!shared) return;
    for (size_t i = 0; i < shared->parts.size(); ++i) {
        MeshPart& part = shared->parts[i];
        // A part missing a buffer would draw with whatever the last part left bound.
        if (part.vertices.IsEmpty() || part.indices.IsEmpty()) continue;
        part.vertices.Bind();
        part.indices.Bind();
        // An override decides both slots at once. If its second texture is empty, nothing is bound
        // to slot 1 here, even when the part has a normal map of its own.
        const TextureOverride* o = FindOverride(static_cast<int>(i));
        const Texture& colour = o ? o->colour : part.colour;
        const Texture& second = o ? o->second : part.second;
        if (!colour.IsEmpty()) colour.Bind(0);
        if (!second.IsEmpty()) second.Bind(1);
        // The draw call takes triangles, so the division drops one or two trailing indices: 8
        // indices draw 2 triangles.
        GfxDrawIndexedTriangles(part.indices.GetIndexCount() / 3);
    }
}

// Uses the shape buffers in place of the parts: one draw call covers the whole mesh, and neither
// textures nor overrides play a role.
void Mesh::DrawUntextured() {
    if (!shared || shared->shapeVertices.IsEmpty() || shared->shapeIndexBuffer.IsEmpty()) return;
    shared->shapeVertices.Bind();
    shared->shapeIndexBuffer.Bind();
    GfxDrawIndexedTriangles(shared->shapeIndexBuffer.GetIndexCount() / 3);
}

// Chooses textures by the same rule as Draw. Parts with missing buffers are kept in the list, so
// entry i of the result still describes part i of the record; the caller has to test the buffers
// before drawing.
void Mesh::GetDrawParts(std::vector<MeshPart>& out) const {
    out.clear();
    if (!shared) return;
    out.reserve(shared->parts.size());
    for (size_t i = 0; i < shared->parts.size(); ++i) {
        const MeshPart& part = shared->parts[i];
        const TextureOverride* o = FindOverride(static_cast<int>(i));
        MeshPart drawn;
        drawn.vertices = part.vertices;
        drawn.indices = part.indices;
        drawn.colour = o ? o->colour : part.colour;
        drawn.second = o ? o->second : part.second;
        out.push_back(drawn);
    }
}

bool Mesh::ReplaceTexture(const std::string& fileName, const Texture& colour, const Texture& second) {
    if (!shared) return false;
    bool matched = false;
    for (size_t i = 0; i < shared->parts.size(); ++i) {
        // The name compared is that of the part's own texture, not of an override already in
        // place. A part can therefore be retextured repeatedly under the same original file name.
        if (ModelPathFileName(shared->parts[i].colour.GetName()) != fileName) continue;
        const int32_t index = static_cast<int32_t>(i);
        // Dropping earlier overrides first keeps one entry per part here, which matters because
        // FindOverride would return the older one. The walk runs backwards so that an erase shifts
        // only entries already looked at.
        for (size_t k = overrides.size(); k-- > 0;)
            if (overrides[k].partIndex == index) overrides.erase(overrides.begin() + static_cast<std::ptrdiff_t>(k));
        TextureOverride o;
        o.partIndex = index;
        o.colour = colour;
        o.second = second;
        overrides.push_back(o);
        matched = true;
    }
    return matched;
}

// Works on the shared record, so every handle to it sees the new maps. Overrides are not touched,
// and parts with an override go on using its second texture.
void Mesh::LoadNormalMaps() {
    if (!shared) return;
    for (MeshPart& part : shared->parts) {
        Texture normalMap;
        if (!part.colour.IsEmpty()) {
            const std::string name = NormalMapName(part.colour.GetName());
            // The path test comes first, so a name it rejects is not loaded. After a failed load
            // the handle is released, and an empty texture is what gets stored.
            if (IsModelTexturePath(name) && !normalMap.Load(name, kTextureAsFile, true, true))
                normalMap.ReleaseData();
        }
        // Assigned in every case: a part with no colour texture or no usable normal map loses the
        // one it had before.
        part.second = normalMap;
    }
}

void Mesh::ReleaseNormalMaps() {
    if (!shared) return;
    for (MeshPart& part : shared->parts) part.second.ReleaseData();
}

namespace {

// Guards the code that uses indices to reach into vertex data. With a count of zero it returns
// true, and with a limit of zero the first index fails it.
bool IndicesBelow(const uint16_t* indices, size_t count, size_t limit) {
    for (size_t i = 0; i < count; ++i)
        if (indices[i] >= limit) return false;
    return true;
}

// Whole-vertex byte keys for the welders: equal bytes, equal key.
struct ByteRunHash {
    const uint8_t* base;
    size_t stride;
    // The map stores vertex numbers, not bytes; the hash goes through base to reach the bytes. The
    // vertex memory must therefore stay in place and unchanged while the map is in use.
    size_t operator()(uint32_t i) const {
        const uint8_t* p = base + static_cast<size_t>(i) * stride;
        uint64_t h = 1469598103934665603ull;
        for (size_t k = 0; k < stride; ++k) h = (h ^ p[k]) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
struct ByteRunEqual {
    const uint8_t* base;
    size_t stride;
    bool operator()(uint32_t a, uint32_t b) const {
        // A bytewise test, so 0.0 and -0.0 count as different vertices although they compare equal
        // as floats, and NaNs with the same bits count as equal.
        return std::memcmp(base + static_cast<size_t>(a) * stride, base + static_cast<size_t>(b) * stride,
                           stride) == 0;
    }
};

// The new position of every input vertex: the first vertex with the same
// bytes keeps its place in the compacted order.
std::vector<uint32_t> WeldMap(const uint8_t* bytes, size_t count, size_t stride, std::vector<uint32_t>* kept) {
    std::vector<uint32_t> remap(count);
    std::unordered_map<uint32_t, uint32_t, ByteRunHash, ByteRunEqual> firstSeen(
        count, ByteRunHash{bytes, stride}, ByteRunEqual{bytes, stride});
    for (size_t i = 0; i < count; ++i) {
        // The value offered is the next free place in kept. For a repeated vertex emplace inserts
        // nothing and returns the earlier entry with its place. Vertices A B A C give kept 0, 1, 3
        // and remap 0, 1, 0, 2. kept has to be empty on entry, or the places would start too high.
        const auto found = firstSeen.emplace(static_cast<uint32_t>(i), static_cast<uint32_t>(kept->size()));
        if (found.second) kept->push_back(static_cast<uint32_t>(i));
        remap[i] = found.first->second;
    }
    return remap;
}

// A new position is never above the old one, because vertices are only removed, so the cast back
// to a 16-bit index loses nothing. An index outside the map is left as it was.
template <class Index>
void RemapIndices(std::vector<Index>& indices, const std::vector<uint32_t>& remap) {
    for (Index& index : indices)
        if (index < remap.size()) index = static_cast<Index>(remap[index]);
}

}  // namespace

// The output is cleared before the input is read, so vertices must not point into weldedOut. With
// stride 0 the output is empty and the indices stay as they were.
void WeldVertexBytes(const uint8_t* vertices, size_t vertexCount, size_t stride, std::vector<uint8_t>& weldedOut,
                     std::vector<uint16_t>& indices) {
    weldedOut.clear();
    if (stride == 0) return;
    std::vector<uint32_t> kept;
    const std::vector<uint32_t> remap = WeldMap(vertices, vertexCount, stride, &kept);
    weldedOut.resize(kept.size() * stride);
    for (size_t k = 0; k < kept.size(); ++k)
        std::memcpy(weldedOut.data() + k * stride, vertices + static_cast<size_t>(kept[k]) * stride, stride);
    RemapIndices(indices, remap);
}

namespace {

// Serves both index widths: WeldPositions passes 16-bit indices, BuildShape 32-bit ones.
template <class Index>
void WeldPositionsAny(const std::vector<Vector3>& positions, std::vector<Vector3>& weldedOut,
                      std::vector<Index>& indices) {
    // WeldMap hashes the raw bytes of each Vector3. Padding would bring undefined bytes into the
    // key and keep equal positions apart.
    static_assert(sizeof(Vector3) == 12, "positions are three packed floats");
    weldedOut.clear();
    std::vector<uint32_t> kept;
    const std::vector<uint32_t> remap =
        WeldMap(reinterpret_cast<const uint8_t*>(positions.data()), positions.size(), sizeof(Vector3), &kept);
    weldedOut.reserve(kept.size());
    for (uint32_t k : kept) weldedOut.push_back(positions[k]);
    RemapIndices(indices, remap);
}

}  // namespace

void WeldPositions(const std::vector<Vector3>& positions, std::vector<Vector3>& weldedOut,
                   std::vector<uint16_t>& indices) {
    WeldPositionsAny(positions, weldedOut, indices);
}

// Welds each part separately and puts the result in the shared record, so every handle to it is
// affected. Equal vertices in two different parts are not merged.
void Mesh::WeldVertices(bool) {
    if (!shared) return;
    for (MeshPart& part : shared->parts) {
        if (part.vertices.IsEmpty() || part.indices.IsEmpty()) continue;
        // The old contents must be read back, which a write-only buffer does not offer, so such a
        // part keeps its vertices as they are.
        if (part.vertices.IsWriteOnly() || part.indices.IsWriteOnly()) continue;
        const int count = part.vertices.GetVertexCount();
        const int stride = part.vertices.GetStride();
        const int indexCount = part.indices.GetIndexCount();
        if (count < 0 || stride <= 0 || indexCount < 0) continue;

        std::vector<uint8_t> welded;
        std::vector<uint16_t> indices(static_cast<size_t>(indexCount));
        {
            // Both locks live in this inner block and end with it, before the same buffers are
            // created anew below. The data needed later has been copied to welded and indices by
            // then.
            VertexBufferLock vlock(&part.vertices, false);
            IndexBufferLock ilock(&part.indices, false);
            uint8_t* vp = nullptr;
            uint16_t* ip = nullptr;
            if (!vlock.GetPointer(&vp) || !ilock.GetPointer(&ip)) continue;
            // RemapIndices would pass over a bad index without a word, so a part holding one is
            // left out as a whole instead of being half rewritten.
            if (!IndicesBelow(ip, indices.size(), static_cast<size_t>(count))) continue;
            if (!indices.empty()) std::memcpy(indices.data(), ip, indices.size() * sizeof(uint16_t));
            WeldVertexBytes(vp, static_cast<size_t>(count), static_cast<size_t>(stride), welded, indices);
        }

        // Taken by value: Create rebuilds the very buffer that GetFormat points into.
        const VertexFormat format = *part.vertices.GetFormat();
        const bool vertexWriteOnly = part.vertices.IsWriteOnly();
        const bool indexWriteOnly = part.indices.IsWriteOnly();
        // The welded data is a whole number of vertices, so this divides evenly: 96 bytes at
        // stride 32 are 3 vertices.
        const int weldedCount = static_cast<int>(welded.size() / static_cast<size_t>(stride));
        if (part.vertices.Create(weldedCount, format, stride, false, vertexWriteOnly)) {
            VertexBufferLock lock(&part.vertices, false);
            uint8_t* p = nullptr;
            if (lock.GetPointer(&p) && !welded.empty()) std::memcpy(p, welded.data(), welded.size());
        }
        if (part.indices.Create(static_cast<int>(indices.size()), false, indexWriteOnly)) {
            IndexBufferLock lock(&part.indices, false);
            uint16_t* p = nullptr;
            if (lock.GetPointer(&p) && !indices.empty())
                std::memcpy(p, indices.data(), indices.size() * sizeof(uint16_t));
        }
    }
}

// Fills only the arrays in memory; the shape's buffers are left to CreateShapeBuffers. A single
// write-only buffer in any part ends the call before anything is cleared, so an earlier shape
// stays.
void Mesh::BuildShape() {
    if (!shared) return;
    for (const MeshPart& part : shared->parts)
        if ((!part.vertices.IsEmpty() && part.vertices.IsWriteOnly()) ||
            (!part.indices.IsEmpty() && part.indices.IsWriteOnly()))
            return;

    // Gathered with 32-bit indices: the welded shape may fit 16 bits even
    // when the parts together hold more than 65535 positions.
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    for (MeshPart& part : shared->parts) {
        if (part.vertices.IsEmpty() || part.indices.IsEmpty()) continue;
        const int count = part.vertices.GetVertexCount();
        const int stride = part.vertices.GetStride();
        const int indexCount = part.indices.GetIndexCount();
        // The position is read from the first 12 bytes of a vertex, so a smaller stride cannot
        // hold one.
        if (count <= 0 || stride < 12 || indexCount < 0) continue;
        VertexBufferLock vlock(&part.vertices, false);
        IndexBufferLock ilock(&part.indices, false);
        const uint8_t* vp = nullptr;
        uint16_t* ip = nullptr;
        // A part counts only with both locks: indices without their
        // positions would point into the next part.
        if (!vlock.GetPointer(&vp) || !ilock.GetPointer(&ip)) continue;
        if (!IndicesBelow(ip, static_cast<size_t>(indexCount), static_cast<size_t>(count))) continue;
        // Indices count from the start of their own part, and base moves them to where that part
        // begins in the joint list. If 4 positions are already gathered, index 2 of the next part
        // becomes 6.
        const uint32_t base = static_cast<uint32_t>(positions.size());
        for (int i = 0; i < indexCount; ++i) indices.push_back(base + ip[i]);
        for (int v = 0; v < count; ++v) {
            Vector3 p;
            std::memcpy(&p, vp + static_cast<size_t>(v) * static_cast<size_t>(stride), sizeof p);
            positions.push_back(p);
        }
    }

    std::vector<Vector3> welded;
    // Welding over all parts together joins them where their positions match exactly. Vertices
    // that differ only in normal or texture coordinate become one.
    WeldPositionsAny(positions, welded, indices);
    // Cleared ahead of the size test, so a mesh too large for a shape does not keep the arrays of
    // an earlier one. 65536 positions still pass, since the highest index is then 65535.
    shared->shapePositions.clear();
    shared->shapeIndices.clear();
    // Past 16 bits the shape cannot be indexed: no shape rather than a wrong one.
    if (welded.size() > 65536 || indices.size() > 65535) return;
    shared->shapePositions = std::move(welded);
    shared->shapeIndices.reserve(indices.size());
    for (uint32_t i : indices) shared->shapeIndices.push_back(static_cast<uint16_t>(i));
}

void Mesh::CreateShapeBuffers() {
    if (!shared || shared->shapePositions.empty()) return;
    const std::vector<Vector3>& positions = shared->shapePositions;
    const std::vector<uint16_t>& indices = shared->shapeIndices;
    // Tested again because the arrays are open fields of the record and BuildShape is not the only
    // code able to fill them.
    if (positions.size() > 65536 || indices.size() > 65535) return;
    if (!IndicesBelow(indices.data(), indices.size(), positions.size())) return;

    if (!shared->shapeIndexBuffer.Create(static_cast<int>(indices.size()), false, false)) return;
    {
        IndexBufferLock lock(&shared->shapeIndexBuffer, false);
        uint16_t* p = nullptr;
        if (!lock.GetPointer(&p)) return;
        if (!indices.empty()) std::memcpy(p, indices.data(), indices.size() * sizeof(uint16_t));
    }
    if (!shared->shapeVertices.Create(static_cast<int>(positions.size()), ShapeVertexFormat(), 24, false, false))
        return;
    {
        // This lock has to end before GenerateVertexNormals, which locks both buffers itself.
        VertexBufferLock lock(&shared->shapeVertices, false);
        uint8_t* p = nullptr;
        if (!lock.GetPointer(&p)) return;
        // Each 24-byte vertex gets its position in the first 12 bytes. Zeroing first gives the
        // normal bytes a defined value even if GenerateVertexNormals returns early.
        std::memset(p, 0, positions.size() * 24);
        for (size_t i = 0; i < positions.size(); ++i) std::memcpy(p + i * 24, &positions[i], 12);
    }
    GenerateVertexNormals(shared->shapeVertices, shared->shapeIndexBuffer);
}

// Copies the parts alone: the name, the overrides and the shape of the source are not carried
// over. Write-only sources are ruled out before anything is created, and on a later failure the
// unfinished copy is destroyed with its unique_ptr.
std::unique_ptr<Mesh> Mesh::DeepCopy(bool readable) const {
    if (!shared) return nullptr;
    for (const MeshPart& part : shared->parts)
        if ((!part.vertices.IsEmpty() && part.vertices.IsWriteOnly()) ||
            (!part.indices.IsEmpty() && part.indices.IsWriteOnly()))
            return nullptr;

    auto copy = std::make_unique<Mesh>();
    for (const MeshPart& source : shared->parts) {
        MeshPart part;
        part.colour = source.colour;
        part.second = source.second;
        MeshPart& src = const_cast<MeshPart&>(source);  // locking does not change the data
        if (!src.vertices.IsEmpty()) {
            const int count = src.vertices.GetVertexCount();
            const int stride = src.vertices.GetStride();
            // A copy made with readable false gets write-only buffers, so it cannot itself be
            // deep-copied, welded or given a shape later.
            if (!part.vertices.Create(count, *src.vertices.GetFormat(), stride, false, !readable)) return nullptr;
            VertexBufferLock from(&src.vertices, false);
            VertexBufferLock to(&part.vertices, false);
            uint8_t* f = nullptr;
            uint8_t* t = nullptr;
            if (!from.GetPointer(&f) || !to.GetPointer(&t)) return nullptr;
            if (count > 0) std::memcpy(t, f, static_cast<size_t>(count) * static_cast<size_t>(stride));
        }
        if (!src.indices.IsEmpty()) {
            const int count = src.indices.GetIndexCount();
            if (!part.indices.Create(count, false, !readable)) return nullptr;
            IndexBufferLock from(&src.indices, false);
            IndexBufferLock to(&part.indices, false);
            uint16_t* f = nullptr;
            uint16_t* t = nullptr;
            if (!from.GetPointer(&f) || !to.GetPointer(&t)) return nullptr;
            if (count > 0) std::memcpy(t, f, static_cast<size_t>(count) * sizeof(uint16_t));
        }
        copy->shared->parts.push_back(part);
    }
    return copy;
}

// The list is built on the first call and lives on until exit, so callers may keep the reference.
const VertexFormat& PncFormat() {
    static const VertexFormat format = {{kElementFloat3, kUsagePosition},
                                        {kElementFloat3, kUsageNormal},
                                        {kElementPackedColour, kUsageColour}};
    return format;
}

const VertexFormat& Pnt2Format() {
    static const VertexFormat format = {{kElementFloat3, kUsagePosition},
                                        {kElementFloat3, kUsageNormal},
                                        {kElementFloat2, kUsageTexCoord}};
    return format;
}

const VertexFormat& ShapeVertexFormat() {
    static const VertexFormat format = {{kElementFloat3, kUsagePosition}, {kElementFloat3, kUsageNormal}};
    return format;
}

// Elements are taken as packed, with no padding between them: for Pnt2Format the sum is 12 + 12 +
// 8 = 32.
int GetVertexStride(const VertexFormat& format) {
    int stride = 0;
    for (const VertexElement& e : format) stride += VertexElementSize(e.type);
    return stride;
}

// Splits at the last dot and puts the suffix before it: skin.png splits into skin and png and
// becomes skin_norm.png. A name with no dot still ends in one, so skin becomes skin_norm. with the
// dot at its end.
std::string NormalMapName(const std::string& textureFile) {
    const size_t dot = textureFile.rfind('.');
    if (dot == std::string::npos) return textureFile + "_norm.";
    return textureFile.substr(0, dot) + "_norm." + textureFile.substr(dot + 1);
}
