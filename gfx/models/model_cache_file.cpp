/*
 * Turns a finished node tree into a flat byte stream and back. Writing goes through
 * BuildModelCacheBytes, which visits children before their parent and puts a node's mesh record
 * directly in front of the node record. Reading runs through ParseModelCache, which keeps finished
 * subtrees in a pending list until a later node names them as children, so both directions depend
 * on that order. The record readers return the number of bytes they used, with 0 meaning failure,
 * and the parser advances by that amount. Any failure gives up the whole cache, not just one
 * record.
 */
#include "gfx/models/model_cache_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/math/random.h"
#include "core/sys/file_utils.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_paths.h"
#include "platform/files.h"

namespace {

constexpr uint8_t kTagEnd = 0;
constexpr uint8_t kTagMesh = 1;
constexpr uint8_t kTagNode = 2;
// 256 * 2^20 = 268,435,456 bytes, the size limit handed to ReadModelFile.
constexpr size_t kMaxCacheBytes = size_t{256} << 20;

// ---------------------------------------------------------------------------
// Little-endian writing; every field is range-checked by the caller.

void PutU8(std::vector<uint8_t>& out, unsigned v) { out.push_back(static_cast<uint8_t>(v)); }

// Low byte first: 0x1234 becomes 34 12. Higher bits are dropped silently, which is why callers
// must check the range.
void PutU16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies the bit pattern instead of converting the value, so a float comes back from
// ByteReader::Float bit for bit.
void PutFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// A string with its one-byte length; false when it is too long for it.
bool PutString(std::vector<uint8_t>& out, const std::string& s) {
    // A length of 256 would be stored as 0, and the reader would then take the text itself for the
    // next fields.
    if (s.size() > 255) return false;
    PutU8(out, static_cast<unsigned>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    return true;
}

// ---------------------------------------------------------------------------
// Bounds-checked reading: a read past the end sets failed and yields zeros.

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Compares n with what is left instead of testing m_pos + n, which could wrap for a huge n.
    // m_pos never passes m_size, so the subtraction cannot go below zero.
    bool Has(size_t n) const { return !m_failed && n <= m_size - m_pos; }
    const uint8_t* Take(size_t n) {
        if (!Has(n)) {
            // The failure is sticky: every later read fails too, so a caller can read several
            // fields in a row and test Failed() once before using them.
            m_failed = true;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    unsigned U8() {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    unsigned U16() {
        const uint8_t* p = Take(2);
        return p ? static_cast<unsigned>(p[0] | (p[1] << 8)) : 0;
    }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        if (!p) return 0;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    float Float() {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string String() {
        const unsigned n = U8();
        const uint8_t* p = Take(n);
        // A failed read and a stored empty string both give "", so only Failed() tells them apart.
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    size_t Position() const { return m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Byte offsets of the packed colours in one vertex.
std::vector<size_t> ColourOffsets(const VertexFormat& format) {
    // Sums the element sizes in order: a colour that follows a single 12-byte element gets offset
    // 12.
    std::vector<size_t> offsets;
    size_t at = 0;
    for (const VertexElement& e : format) {
        if (e.type == kElementPackedColour) offsets.push_back(at);
        at += static_cast<size_t>(VertexElementSize(e.type));
    }
    return offsets;
}

// 0xAABBGGRR <-> 0xAARRGGBB: bytes 0 and 2 of the little-endian word.
void SwapColours(uint8_t* vertices, size_t count, size_t stride, const std::vector<size_t>& offsets) {
    // Nothing to do when the back end already uses the file's colour order. The swap is its own
    // inverse, so the writer and the reader call the same function.
    if (GfxPackedColorIsArgb() || offsets.empty()) return;
    for (size_t v = 0; v < count; ++v)
        for (size_t offset : offsets) {
            uint8_t* c = vertices + v * stride + offset;
            // The file colour 0xFF112233 lies in memory as 33 22 11 FF; swapped it is 11 22 33 FF,
            // the word 0xFF332211. Green and alpha stay in place.
            std::swap(c[0], c[2]);
        }
}

// Both values come straight from the file as integers, so they are checked before
// VertexElementSize or a buffer sees them.
bool KnownElement(const VertexElement& e) {
    return e.type >= kElementFloat1 && e.type <= kElementPackedColour && e.usage >= kUsagePosition &&
           e.usage <= kUsageTexCoord;
}

bool WriteTextureEntry(std::vector<uint8_t>& out, const Texture& texture) {
    const std::string name = texture.GetName();
    // The reader treats any non-zero byte as "has mipmaps".
    PutU8(out, !texture.IsEmpty() && texture.HasMipmaps() ? 255u : 0u);
    return PutString(out, name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Mesh record.

bool Mesh::WriteBinary(std::vector<uint8_t>& out) const {
    // ParseModelCache compares this name with the mesh name in the node record that follows, so
    // both must be written from the same shared->name.
    if (!PutString(out, shared ? shared->name : std::string())) return false;
    if (!shared || shared->parts.empty()) {
        PutU8(out, 0);
        return false;
    }
    // Counts are stored in 8 or 16 bits: a larger one would misalign every
    // later record, so such a mesh is not cached.
    if (shared->parts.size() > 255) return false;
    PutU8(out, static_cast<unsigned>(shared->parts.size()));
    for (const MeshPart& constPart : shared->parts) {
        MeshPart& part = const_cast<MeshPart&>(constPart);  // locks only read
        if (!WriteTextureEntry(out, part.colour) || !WriteTextureEntry(out, part.second)) return false;

        // A part without vertices is written with an empty format, count 0 and stride 0; the
        // reader then creates no vertex buffer for it.
        const VertexFormat format = part.vertices.IsEmpty() ? VertexFormat() : *part.vertices.GetFormat();
        const int count = part.vertices.IsEmpty() ? 0 : part.vertices.GetVertexCount();
        const int stride = part.vertices.IsEmpty() ? 0 : part.vertices.GetStride();
        // The format length is stored in bytes, 8 per element, in one byte: 31 elements give 248,
        // while 32 would give 256 and wrap to 0.
        if (format.size() > 31 || count < 0 || count > 65535 || stride < 0 || stride > 255) return false;
        // ReadBinary refuses a stride that differs from the format's, so such a part would produce
        // a cache that can't be loaded.
        if (count > 0 && stride != GetVertexStride(format)) return false;
        PutU8(out, static_cast<unsigned>(format.size() * 8));
        for (const VertexElement& e : format) {
            PutU32(out, static_cast<uint32_t>(e.type));
            PutU32(out, static_cast<uint32_t>(e.usage));
        }
        PutU16(out, static_cast<unsigned>(count));
        PutU8(out, static_cast<unsigned>(stride));
        if (count > 0) {
            VertexBufferLock lock(&part.vertices, false);
            const uint8_t* p = nullptr;
            if (!lock.GetPointer(&p)) return false;
            const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(stride);
            const size_t at = out.size();
            out.insert(out.end(), p, p + bytes);
            // Swaps the copy in out, leaving the locked vertex buffer as it was. The position is
            // kept as an index because insert may move the vector's storage.
            SwapColours(out.data() + at, static_cast<size_t>(count), static_cast<size_t>(stride),
                        ColourOffsets(format));
        }

        const int indexCount = part.indices.IsEmpty() ? 0 : part.indices.GetIndexCount();
        if (indexCount < 0 || indexCount > 65535) return false;
        PutU16(out, static_cast<unsigned>(indexCount));
        if (indexCount > 0) {
            IndexBufferLock lock(&part.indices, false);
            uint16_t* p = nullptr;
            if (!lock.GetPointer(&p)) return false;
            for (int i = 0; i < indexCount; ++i) PutU16(out, p[i]);
        }
    }
    // The shape data follows the last part and uses 16-bit counts as well.
    if (shared->shapePositions.size() > 65535 || shared->shapeIndices.size() > 65535) return false;
    PutU16(out, static_cast<unsigned>(shared->shapePositions.size()));
    for (const Vector3& p : shared->shapePositions) {
        PutFloat(out, p.x);
        PutFloat(out, p.y);
        PutFloat(out, p.z);
    }
    PutU16(out, static_cast<unsigned>(shared->shapeIndices.size()));
    for (uint16_t i : shared->shapeIndices) PutU16(out, i);
    return true;
}

// Returns the bytes used, or 0 on failure. Success can't be 0, since the name length and the part
// count alone take two bytes. A failure may leave the record half filled, so the caller has to
// drop the mesh.
size_t Mesh::ReadBinary(const uint8_t* data, size_t size, bool readable) {
    if (!shared) NewRecord();
    ByteReader in(data, size);
    shared->name = in.String();
    const unsigned partCount = in.U8();
    if (in.Failed()) return 0;
    // With no parts the record ends here: no shape counts follow.
    if (partCount == 0) return in.Position();

    // Clearing first makes every part start out fresh; resize alone would keep the existing ones
    // with their textures and buffers.
    shared->parts.clear();
    shared->parts.resize(partCount);
    for (MeshPart& part : shared->parts) {
        for (Texture* slot : {&part.colour, &part.second}) {
            const bool mipmaps = in.U8() != 0;
            const std::string name = in.String();
            if (in.Failed()) return 0;
            if (name.empty()) continue;
            // A cache names only textures inside data\; anything else is a damaged file.
            if (!IsModelTexturePath(name)) return 0;
            // A texture that does not load is not an error: the slot is released and the rest of
            // the mesh is still read.
            if (!slot->Load(name, kTextureAsFile, mipmaps, true)) slot->ReleaseData();
        }

        const unsigned formatBytes = in.U8();
        // Two 32-bit values per element, so 24 bytes mean three elements and a remainder means
        // damage.
        if (formatBytes % 8 != 0) return 0;
        VertexFormat format;
        for (unsigned i = 0; i < formatBytes / 8; ++i) {
            VertexElement e;
            e.type = static_cast<VertexElementType>(static_cast<int32_t>(in.U32()));
            e.usage = static_cast<VertexElementUsage>(static_cast<int32_t>(in.U32()));
            if (!KnownElement(e)) return 0;
            format.push_back(e);
        }
        const unsigned count = in.U16();
        const unsigned stride = in.U8();
        if (in.Failed()) return 0;
        if (count > 0) {
            // Checked before any vertex is copied, because SwapColours steps through the buffer by
            // stride with offsets taken from the format.
            if (stride == 0 || static_cast<int>(stride) != GetVertexStride(format)) return 0;
            const size_t bytes = size_t{count} * stride;
            // Taken before the buffer is created, so a truncated file fails without allocating it.
            const uint8_t* src = in.Take(bytes);
            if (!src) return 0;
            if (!part.vertices.Create(static_cast<int>(count), format, static_cast<int>(stride), false, !readable))
                return 0;
            VertexBufferLock lock(&part.vertices, false);
            uint8_t* dst = nullptr;
            if (!lock.GetPointer(&dst)) return 0;
            std::memcpy(dst, src, bytes);
            SwapColours(dst, count, stride, ColourOffsets(format));
        }

        const unsigned indexCount = in.U16();
        const uint8_t* src = in.Take(size_t{indexCount} * 2);
        // src may only be used after this test: it is null once any read has failed.
        if (in.Failed()) return 0;
        if (indexCount > 0) {
            std::vector<uint16_t> indices(indexCount);
            for (unsigned i = 0; i < indexCount; ++i) {
                indices[i] = static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8));
                // Each index must name a vertex of this part. With count 0 every index fails, so a
                // part can't have indices without vertices. Checking in a temporary array rejects
                // a bad list before the index buffer exists.
                if (indices[i] >= count) return 0;
            }
            if (!part.indices.Create(static_cast<int>(indexCount), false, !readable)) return 0;
            IndexBufferLock lock(&part.indices, false);
            uint16_t* dst = nullptr;
            if (!lock.GetPointer(&dst)) return 0;
            std::memcpy(dst, indices.data(), indices.size() * sizeof(uint16_t));
        }
    }

    const unsigned shapeCount = in.U16();
    // Three 4-byte floats per position.
    const uint8_t* positions = in.Take(size_t{shapeCount} * 12);
    const unsigned shapeIndexCount = in.U16();
    const uint8_t* shapeIndices = in.Take(size_t{shapeIndexCount} * 2);
    if (in.Failed()) return 0;
    shared->shapePositions.resize(shapeCount);
    for (unsigned i = 0; i < shapeCount; ++i) {
        ByteReader p(positions + 12 * size_t{i}, 12);
        // A braced list is evaluated left to right, so the three reads are sure to fill x, y and z
        // in file order. Function arguments would not give that guarantee.
        shared->shapePositions[i] = {p.Float(), p.Float(), p.Float()};
    }
    shared->shapeIndices.resize(shapeIndexCount);
    for (unsigned i = 0; i < shapeIndexCount; ++i) {
        shared->shapeIndices[i] = static_cast<uint16_t>(shapeIndices[2 * i] | (shapeIndices[2 * i + 1] << 8));
        if (shared->shapeIndices[i] >= shapeCount) return 0;
    }
    // Comes last, once every shape index is known to be below shapeCount.
    CreateShapeBuffers();
    return in.Position();
}

// ---------------------------------------------------------------------------
// Node record.

bool ModelNode::Write(std::vector<uint8_t>& out) const {
    PutU32(out, static_cast<uint32_t>(id));
    if (!PutString(out, name)) return false;
    // Written even when the node has no mesh record of its own in the file.
    if (!PutString(out, mesh.shared ? mesh.shared->name : std::string())) return false;
    if (children.size() > 255) return false;
    PutU8(out, static_cast<unsigned>(children.size()));
    // Children are stored by name only, in list order. Their own records came earlier in the
    // stream, and the parser links them by these names.
    for (const ModelNode* child : children)
        if (!PutString(out, child->name)) return false;
    // Only the current position and rotation are saved. The rest pose and the visible and hidden
    // flags are not, and Read makes the rest pose equal to the values stored here.
    PutFloat(out, position.x);
    PutFloat(out, position.y);
    PutFloat(out, position.z);
    for (float e : rotation.m) PutFloat(out, e);
    return true;
}

size_t ModelNode::Read(const uint8_t* data, size_t size, std::vector<std::string>& childNames) {
    ByteReader in(data, size);
    id = static_cast<int32_t>(in.U32());
    name = in.String();
    const std::string meshName = in.String();
    const unsigned childCount = in.U8();
    childNames.clear();
    // Stops at the first failed read, so a damaged count does not add a run of empty names.
    for (unsigned i = 0; i < childCount && !in.Failed(); ++i) childNames.push_back(in.String());
    Vector3 p;
    p.x = in.Float();
    p.y = in.Float();
    p.z = in.Float();
    Matrix3 r;
    for (float& e : r.m) e = in.Float();
    // One test covers all the reads above. The mesh name and the transform are applied only after
    // it passes.
    if (in.Failed()) return 0;
    if (!mesh.shared) mesh.NewRecord();
    // Keeps the name so that ParseModelCache can tell whether the mesh record it just read belongs
    // to this node.
    mesh.shared->name = meshName;
    SetPosition(p, true);
    SetRotation(r, true);
    return in.Position();
}

// ---------------------------------------------------------------------------
// Whole files.

namespace {

// The root is called with depth 1, so a tree of exactly MaxModelTreeDepth levels still passes. The
// parser applies the same limit when it reads.
bool WriteNodeRecords(const ModelNode& node, std::vector<uint8_t>& out, int depth) {
    if (depth > MaxModelTreeDepth) return false;
    for (const ModelNode* child : node.children)
        if (!WriteNodeRecords(*child, out, depth + 1)) return false;
    // Nodes without parts get no mesh record. WriteBinary returns false for an empty mesh, which
    // would abandon the whole cache.
    if (node.mesh.shared && !node.mesh.shared->parts.empty()) {
        PutU8(out, kTagMesh);
        if (!node.mesh.WriteBinary(out)) return false;
    }
    PutU8(out, kTagNode);
    return node.Write(out);
}

}  // namespace

// On failure out is left with a partial stream that must not be used. A model without a root gives
// 9 bytes: the 8-byte header and the end tag.
bool BuildModelCacheBytes(const ModelLoadResult& model, std::vector<uint8_t>& out) {
    out.clear();
    PutU32(out, static_cast<uint32_t>(ModelCacheMagic));
    PutFloat(out, model.randomId);
    if (model.root && !WriteNodeRecords(*model.root, out, 1)) return false;
    PutU8(out, kTagEnd);
    return true;
}

bool WriteModelCache(const std::string& cachePath, const ModelLoadResult& model) {
    if (cachePath.empty() || !IsSafeGamePath(cachePath)) return false;
    std::vector<uint8_t> bytes;
    // The bytes are built completely before anything on disk is touched, so a failed build creates
    // neither folder nor file.
    if (!BuildModelCacheBytes(model, bytes)) return false;
    CreateDirectoriesForPath(cachePath);
    return WriteFileAtomically(HostPath(cachePath), std::string(bytes.begin(), bytes.end()));
}

float ProbeModelCache(const std::string& cachePath) {
    uint8_t header[8];
    bool ok = false;
    if (FILE* f = OpenGameFile(cachePath, "rb")) {
        // Only the 8-byte header is read, so a probe stays cheap however large the model is.
        ok = std::fread(header, 1, sizeof header, f) == sizeof header;
        std::fclose(f);
    }
    if (ok) {
        ByteReader in(header, sizeof header);
        const int32_t magic = static_cast<int32_t>(in.U32());
        const float randomId = in.Float();
        if (magic == ModelCacheMagic) return randomId;
    }
    // A RandomInt() of 16384 gives about -0.5.
    return -(static_cast<float>(RandomInt()) / 32767.0f);
}

bool ReadModelCache(const std::string& cachePath, bool readable, ModelLoadResult& out) {
    std::string file;
    // The size test comes first because the header reader below is told it has 8 bytes.
    if (!ReadModelFile(cachePath, kMaxCacheBytes, &file) || file.size() < 8) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    ByteReader header(bytes, 8);
    if (static_cast<int32_t>(header.U32()) != ModelCacheMagic) return false;
    return ParseModelCache(bytes + 8, file.size() - 8, readable, out);
}

bool ParseModelCache(const uint8_t* data, size_t size, bool readable, ModelLoadResult& out) {
    // Nodes read so far that have no parent yet, in order, findable by name.
    std::list<ModelNode*> pending;
    // Holds list iterators, which stay valid while other nodes are added to or erased from
    // pending. Names need not be unique, hence a queue for each name.
    std::unordered_map<std::string, std::deque<std::list<ModelNode*>::iterator>> pendingByName;
    std::unordered_map<const ModelNode*, int> height;  // levels of each pending subtree
    // The last mesh read, waiting for the node record that carries the same name.
    std::unique_ptr<Mesh> pendingMesh;

    auto fail = [&]() {
        // Frees whole subtrees, since a node that was already linked is owned by its parent. A
        // node not yet in pending has to be freed by the code that calls this.
        for (ModelNode* node : pending) FreeModelNode(node);
        return false;
    };

    size_t at = 0;
    for (;;) {
        // Running out of data before the end tag is a failure, so a file cut off between two
        // records is refused.
        if (at >= size) return fail();
        const uint8_t tag = data[at++];
        if (tag == kTagMesh) {
            pendingMesh = std::make_unique<Mesh>();
            const size_t used = pendingMesh->ReadBinary(data + at, size - at, readable);
            if (used == 0) return fail();
            at += used;
        } else if (tag == kTagNode) {
            ModelNode* node = AllocModelNode();
            if (!node) return fail();
            std::vector<std::string> childNames;
            const size_t used = node->Read(data + at, size - at, childNames);
            if (used == 0) {
                FreeModelNode(node);
                return fail();
            }
            at += used;
            if (pendingMesh && pendingMesh->shared->name == node->mesh.shared->name) {
                node->mesh = *pendingMesh;
                pendingMesh.reset();
            }
            int levels = 1;
            for (const std::string& childName : childNames) {
                auto named = pendingByName.find(childName);
                // A child must come before its parent in the stream; a name that is not pending
                // means damage.
                if (named == pendingByName.end() || named->second.empty()) {
                    // Also frees the children linked to this node so far, which are no longer in
                    // pending.
                    FreeModelNode(node);
                    return fail();
                }
                const auto it = named->second.front();
                // The queue entry must go along with the list entry, or the map would keep an
                // iterator to an erased element.
                named->second.pop_front();
                ModelNode* child = *it;
                pending.erase(it);
                // A leaf counts as 1 level; a node with children of 1 and 3 levels gets 4.
                levels = std::max(levels, height[child] + 1);
                height.erase(child);
                node->AddChild(child);
            }
            // Tree walks recurse: a deeper tree is refused rather than risked.
            if (levels > MaxModelTreeDepth) {
                FreeModelNode(node);
                return fail();
            }
            height[node] = levels;
            pending.push_back(node);
            pendingByName[node->name].push_back(std::prev(pending.end()));
        } else if (tag == kTagEnd) {
            // More than one node without a parent is a forest, not a single model tree.
            if (pending.size() > 1) return fail();
            // The root passes to the caller only here. If the stream held no nodes, out.root keeps
            // its earlier value and the call still succeeds.
            if (pending.size() == 1) out.root = pending.front();
            return true;
        } else {
            return fail();
        }
    }
}
