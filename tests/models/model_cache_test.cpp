/*
 * Checks the binary model cache from both directions. A text model is read, which leaves a cache
 * file behind, and that file is parsed, rebuilt and compared with the source tree and its bytes.
 * The parser is also fed streams assembled by hand from the small record helpers, valid ones as
 * well as ones broken in a single respect. A cache file is an eight-byte header followed by tagged
 * records; the parser receives the records alone, while the file reader takes the whole file. A
 * successful parse hands its node tree to the caller, who must free it, and several tests compare
 * the pool's node count to prove that nothing is left over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/models/mesh.h"
#include "gfx/models/model_cache_file.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_paths.h"
#include "gfx/models/text_model.h"
#include "model_test_support.h"

namespace {

// Reading kPath as text also writes kCache, so tests that need a real cache file start with
// ReadTextModel.
const char kPath[] = "data\\models\\small.mbm";
const char kCache[] = "gen\\data\\models\\small.bmbm";

// Builds little-endian byte streams; each append returns the object itself, so a record reads as
// one chain in file order. U32 splits into two U16 and those into bytes, low half first: 1333 is
// 0x535 and becomes 35 05 00 00.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U8(unsigned v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    // Copies the float's bit pattern and not its value: 0.25f is 0x3E800000 and is stored as 00 00
    // 80 3E.
    Bytes& F(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
    // One length byte and then the characters, with no terminator. The length is cut to eight
    // bits, so strings passed here must stay below 256 characters.
    Bytes& Str(const std::string& s) {
        U8(static_cast<unsigned>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Add(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

// One part of a mesh record; defaults describe a valid PNT2 triangle.
struct PartLayout {
    std::string colour;
    // Pairs of element type and usage. Each pair takes 8 bytes in the record, so three pairs give
    // the 24 of formatBytes. The sizes and counts are separate fields so that a case can make one
    // of them disagree with the data.
    std::vector<std::pair<int32_t, int32_t>> elements = {{2, 0}, {2, 1}, {1, 3}};
    unsigned formatBytes = 24;
    unsigned vertexCount = 3;
    unsigned stride = 32;
    std::vector<unsigned> indices = {0, 1, 2};
    unsigned shapeCount = 3;
    std::vector<unsigned> shapeIndices = {0, 1, 2};
};

// Writes a mesh with a single part. Lengths follow the layout's own counts, so a changed count
// alters the amount of data as well, except for formatBytes, which is written as given while the
// elements are written in full.
Bytes MeshRecord(const std::string& name, const PartLayout& p) {
    Bytes r;
    r.Str(name).U8(1);
    // The byte before the colour name is 0 when there is no texture and 255 when there is one. The
    // second texture is left empty throughout.
    r.U8(p.colour.empty() ? 0 : 255).Str(p.colour).U8(0).Str("");
    r.U8(p.formatBytes);
    for (const auto& e : p.elements) r.U32(static_cast<uint32_t>(e.first)).U32(static_cast<uint32_t>(e.second));
    r.U16(p.vertexCount).U8(p.stride);
    // Filler whose values do not matter, only its length: 3 vertices of 32 bytes make 96 bytes.
    for (unsigned i = 0; i < p.vertexCount * p.stride; ++i) r.U8(i % 7);
    r.U16(static_cast<unsigned>(p.indices.size()));
    for (unsigned i : p.indices) r.U16(i);
    r.U16(p.shapeCount);
    for (unsigned i = 0; i < p.shapeCount * 3; ++i) r.F(static_cast<float>(i));
    r.U16(static_cast<unsigned>(p.shapeIndices.size()));
    for (unsigned i : p.shapeIndices) r.U16(i);
    return r;
}

// Children are referred to by name only, so their own records have to come earlier in the stream.
Bytes NodeRecord(const std::string& name, const std::string& mesh, const std::vector<std::string>& children) {
    Bytes r;
    r.U32(0).Str(name).Str(mesh).U8(static_cast<unsigned>(children.size()));
    for (const std::string& c : children) r.Str(c);
    for (int i = 0; i < 3; ++i) r.F(0);
    // The elements 0, 4 and 8 are the diagonal of a 3x3 matrix, which makes this the identity
    // rotation.
    for (int i = 0; i < 9; ++i) r.F(i % 4 == 0 ? 1.0f : 0.0f);
    return r;
}

// Records after the header: tag 1 mesh, tag 2 node, tag 0.
Bytes OneNodeFile(const PartLayout& part) {
    Bytes b;
    b.U8(1).Add(MeshRecord("M", part)).U8(2).Add(NodeRecord("N", "M", {})).U8(0);
    return b;
}

bool Parse(const std::vector<uint8_t>& bytes, ModelLoadResult* out) {
    return ParseModelCache(bytes.data(), bytes.size(), true, *out);
}

// Walks both trees in step. The memcmp calls demand identical bits, with no tolerance, because the
// cache stores floats unrounded. The child counts must be asserted first, since the loop tests
// only the first list for its end. A failed ASSERT leaves just this call, and the caller goes on
// with the next sibling.
void ExpectSameTree(ModelNode* a, ModelNode* b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(std::memcmp(&a->position, &b->position, sizeof a->position), 0);
    EXPECT_EQ(std::memcmp(&a->rotation, &b->rotation, sizeof a->rotation), 0);
    EXPECT_EQ(a->mesh.shared->name, b->mesh.shared->name);
    ASSERT_EQ(a->children.size(), b->children.size());
    for (auto i = a->children.begin(), j = b->children.begin(); i != a->children.end(); ++i, ++j)
        ExpectSameTree(*i, *j);
}

}  // namespace

using ModelCacheTest = ModelTest;

TEST_F(ModelCacheTest, RoundTripRebuildsTheSameTreeAndTheSameBytes) {
    WritePng("data\\models\\skin.png");
    WriteGameFile(kPath, SmallModelText("0.1"));
    ModelLoadResult text;
    ASSERT_TRUE(ReadTextModel(kPath, true, text, true));
    // The probe reads the id from the header without building a model; finding it here also shows
    // that the text reader wrote the cache file.
    EXPECT_EQ(ProbeModelCache(kCache), 0.1f);  // the same float both ways

    ModelLoadResult cached;
    cached.randomId = 0.1f;  // the caller's, as the text reader passes it
    ASSERT_TRUE(ReadModelCache(kCache, true, cached));
    ExpectSameTree(text.root, cached.root);
    MeshPart& part = cached.root->mesh.shared->parts[0];
    EXPECT_EQ(part.colour.GetName(), "data\\models\\skin.png");
    EXPECT_TRUE(part.colour.HasMipmaps());
    EXPECT_FALSE(part.vertices.IsWriteOnly());
    EXPECT_EQ(part.vertices.GetVertexCount(), 3);
    // Asserted before the loop, which indexes both formats up to the same size.
    ASSERT_EQ(part.vertices.GetFormat()->size(), Pnt2Format().size());
    for (size_t i = 0; i < Pnt2Format().size(); ++i) {
        EXPECT_EQ((*part.vertices.GetFormat())[i].type, Pnt2Format()[i].type);
        EXPECT_EQ((*part.vertices.GetFormat())[i].usage, Pnt2Format()[i].usage);
    }
    EXPECT_EQ(cached.root->mesh.shared->shapeIndices, text.root->mesh.shared->shapeIndices);
    EXPECT_FALSE(cached.root->mesh.shared->shapeVertices.IsEmpty());
    // A node record holds one position only, so the reader has to fill the rest pose from it too.
    EXPECT_EQ(cached.root->restPosition.x, cached.root->position.x);

    std::vector<uint8_t> again;
    // Building from the parsed model must reproduce the file exactly, header included. That
    // catches a field lost on reading even if no expectation above looks at it.
    ASSERT_TRUE(BuildModelCacheBytes(cached, again));
    const std::string file = ReadGameFile(kCache);
    EXPECT_EQ(std::string(again.begin(), again.end()), file);
    FreeModelNode(text.root);
    FreeModelNode(cached.root);
}

TEST_F(ModelCacheTest, RecordsArePostOrderWithMeshesBeforeTheirNodes) {
    ModelNode* root = AllocModelNode();
    ModelNode* child = AllocModelNode();
    root->name = "R";
    child->name = "C";
    root->AddChild(child);
    child->mesh.shared->name = "CM";
    child->mesh.shared->parts.resize(2);
    // One vertex of eight floats and a triangle that uses it three times are enough for a part
    // that can be written.
    FillPart(child->mesh.shared->parts[0], {{0, 0, 0, 0, 0, 1, 0, 0}}, {0, 0, 0});
    FillPart(child->mesh.shared->parts[1], {{0, 0, 0, 0, 0, 1, 0, 0}}, {0, 0, 0});
    root->mesh.shared->name = "empty";  // no parts: no mesh record

    ModelLoadResult model;
    model.root = root;
    model.randomId = 0.75f;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildModelCacheBytes(model, bytes));
    Bytes expected;
    // The header: 1333 and then the model's random id, four bytes each.
    expected.U32(1333).F(0.75f);
    std::vector<uint8_t> meshRecord;
    // The mesh record comes from the mesh's own writer, so this test settles the order and tags of
    // the records and not the layout inside a mesh.
    ASSERT_TRUE(child->mesh.WriteBinary(meshRecord));
    expected.U8(1);
    expected.b.insert(expected.b.end(), meshRecord.begin(), meshRecord.end());
    expected.U8(2).Add(NodeRecord("C", "CM", {})).U8(2).Add(NodeRecord("R", "empty", {"C"})).U8(0);
    EXPECT_EQ(bytes, expected.b);

    ModelLoadResult back;
    // Skips the eight header bytes, which the record parser does not expect.
    ASSERT_TRUE(ParseModelCache(bytes.data() + 8, bytes.size() - 8, false, back));
    EXPECT_EQ(back.root->mesh.shared->name, "empty");  // the name without a record
    EXPECT_TRUE(back.root->mesh.shared->parts.empty());
    EXPECT_EQ(back.root->children.front()->mesh.shared->parts.size(), 2u);
    FreeModelNode(back.root);
    FreeModelNode(root);
}

TEST_F(ModelCacheTest, HeaderOnlyEmptyAndForeignFiles) {
    ModelLoadResult out;
    std::vector<uint8_t> endOnly = {0};
    // An end tag alone is a valid stream and yields success with a null root, so success by itself
    // does not promise a tree.
    EXPECT_TRUE(Parse(endOnly, &out));
    EXPECT_EQ(out.root, nullptr);

    WriteGameFile(kCache, "");
    EXPECT_FALSE(ReadModelCache(kCache, true, out));
    const float probe = ProbeModelCache(kCache);
    // A probe without a usable header answers from -1 to 0, which cannot equal a positive id.
    EXPECT_LE(probe, 0.0f);
    EXPECT_GE(probe, -1.0f);
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    WriteGameFile(kCache, std::string("\x35\x05\x00\x00\x00\x00\x80\x3e", 8));  // 1333, 0.25, no records
    EXPECT_EQ(ProbeModelCache(kCache), 0.25f);
    EXPECT_FALSE(ReadModelCache(kCache, true, out));  // no end tag
    // The first number is 1334 here, one too high. The end tag is present, so the header alone
    // causes the refusal.
    WriteGameFile(kCache, std::string("\x36\x05\x00\x00\x00\x00\x80\x3e\x00", 9));
    EXPECT_LE(ProbeModelCache(kCache), 0.0f);
    EXPECT_FALSE(ReadModelCache(kCache, true, out));
    EXPECT_LE(ProbeModelCache("gen\\missing.bmbm"), 0.0f);
}

TEST_F(ModelCacheTest, PackedColoursAreStoredInOneOrderForBothPrograms) {
    WriteGameFile(kPath, SmallModelText("0.3"));
    // The setting belongs to the null device and decides the channel order of packed colours until
    // it is changed again.
    NullSetPackedColorIsArgb(false);  // written by the OpenGL program
    ModelLoadResult gl;
    ASSERT_TRUE(ReadTextModel(kPath, true, gl, false));
    const std::string file = ReadGameFile(kCache);
    // 1, 0.5, 0.25, 1 is stored 0xFFFF7F3F whatever wrote it.
    EXPECT_NE(file.find(std::string("\x3f\x7f\xff\xff", 4)), std::string::npos);
    // The same colour with the first and third channels exchanged must not appear. Channels are
    // cut and not rounded: 0.5 * 255 = 127.5 gives 0x7F, and 0.25 * 255 = 63.75 gives 0x3F.
    EXPECT_EQ(file.find(std::string("\xff\x7f\x3f\xff", 4)), std::string::npos);

    NullSetPackedColorIsArgb(true);  // read by the Direct3D program
    ModelLoadResult d3d;
    ASSERT_TRUE(ReadModelCache(kCache, true, d3d));
    MeshPart& part = d3d.root->children.front()->mesh.shared->parts[0];
    VertexBufferLock lock(&part.vertices, false);
    uint8_t* p = nullptr;
    ASSERT_TRUE(lock.GetPointer(&p));
    uint32_t colour;
    // The packed colour starts at byte 24 of the vertex. It is copied out because p is a plain
    // byte pointer.
    std::memcpy(&colour, p + 24, 4);
    EXPECT_EQ(colour, 0xFFFF7F3Fu);
    // The lock was given a pointer to part.vertices, so it is released before the tree that holds
    // the part is freed.
    lock.Unlock();
    FreeModelNode(gl.root);
    FreeModelNode(d3d.root);
}

// Counts and name lengths have one byte and vertex counts two. A value past the field would wrap,
// 256 to 0 and 65536 to 0, and the reader would lose its place, so the writer has to refuse.
TEST_F(ModelCacheTest, CountsPastTheirFieldsAreNotWritten) {
    std::vector<uint8_t> out;
    {
        Mesh many;
        many.shared->parts.resize(256);
        EXPECT_FALSE(many.WriteBinary(out));
    }
    {
        Mesh longName;
        longName.shared->name.assign(256, 'x');
        longName.shared->parts.resize(1);
        EXPECT_FALSE(longName.WriteBinary(out));
    }
    {
        Mesh big;
        big.shared->name = "big";
        big.shared->parts.resize(1);
        ASSERT_TRUE(big.shared->parts[0].vertices.Create(65536, Pnt2Format(), 32, false, false));
        EXPECT_FALSE(big.WriteBinary(out));
    }
    ModelNode* root = AllocModelNode();
    for (int i = 0; i < 256; ++i) root->AddChild(AllocModelNode());
    ModelLoadResult model;
    model.root = root;
    // Earlier content makes it visible whether a refused write has touched the file.
    WriteGameFile(kCache, "old");
    EXPECT_FALSE(WriteModelCache(kCache, model));
    EXPECT_EQ(ReadGameFile(kCache), "old");  // the older file stays
    FreeModelNode(root);
    // The first .. returns to the starting folder and the second one leaves it.
    EXPECT_FALSE(WriteModelCache("gen\\..\\..\\x.bmbm", ModelLoadResult()));
}

// An empty string is the refusal. It is the answer for a path that climbs with .., starts at a
// root, names a drive or is itself empty.
TEST_F(ModelCacheTest, CachePathsStayInsideGen) {
    EXPECT_EQ(ModelCachePath("data\\models\\characters\\heroFT.mbm"), "gen\\data\\models\\characters\\heroFT.bmbm");
    EXPECT_EQ(ModelCachePath("data\\..\\..\\x.mbm"), "");
    EXPECT_EQ(ModelCachePath("\\x.mbm"), "");
    EXPECT_EQ(ModelCachePath("C:\\x.mbm"), "");
    EXPECT_EQ(ModelCachePath(""), "");
}

TEST_F(ModelCacheTest, ModelFilesAreReadWholeUpToTheirLimit) {
    WriteGameFile("gen\\ten.bin", std::string("0123456789"));
    std::string bytes = "stale";
    // The limit is inclusive: ten bytes pass with a limit of 10, and the earlier content of the
    // string is replaced.
    EXPECT_TRUE(ReadModelFile("gen\\ten.bin", 10, &bytes));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(ReadModelFile("gen\\ten.bin", 9, &bytes));  // one byte over: refused, nothing kept
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(ReadModelFile("gen\\missing.bin", 100, &bytes));
    WriteGameFile("gen\\empty.bin", std::string());
    // An empty file counts as read, even with a limit of 0, unlike a missing one.
    EXPECT_TRUE(ReadModelFile("gen\\empty.bin", 0, &bytes));
}

TEST_F(ModelCacheTest, TableOfBrokenRecords) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
    };
    // Starts from the valid layout, lets the case change it and wraps the result in a complete
    // one-node stream, so a refusal can be traced to that change.
    auto with = [](auto change) {
        PartLayout p;
        change(p);
        return OneNodeFile(p);
    };
    std::vector<Case> cases;
    cases.push_back({"valid", with([](PartLayout&) {}), true});
    cases.push_back({"stride not the format's", with([](PartLayout& p) { p.stride = 28; }), false});
    cases.push_back({"zero stride", with([](PartLayout& p) { p.stride = 0; }), false});
    cases.push_back({"unknown element type", with([](PartLayout& p) { p.elements[2].first = 5; }), false});
    cases.push_back({"unknown usage", with([](PartLayout& p) { p.elements[0].second = 9; }), false});
    // 20 bytes would be two and a half elements of 8 bytes.
    cases.push_back({"format size not whole elements", with([](PartLayout& p) { p.formatBytes = 20; }), false});
    // With three vertices the highest valid index is 2.
    cases.push_back({"index past the vertices", with([](PartLayout& p) { p.indices = {0, 1, 3}; }), false});
    cases.push_back({"indices without vertices", with([](PartLayout& p) { p.vertexCount = 0; }), false});
    cases.push_back({"shape index past the shape", with([](PartLayout& p) { p.shapeIndices = {0, 3, 1}; }), false});
    cases.push_back({"texture outside data", with([](PartLayout& p) { p.colour = "..\\secret.png"; }), false});
    cases.push_back({"texture with a drive", with([](PartLayout& p) { p.colour = "C:\\x.png"; }), false});
    {
        Bytes b;
        // Neither node is named as a child by the other, so both would be roots.
        b.U8(2).Add(NodeRecord("A", "", {})).U8(2).Add(NodeRecord("B", "", {})).U8(0);
        cases.push_back({"two roots", b, false});
    }
    {
        Bytes b;
        b.U8(2).Add(NodeRecord("A", "", {"ghost"})).U8(0);
        cases.push_back({"child never written", b, false});
    }
    {
        Bytes b;
        b.U8(2).Add(NodeRecord("A", "", {})).U8(7);
        cases.push_back({"unknown tag", b, false});
    }
    {
        Bytes b;
        b.U8(2).Add(NodeRecord("A", "", {}));
        cases.push_back({"no end tag", b, false});
    }
    {
        Bytes b;
        b.U8(2).Add(NodeRecord("n0", "", {}));
        // Each node names the one before it, which keeps children ahead of parents. The root is
        // n299, with n0 at the end, 300 levels down.
        for (int i = 1; i < 300; ++i) b.U8(2).Add(NodeRecord("n" + std::to_string(i), "", {"n" + std::to_string(i - 1)}));
        b.U8(0);
        cases.push_back({"chain deeper than the readers allow", b, false});
    }
    {
        Bytes b;
        // Names need not be unique: P lists x twice and two records of that name precede it.
        b.U8(2).Add(NodeRecord("x", "", {})).U8(2).Add(NodeRecord("x", "", {})).U8(2).Add(NodeRecord("P", "", {"x", "x"})).U8(0);
        cases.push_back({"children of one name", b, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int nodes = NodesInUse();
        ModelLoadResult out;
        EXPECT_EQ(Parse(c.bytes.b, &out), c.ok);
        if (c.ok) {
            EXPECT_NE(out.root, nullptr);
        }
        // Runs for refused streams too. The count below then shows that the parser has returned
        // the nodes it made before it gave up.
        FreeModelNode(out.root);
        EXPECT_EQ(NodesInUse(), nodes);
    }
}

TEST_F(ModelCacheTest, EveryTruncationAndEveryByteDamageFailsOrParsesCleanly) {
    WritePng("data\\models\\skin.png");
    WriteGameFile(kPath, SmallModelText("0.2"));
    ModelLoadResult text;
    ASSERT_TRUE(ReadTextModel(kPath, true, text, false));
    // Freed before the count is taken, so that these nodes do not hide a leak later on.
    FreeModelNode(text.root);
    const std::string file = ReadGameFile(kCache);
    const std::vector<uint8_t> records(file.begin() + 8, file.end());
    const int nodes = NodesInUse();

    // Tries every proper prefix, from no bytes at all to everything but the end tag.
    for (size_t n = 0; n < records.size(); ++n) {
        ModelLoadResult out;
        EXPECT_FALSE(ParseModelCache(records.data(), n, true, out)) << n;
    }
    for (size_t i = 0; i < records.size(); ++i)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(records[i] ^ 0x01)}) {
            // Damages one byte at a time in a fresh copy. Where the value equals the old byte the
            // stream is simply intact, so success is allowed.
            std::vector<uint8_t> damaged = records;
            damaged[i] = value;
            ModelLoadResult out;
            // Either result is acceptable. Only a successful parse leaves a tree to free here, so
            // the final count fails if a refused one kept nodes.
            if (ParseModelCache(damaged.data(), damaged.size(), true, out)) FreeModelNode(out.root);
        }
    EXPECT_EQ(NodesInUse(), nodes);
}
