/*
 * Feeds small model files to the tokenizer and to ReadTextModel, then checks the node tree, the
 * meshes and the cache file that result. A typical test writes its text and textures at game
 * paths, loads the model, looks at the result and hands the tree back through FreeModelNode,
 * because the fixture counts nodes at the end. A cache file with the same RandomID is read in
 * place of the text, so the tests of broken or cut text carry no such line.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/models/mesh.h"
#include "gfx/models/model_cache_file.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_tokenizer.h"
#include "gfx/models/text_model.h"
#include "model_test_support.h"

namespace {

const char kPath[] = "data\\models\\small.mbm";
// The cache path is the model's own path below gen, with the extension mbm turned into bmbm.
const char kCache[] = "gen\\data\\models\\small.bmbm";

// A bone with a one-triangle textured mesh, for cases that only vary one block.
std::string OneBone(const std::string& chunkBody, const std::string& extra = "") {
    // The chunk body goes in unchanged, broken or not. Bone B becomes the root, and there is no
    // RandomID, so rewriting the file under the same path is enough to have the new text parsed.
    return "Mesh { Name { M } Chunk { " + chunkBody + " } }\nBone { Name { B } Mesh { M } }\n" + extra;
}

const std::string kGoodChunk =
    "Indices { 3 0 1 2 } Vertices { PNT2 3 0 0 0 0 0 1 0 0 1 0 0 0 0 1 1 0 0 1 0 0 0 1 0 1 }";

}  // namespace

TEST(ModelTokenizer, WordsBracesAndNumbers) {
    // Words are split at white space alone, so a brace counts as a brace only when it stands by
    // itself.
    ModelTokenizer t("a {1.0} { }\t+5 -3x abc 1.5e3 .5 1e50 7");
    EXPECT_EQ(t.NextToken(), "a");
    EXPECT_FALSE(t.PeekBrace());  // "{1.0}" is one word
    EXPECT_EQ(t.NextToken(), "{1.0}");
    EXPECT_TRUE(t.PeekBrace());
    EXPECT_EQ(t.NextToken(), "{");
    // Takes the closing brace, leaving the numbers next.
    t.SkipToken();
    EXPECT_EQ(t.ReadInt(), 5);
    // The number ends at the first character that does not fit, and the rest of the word is
    // dropped with it: -3x reads as -3.
    EXPECT_EQ(t.ReadInt(), -3);
    // A word that is no number, here abc, reads as 0 and is still used up.
    EXPECT_EQ(t.ReadInt(), 0);
    EXPECT_EQ(t.ReadFloat(), 1500.0f);
    EXPECT_EQ(t.ReadFloat(), 0.5f);
    // 1e50 is beyond the largest float, about 3.4e38, and becomes infinity instead of an error.
    EXPECT_TRUE(std::isinf(t.ReadFloat()));
    EXPECT_FALSE(t.AtEnd());
    EXPECT_EQ(t.ReadInt(), 7);
    EXPECT_TRUE(t.AtEnd());  // the last word had no space after it
    // Reading on past the end gives empty words rather than failing, and Exhausted reports it.
    EXPECT_EQ(t.NextToken(), "");
    EXPECT_TRUE(t.Exhausted());
    // A number with more digits than 64 bits can hold is clamped to the largest value and does not
    // wrap round.
    EXPECT_EQ(ParseModelInt("99999999999999999999999"), LLONG_MAX);
    EXPECT_EQ(ParseModelFloat("+2.5"), 2.5f);
    // Too small for even the tiniest float, so it becomes 0.
    EXPECT_EQ(ParseModelFloat("1e-60"), 0.0f);
}

TEST(ModelTokenizer, SkipBlockTakesTheWordsBeforeTheFirstBrace) {
    ModelTokenizer t("1 { a { b } } next");
    // The leading 1 is passed over, the depth goes 1, 2, 1, 0 over the four braces, and reading
    // resumes right after the last one.
    EXPECT_TRUE(t.SkipBlock());
    EXPECT_EQ(t.NextToken(), "next");

    ModelTokenizer stray("} x");
    // A closing brace before any opening one has no block to end, so the skip fails and the error
    // flag is set.
    EXPECT_FALSE(stray.SkipBlock());
    EXPECT_TRUE(stray.error);

    ModelTokenizer none("a b c");
    EXPECT_FALSE(none.SkipBlock());  // ends before any brace

    ModelTokenizer m("1 2 3 4 5 6 7 8 9");
    // The nine numbers fill m in file order. The swap of rows and columns for ConnectRot, checked
    // further down, is not done by this call.
    const Matrix3 r = m.ReadMatrix3();
    EXPECT_EQ(r.m[1], 2.0f);
    EXPECT_EQ(r.m[8], 9.0f);
}

using TextModelTest = ModelTest;

TEST_F(TextModelTest, ReadsBonesMeshesTexturesAndWritesTheCache) {
    WritePng("data\\models\\skin.png");
    WriteGameFile(kPath, SmallModelText());
    ModelLoadResult out;
    ASSERT_TRUE(ReadTextModel(kPath, false, out, false));
    ASSERT_NE(out.root, nullptr);
    EXPECT_EQ(out.randomId, 0.25f);
    EXPECT_EQ(out.root->name, "Root");
    ASSERT_EQ(out.root->children.size(), 1u);
    ModelNode* arm = out.root->children.front();
    EXPECT_EQ(arm->name, "Arm");
    // ConnectPos { 1 2 3 } fills both the current position and the rest position.
    EXPECT_EQ(arm->position.y, 2.0f);
    EXPECT_EQ(arm->restPosition.z, 3.0f);
    // ConnectRot lists columns: the first three numbers are the first column.
    EXPECT_EQ(arm->rotation.m[0], 0.0f);
    // The file's 0 1 0 -1 0 0 0 0 1 has first column (0,1,0), which lands in m[0], m[3] and m[6];
    // the second column starts with -1, which lands in m[1].
    EXPECT_EQ(arm->rotation.m[3], 1.0f);
    EXPECT_EQ(arm->rotation.m[1], -1.0f);

    MeshData& rootMesh = *out.root->mesh.shared;
    EXPECT_EQ(rootMesh.name, "RootMesh");
    ASSERT_EQ(rootMesh.parts.size(), 1u);
    // The text names only skin.png; the model's own folder is put in front.
    EXPECT_EQ(rootMesh.parts[0].colour.GetName(), "data\\models\\skin.png");
    EXPECT_TRUE(rootMesh.parts[0].colour.HasMipmaps());
    EXPECT_FALSE(rootMesh.parts[0].vertices.IsWriteOnly());
    EXPECT_EQ(ReadVertices(rootMesh.parts[0])[2].v, 1.0f);
    EXPECT_EQ(rootMesh.shapePositions.size(), 3u);
    EXPECT_FALSE(rootMesh.shapeVertices.IsEmpty());

    MeshPart& pnc = arm->mesh.shared->parts[0];
    // Position and normal take 24 bytes, and the four colour numbers are packed into 4 more.
    EXPECT_EQ(pnc.vertices.GetStride(), 28);
    {
        VertexBufferLock lock(&pnc.vertices, false);
        uint8_t* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        uint32_t colour;
        std::memcpy(&colour, p + 24, 4);
        // The text gives 1 0.5 0.25 1 as red, green, blue and alpha. Scaled by 255 and cut to
        // whole numbers, 127.5 becomes 7F and 63.75 becomes 3F.
        EXPECT_EQ(colour, 0xFFFF7F3Fu);  // the null back end packs 0xAARRGGBB
    }
    EXPECT_TRUE(GameFileExists(kCache));
    // The probe returns the RandomID stored in the cache, which is what a later load compares with
    // the text.
    EXPECT_EQ(ProbeModelCache(kCache), 0.25f);
    FreeModelNode(out.root);
}

TEST_F(TextModelTest, CacheWithTheSameRandomIdIsReadInsteadOfTheText) {
    WriteGameFile(kPath, SmallModelText("0.25"));
    ModelLoadResult first;
    ASSERT_TRUE(ReadTextModel(kPath, false, first, false));
    FreeModelNode(first.root);

    // Same RandomID, different body: the body is never read.
    WriteGameFile(kPath, "RandomID { 0.25 }\nBone { Name { Other } }\n");
    ModelLoadResult cached;
    ASSERT_TRUE(ReadTextModel(kPath, false, cached, false));
    ASSERT_NE(cached.root, nullptr);
    // The text now names its bone Other, so Root can only have come from the cache file.
    EXPECT_EQ(cached.root->name, "Root");
    EXPECT_TRUE(cached.root->mesh.shared->parts[0].vertices.IsWriteOnly());  // not asked readable
    FreeModelNode(cached.root);

    // Another RandomID: the text is parsed and a new cache written.
    WriteGameFile(kPath, "RandomID { 0.5 }\nBone { Name { Other } }\n");
    ModelLoadResult parsed;
    ASSERT_TRUE(ReadTextModel(kPath, false, parsed, false));
    EXPECT_EQ(parsed.root->name, "Other");
    // The old cache with 0.25 was replaced, so the next load of this text would find a matching
    // one.
    EXPECT_EQ(ProbeModelCache(kCache), 0.5f);
    FreeModelNode(parsed.root);
}

TEST_F(TextModelTest, ChunkItems) {
    WritePng("data\\models\\a.png");
    WritePng("data\\models\\b.png");
    // The first value in the block is the slot: 0 sets colour and 1 sets second. A 0 after the
    // file name turns mipmaps off; without it they are on.
    WriteGameFile(kPath, OneBone("TextureB { 0 a.png } TextureC { 1 b.png 0 } " + kGoodChunk));
    ModelLoadResult out;
    ASSERT_TRUE(ReadTextModel(kPath, true, out, false));
    ASSERT_NE(out.root, nullptr);
    MeshPart& part = out.root->mesh.shared->parts[0];
    EXPECT_EQ(part.colour.GetName(), "data\\models\\a.png");  // the slot decides, not the word
    EXPECT_TRUE(part.colour.HasMipmaps());
    EXPECT_EQ(part.second.GetName(), "data\\models\\b.png");
    EXPECT_FALSE(part.second.HasMipmaps());
    FreeModelNode(out.root);

    // PNT3 and Foo are unknown here and are skipped up to their closing brace, nested braces
    // included. The chunk keeps its three indices and simply has no vertices.
    WriteGameFile(kPath, OneBone("Indices { 3 0 1 2 } Vertices { PNT3 2 1 2 3 4 5 } Foo 1 { a { b } }"));
    ASSERT_TRUE(ReadTextModel(kPath, true, out, false));
    ASSERT_NE(out.root, nullptr);
    EXPECT_TRUE(out.root->mesh.shared->parts[0].vertices.IsEmpty());
    EXPECT_EQ(out.root->mesh.shared->parts[0].indices.GetIndexCount(), 3);
    FreeModelNode(out.root);
}

TEST_F(TextModelTest, TexturesOutsideDataAreNotLoaded) {
    // The files really exist, so an empty texture below means that the name was refused, not that
    // the file was missing. Seen from data\models, two steps up lead to the scratch folder itself.
    WritePng("secret.png");
    WritePng("gen\\data\\models\\x.png");
    for (const char* name :
         {"..\\..\\secret.png", "..\\..\\gen\\data\\models\\x.png", "C:\\secret.png", "...\\...\\secret.png"}) {
        WriteGameFile(kPath, OneBone(std::string("TextureC { 0 ") + name + " } " + kGoodChunk));
        ModelLoadResult out;
        ASSERT_TRUE(ReadTextModel(kPath, true, out, false)) << name;
        ASSERT_NE(out.root, nullptr) << name;
        // A refused texture costs only itself: the model still loads with its mesh.
        EXPECT_TRUE(out.root->mesh.shared->parts[0].colour.IsEmpty()) << name;
        FreeModelNode(out.root);
    }
}

TEST_F(TextModelTest, ModelsWhoseCacheWouldLeaveGenAreRefused) {
    WriteGameFile("data\\x.mbm", OneBone(kGoodChunk));
    ModelLoadResult out;
    // These three paths climb out of their folder, start at a root or name a drive. The plain
    // relative path at the end loads the same kind of body, so the contents are not the reason for
    // the refusals.
    EXPECT_FALSE(ReadTextModel("data\\models\\..\\..\\data\\x.mbm", true, out, false));
    EXPECT_FALSE(ReadTextModel("\\data\\x.mbm", true, out, false));
    EXPECT_FALSE(ReadTextModel("C:data\\x.mbm", true, out, false));
    // A refused load leaves the root null, so there is nothing to free before the result is used
    // again.
    EXPECT_EQ(out.root, nullptr);
    EXPECT_TRUE(ReadTextModel("data\\x.mbm", true, out, false));
    FreeModelNode(out.root);
}

TEST_F(TextModelTest, HeroModelsGetSmoothedNormals) {
    // Two triangles meeting at a fold; the file's normals point nowhere useful.
    const std::string body =
        "Mesh { Name { M } Chunk { Indices { 6 0 1 2 3 4 5 } Vertices { PNT2 6 "
        "0 0 0 0 1 0 0 0  1 0 0 0 1 0 0 0  0 1 0 0 1 0 0 0 "
        "0 0 0 0 1 0 0 0  0 1 0 0 1 0 0 0  0 0 1 0 1 0 0 0 } } }\nBone { Name { Hip } Mesh { M } }\n";
    for (const char* path : {"data\\models\\characters\\heroFT.mbm", "data\\models\\characters\\other.mbm"}) {
        WriteGameFile(path, body);
        ModelLoadResult out;
        ASSERT_TRUE(ReadTextModel(path, true, out, false));
        const std::vector<TestVertex> v = ReadVertices(out.root->mesh.shared->parts[0]);
        // Both files have the same body, and the name alone decides whether normals are computed.
        const bool hero = std::string(path).find("hero") != std::string::npos;
        if (hero) {
            // Vertex 0 and 3 share a position: (0,0,1) and (1,0,0) averaged.
            EXPECT_NEAR(v[0].nx, std::sqrt(0.5f), 1e-6f);
            // The two face normals add up to (1,0,1), of length sqrt(2), so x and z each come to
            // about 0.707. The file itself says (0,1,0).
            EXPECT_NEAR(v[0].nz, std::sqrt(0.5f), 1e-6f);
            // Vertices 0 and 3 belong to different triangles and are joined by equal position, not
            // by a shared index.
            EXPECT_NEAR(v[3].nx, v[0].nx, 1e-6f);
        } else {
            // Without smoothing, the normal written in the file is kept.
            EXPECT_EQ(v[0].ny, 1.0f);
        }
        FreeModelNode(out.root);
    }
}

// Each text either loads (with the root named as given) or fails cleanly:
// no crash, no hang, every node back in the pool.
TEST_F(TextModelTest, TableOfValidAndBrokenFiles) {
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        // Null with loads set to true stands for a file that is accepted but yields no nodes.
        const char* root;
    };
    std::string chain;
    // This chain is 301 bones deep and must be refused, while the one below it, 101 deep, must
    // load; the depth limit lies between them.
    for (int i = 0; i < 300; ++i)
        chain += "Bone { Name { b" + std::to_string(i) + " } Child { b" + std::to_string(i + 1) + " } }\n";
    chain += "Bone { Name { b300 } }\n";
    std::string shallow;
    for (int i = 0; i < 100; ++i)
        shallow += "Bone { Name { b" + std::to_string(i) + " } Child { b" + std::to_string(i + 1) + " } }\n";
    shallow += "Bone { Name { b100 } }\n";

    // An oversized or negative count does not fail the file, but a list shorter than its count
    // does, and so does an index without a vertex: with 3 vertices, index 3 is one too many. A
    // lone closing brace is taken as an unknown block and skipped together with the next block.
    // Two in a row fail, because the skip then meets a closing brace first.
    const Case cases[] = {
        {"one bone, no mesh", "Bone { Name { A } }", true, "A"},
        {"no bones", "Mesh { Name { M } }", true, nullptr},
        {"nameless mesh", "Mesh { }\nBone { Name { A } }\n", false, nullptr},
        {"unknown blocks skipped", "Foo 1 { a { b } }\nBone { Name { A } Bar { x } }\n", true, "A"},
        {"stray brace eats the next block", "}\nFoo { x }\nBone { Name { A } }\n", true, "A"},
        {"two stray braces", "} }\nBone { Name { A } }\n", false, nullptr},
        {"self as child", "Bone { Name { A } Child { A } }\n", false, nullptr},
        {"two roots", "Bone { Name { A } }\nBone { Name { B } }\n", false, nullptr},
        {"missing child", "Bone { Name { A } Child { Z } }\n", false, nullptr},
        {"child claimed twice", "Bone { Name { A } Child { C } }\nBone { Name { B } Child { C } }\nBone { Name { C } }",
         false, nullptr},
        {"cycle", "Bone { Name { R } }\nBone { Name { A } Child { B } }\nBone { Name { B } Child { A } }\n", false,
         nullptr},
        {"missing mesh", "Bone { Name { A } Mesh { Nope } }\n", false, nullptr},
        {"deep chain refused", chain, false, nullptr},
        {"100 levels fine", shallow, true, "b0"},
        {"good chunk", OneBone(kGoodChunk), true, "B"},
        {"index count past 16 bits", OneBone("Indices { 70000 1 2 3 } Vertices { PNT2 0 }"), true, "B"},
        {"negative index count", OneBone("Indices { -1 1 2 3 }"), true, "B"},
        {"huge index count", OneBone("Indices { 99999999999999999999 1 }"), true, "B"},
        {"index past the vertices",
         OneBone("Indices { 3 0 1 3 } Vertices { PNT2 3 0 0 0 0 0 1 0 0 1 0 0 0 0 1 1 0 0 1 0 0 0 1 0 1 }"), false,
         nullptr},
        {"index past 16 bits", OneBone("Indices { 3 0 1 65536 }"), false, nullptr},
        {"negative index", OneBone("Indices { 3 0 -1 2 }"), false, nullptr},
        {"fewer indices than counted", OneBone("Indices { 4 0 1 2 }"), false, nullptr},
        {"vertex count past 16 bits", OneBone("Vertices { PNT2 70000 1 2 3 }"), true, "B"},
        {"negative vertex count", OneBone("Vertices { PNC -5 1 2 3 }"), true, "B"},
        {"fewer vertices than counted", OneBone("Vertices { PNT2 2 0 0 0 0 0 1 0 0 }"), false, nullptr},
        {"many empty vertex blocks",
         [] {
             std::string s = "Mesh { Name { M } ";
             // Each chunk claims 65536 vertices of 32 bytes, or 2 MiB, and supplies none. Making
             // buffers from the counts alone would ask for 400 MiB, whereas the first missing
             // number is enough to refuse the file.
             for (int i = 0; i < 200; ++i) s += "Chunk { Vertices { PNT2 65536 } } ";
             return s + "}\nBone { Name { B } Mesh { M } }\n";
         }(),
         false, nullptr},
        {"unclosed bone", "Bone { Name { A }", false, nullptr},
        {"unclosed chunk", "Mesh { Name { M } Chunk { Indices { 3 0 1 2 }", false, nullptr},
        {"unclosed skipped values", "Mesh { Name { M } Chunk { Vertices { PNT9 1 2 3", false, nullptr},
        {"unclosed unknown block at the end", "Bone { Name { A } }\nFoo { a { b", true, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGameFile(kPath, c.text);
        // Counted for each case, so a leak is reported under the case that caused it and not only
        // at the end of the test.
        const int nodes = NodesInUse();
        ModelLoadResult out;
        const bool ok = ReadTextModel(kPath, true, out, true);
        EXPECT_EQ(ok, c.loads);
        // A failed load and a load without bones both go to the other branch, since the root must
        // be null in either case.
        if (ok && c.root) {
            ASSERT_NE(out.root, nullptr);
            EXPECT_EQ(out.root->name, c.root);
        } else {
            EXPECT_EQ(out.root, nullptr);
        }
        // Also called after failed loads, where the root is null, so it has to accept null.
        FreeModelNode(out.root);
        EXPECT_EQ(NodesInUse(), nodes);
    }
}

TEST_F(TextModelTest, EveryTruncationOfAModelFailsOrLoadsCleanly) {
    // Without its RandomID line, so that no cache stands in for the text.
    std::string text = SmallModelText();
    // RandomID is the first line, so cutting after the first line break removes exactly that line.
    text = text.substr(text.find('\n') + 1);
    // Where the first bone block has opened.
    const size_t firstBone = text.find("Bone {") + 6;
    int refused = 0;
    // Steps by 3 but always ends on the full length: a text of 10 bytes is tried at 0, 3, 6, 9 and
    // 10, and the next step to 13 ends the loop.
    for (size_t n = 0; n <= text.size(); n = n < text.size() && n + 3 > text.size() ? text.size() : n + 3) {
        SCOPED_TRACE("first " + std::to_string(n) + " bytes");
        WriteGameFile(kPath, text.substr(0, n));
        const int nodes = NodesInUse();
        ModelLoadResult out;
        if (!ReadTextModel(kPath, true, out, false)) {
            ++refused;
            EXPECT_EQ(out.root, nullptr);
        } else if (!out.root) {
            // No bone block opened yet: a model without nodes.
            EXPECT_LT(n, firstBone) << "a bone was cut off, yet the model loaded without it";
        } else {
            // Only the whole tree: the root with its arm.
            EXPECT_EQ(out.root->name, "Root");
            ASSERT_EQ(out.root->children.size(), 1u);
            EXPECT_EQ(out.root->children.front()->name, "Arm");
            // The arm's block comes last in the text, so the whole tree may appear only when the
            // cut is at the last closing brace or beyond.
            EXPECT_GE(n, text.rfind('}'));
        }
        FreeModelNode(out.root);
        EXPECT_EQ(NodesInUse(), nodes) << "a node leaked";
    }
    // Guards against a loop that passes because nothing was ever refused.
    EXPECT_GT(refused, 0);
    // Truncated inside a data block: refused.
    const size_t cut = text.find("1 0 0 0 0 1 1 0");
    WriteGameFile(kPath, text.substr(0, cut));
    ModelLoadResult out;
    EXPECT_FALSE(ReadTextModel(kPath, true, out, false));
}
