// The .tSegs segment cache: the segments of the three levels, their
// rectangles, the level vertex copies, the four grids and the height
// statistics, binary little-endian. Written once per build through a
// temporary file; read with every count and index checked against what it
// feeds, so that a damaged file means a rebuild, never a broken terrain.
#include <cmath>
#include <cstring>

#include "core/sys/file_utils.h"
#include "core/sys/threads.h"
#include "physics/cache_text.h"
#include "scene/terrain.h"

namespace {

// Turns a built terrain into one run of bytes and back. Saving goes from WriteSegmentCache to
// BuildSegmentCacheBytes, which refuses lists whose sizes disagree and then lays the fields down
// through a Writer; loading goes from ReadSegmentCache to ParseSegmentCache, which runs
// ParseSegmentCacheInto with its Reader on a cleared terrain. The fields carry no tags, so both
// sides have to keep the same order and widths. The number here comes first in the bytes and any
// other value is refused, so a change of layout needs a new one.
constexpr uint32_t kFormat = 24;
// No mesh record of a terrain segment comes near this.
constexpr uint32_t kMaxRecordBytes = 16u << 20;
constexpr size_t kMaxCacheBytes = 256u << 20;

// U16, U32 and F32 put the lowest byte first whatever the byte order of the machine. U16 keeps
// only the low 16 bits: 65537 would be stored as 1, which is why BuildSegmentCacheBytes holds its
// counts to 0xFFFF beforehand.
class Writer {
public:
    void U16(unsigned v) { Bytes({uint8_t(v), uint8_t(v >> 8)}); }
    void U32(uint32_t v) { Bytes({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Raw(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
    std::string out;

private:
    void Bytes(std::initializer_list<uint8_t> b) { out.append(b.begin(), b.end()); }
};

// Walks a block it does not own, so the data has to outlive it. Failure is sticky: after a read
// past the end, U16, U32 and F32 give 0, so a caller can read on and ask Failed before it relies
// on a value for which 0 would pass.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Also 0 after a failure, so 0 alone does not mean that everything was read; the closing check
    // of ParseSegmentCacheInto asks Failed as well.
    size_t Left() const { return m_failed ? 0 : m_size - m_pos; }
    const uint8_t* Take(size_t n) {
        // m_pos never passes m_size, so the subtraction cannot wrap, while m_pos + n could for a
        // huge n. With 10 bytes and m_pos at 8, Take(4) fails because 4 > 2.
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    uint32_t U16() {
        const uint8_t* p = Take(2);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 : 0;
    }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    float F32() {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // count little-endian floats; false (and failed) when one is not finite.
    bool Floats(float* out, size_t count) {
        const uint8_t* p = Take(count * 4);
        if (!p) return false;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t bits = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
                                  uint32_t(p[4 * i + 3]) << 24;
            std::memcpy(&out[i], &bits, 4);
            // One bad value fails the whole reader, but the loop runs on and still fills out to
            // its end.
            if (!std::isfinite(out[i])) m_failed = true;
        }
        return !m_failed;
    }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

bool FiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A stored segment must be a terrain mesh: no part, or one part of
// terrain vertices.
bool IsTerrainSegment(const Mesh& mesh) {
    if (!mesh.shared) return false;
    if (mesh.shared->parts.size() > 1) return false;
    for (const MeshPart& part : mesh.shared->parts) {
        if (part.vertices.IsEmpty() || part.indices.IsEmpty()) return false;
        if (part.vertices.GetStride() != static_cast<int>(sizeof(TerrainVertex))) return false;
        VertexFormat format;
        // The stored format is compared element by element with the terrain's own, since a
        // matching stride alone would admit a different arrangement of the same size.
        MakeTerrainVertexFormat(&format);
        const VertexFormat* stored = part.vertices.GetFormat();
        if (!stored || stored->size() != format.size()) return false;
        for (size_t i = 0; i < format.size(); ++i)
            if ((*stored)[i].type != format[i].type || (*stored)[i].usage != format[i].usage) return false;
        if (part.colour.IsEmpty() == false || part.second.IsEmpty() == false) return false;
    }
    for (const Vector3& p : mesh.shared->shapePositions)
        if (!FiniteVector(p)) return false;
    return true;
}

}  // namespace

// BuildSegmentCacheBytes takes the lock again, so it has to be one that the same thread can hold
// twice. No file is written when the lists are refused.
bool Terrain::WriteSegmentCache(const std::string& path) {
    ScopedLock render(g_RenderLock);
    std::string bytes;
    return BuildSegmentCacheBytes(&bytes) && WriteCacheFile(path, bytes);
}

bool Terrain::BuildSegmentCacheBytes(std::string* out) {
    ScopedLock render(g_RenderLock);
    // Level 0 sets the count for all: it is stored once, and the reader takes that many segments
    // for each level and that many rectangles.
    const size_t n = levelSegments[0].size();
    if (n > 0xFFFF || segmentRects.size() != n) return false;
    for (const std::vector<Mesh>& level : levelSegments)
        if (level.size() != n) return false;
    for (const std::vector<TerrainVertex>& v : levelVertices)
        if (v.size() > 0xFFFF) return false;
    if (groundMaterialGrid.size() != GridCells || normalGrid.size() != GridCells || heightGrid.size() != GridCells ||
        cellSegmentGrid.size() != GridCells)
        return false;

    Writer w;
    // The four grids alone are 1.5 MB: room for them at once, not a chain
    // of growing copies.
    w.out.reserve(size_t{GridCells} * 4 * 6 + 4096);
    w.U32(kFormat);
    w.U32(GridSize);
    for (float f : {minX, maxX, minY, maxY}) w.F32(f);
    for (float f : transform.m) w.F32(f);
    w.U16(static_cast<unsigned>(n));
    std::vector<uint8_t> record;
    for (const std::vector<Mesh>& level : levelSegments)
        for (const Mesh& mesh : level) {
            record.clear();
            // A mesh without parts is stored as its name and no part.
            const bool written = mesh.WriteBinary(record);
            if (!written && mesh.shared && !mesh.shared->parts.empty()) return false;
            // The reader refuses longer records, so a cache holding one would be written but never
            // accepted.
            if (record.size() > kMaxRecordBytes) return false;
            w.U32(static_cast<uint32_t>(record.size()));
            w.Raw(record.data(), record.size());
        }
    for (const SegmentRect& r : segmentRects)
        for (float f : {r.minX, r.maxX, r.minY, r.maxY}) w.F32(f);
    for (const std::vector<TerrainVertex>& v : levelVertices) {
        w.U16(static_cast<unsigned>(v.size()));
        for (const TerrainVertex& t : v)
            for (float f : {t.position.x, t.position.y, t.position.z, t.normal.x, t.normal.y, t.normal.z, t.material})
                w.F32(f);
    }
    for (float f : groundMaterialGrid) w.F32(f);
    for (const Vector3& v : normalGrid)
        for (float f : {v.x, v.y, v.z}) w.F32(f);
    for (float f : heightGrid) w.F32(f);
    // A cell without a segment, -1, goes out as 0xFFFFFFFF and turns back into -1 through the
    // reader's cast.
    for (int32_t i : cellSegmentGrid) w.U32(static_cast<uint32_t>(i));
    for (float f : {minHeight, meanHeight, maxHeight}) w.F32(f);
    *out = std::move(w.out);
    return true;
}

bool Terrain::ReadSegmentCache(const std::string& path) {
    ScopedLock render(g_RenderLock);
    std::string bytes;
    if (ReadFileLimited(path, kMaxCacheBytes, &bytes) != FileReadResult::kRead) {
        Clear();
        return false;
    }
    return ParseSegmentCache(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The parser fills the members directly and appends segments with push_back, so the terrain is
// cleared before it starts, and again after a failure that may have come halfway.
bool Terrain::ParseSegmentCache(const uint8_t* data, size_t size) {
    ScopedLock render(g_RenderLock);
    Clear();
    if (!ParseSegmentCacheInto(data, size)) {
        // Nothing half read survives: the build starts from empty lists.
        Clear();
        return false;
    }
    return true;
}

bool Terrain::ParseSegmentCacheInto(const uint8_t* data, size_t size) {
    Reader in(data, size);
    if (in.U32() != kFormat || in.U32() != GridSize) return false;
    float rect[4];
    if (!in.Floats(rect, 4)) return false;
    minX = rect[0];
    maxX = rect[1];
    minY = rect[2];
    maxY = rect[3];
    sizeX = maxX - minX;
    sizeY = maxY - minY;
    // The rectangle always holds the origin and has an area.
    if (!(minX <= 0.0f && maxX >= 0.0f && minY <= 0.0f && maxY >= 0.0f && sizeX > 0.0f && sizeY > 0.0f)) return false;
    if (!in.Floats(transform.m, 16)) return false;
    const unsigned n = in.U16();
    int nx = 0, ny = 0;
    GetSegmentCounts(&nx, &ny);
    // A failed U16 gives 0, which would pass the limit, so Failed is asked too. The same holds for
    // the record length below.
    if (in.Failed() || n > static_cast<unsigned>(nx * ny)) return false;

    for (std::vector<Mesh>& level : levelSegments) {
        level.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            const uint32_t length = in.U32();
            if (in.Failed() || length > kMaxRecordBytes || length > in.Left()) return false;
            const uint8_t* bytes = in.Take(length);
            Mesh mesh;
            // ReadBinary has to use up exactly the stored length; a record that stops short of it
            // is refused even if its mesh looks whole.
            if (!bytes || mesh.ReadBinary(bytes, length, false) != length || !IsTerrainSegment(mesh)) return false;
            level.push_back(mesh);
        }
    }
    // Level-0 segments are what collides: each needs its shape.
    for (const Mesh& mesh : levelSegments[0])
        if (!mesh.shared->parts.empty() && mesh.shared->shapeIndices.empty()) return false;

    segmentRects.resize(n);
    for (SegmentRect& r : segmentRects) {
        float f[4];
        if (!in.Floats(f, 4)) return false;
        r = SegmentRect{f[0], f[1], f[2], f[3]};
        if (!(r.minX < r.maxX && r.minY < r.maxY)) return false;
    }
    for (std::vector<TerrainVertex>& v : levelVertices) {
        const unsigned count = in.U16();
        // The room is checked before the resize, so a damaged count cannot ask for vertices that
        // the remaining bytes could not fill.
        if (in.Failed() || size_t{count} * sizeof(TerrainVertex) > in.Left()) return false;
        v.resize(count);
        for (TerrainVertex& t : v) {
            float f[7];
            if (!in.Floats(f, 7)) return false;
            t = TerrainVertex{Vector3{f[0], f[1], f[2]}, Vector3{f[3], f[4], f[5]}, f[6]};
        }
    }
    // Each cell takes six values of 4 bytes: one material, three for the normal, one height and
    // one segment. All of them must be present before the grids are allocated.
    if (in.Left() < size_t{GridCells} * 4 * 6) return false;
    groundMaterialGrid.resize(GridCells);
    normalGrid.resize(GridCells);
    heightGrid.resize(GridCells);
    cellSegmentGrid.resize(GridCells);
    if (!in.Floats(groundMaterialGrid.data(), GridCells)) return false;
    // Floats writes three values starting at &v.x, which relies on x, y and z lying side by side
    // in Vector3.
    for (Vector3& v : normalGrid)
        if (!in.Floats(&v.x, 3)) return false;
    if (!in.Floats(heightGrid.data(), GridCells)) return false;
    for (int32_t& cell : cellSegmentGrid) {
        cell = static_cast<int32_t>(in.U32());
        // Used as an index into the segments by the fast ray cast.
        if (cell < -1 || cell >= static_cast<int32_t>(n)) return false;
    }
    float stats[3];
    if (!in.Floats(stats, 3)) return false;
    minHeight = stats[0];
    meanHeight = stats[1];
    maxHeight = stats[2];
    // Nothing may follow.
    return !in.Failed() && in.Left() == 0;
}
