// The .col and .sph caches: written through a temporary file with nine
// significant digits, read back exactly, trusted only while sound.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "core/math/intersect.h"
#include "physics/cache_text.h"
#include "physics/collision_body.h"
#include "physics/collision_cache_files.h"
#include "physics/physics_test_support.h"

namespace {

// Both paths follow from the prefix "crate.mbm", and the first also from the mesh name "Crate".
// Changing either in the fixtures means changing these too, or the tests would edit files that
// Init and Create do not read.
const char kCol[] = "gen\\data\\collision\\crate.mbm_Crate.col";
const char kSph[] = "gen\\data\\collision\\crate.mbm.sph";

// Fixture for the model cache. A test calls InitOnce to write the file, alters the file or the
// expected id, and calls InitOnce again to see whether the file was read or rebuilt.
class Caches : public CollisionTest {
protected:
    // Initialises and releases one instance of the crate mesh; true when
    // it worked. The model leaves memory, so the next one reads the file.
    bool InitOnce(float id, CollisionInstance* keep = nullptr) {
        // The local instance dies on return and takes the last reference with it. An instance
        // passed as keep holds the model in memory, and until it is released another Init of the
        // same name shares that model without opening the file.
        CollisionInstance local;
        CollisionInstance& instance = keep ? *keep : local;
        const std::string prefix = "crate.mbm";
        return instance.Init(m_mesh, &prefix, false, id);
    }
    // Floats near 1234 lie about 0.00012 apart, so six significant digits would give 1234.57 and
    // lose the value. This centre makes the exact comparisons depend on all nine digits.
    Mesh m_mesh = MakeMesh("Crate", SphereShape({0.25f, -3.5f, 1234.5678f}, 1.7f, 10, 14));
};

// Compares two box trees exactly, with tolerance 0 for the vectors. Child counts are compared
// first, so the recursion can index both child lists with the same i.
bool SameTree(const BoxNode* a, const BoxNode* b) {
    if (a->children.size() != b->children.size() || a->triangles != b->triangles ||
        a->vertexIndices != b->vertexIndices)
        return false;
    for (int i = 0; i < 3; ++i)
        if (a->box.half[i] != b->box.half[i] || !Near(a->box.axis[i], b->box.axis[i], 0)) return false;
    if (!Near(a->box.centre, b->box.centre, 0)) return false;
    for (size_t i = 0; i < a->children.size(); ++i)
        if (!SameTree(a->children[i], b->children[i])) return false;
    return true;
}

TEST_F(Caches, AStoredModelReadsBackExactly) {
    CollisionInstance built, loaded;
    ASSERT_TRUE(InitOnce(12.345678f, &built));
    ASSERT_TRUE(GameFileExists(kCol));
    // The key is the model's name: a second instance in this run shares it.
    const std::string text = ReadGameFile(kCol);
    // The float nearest to 12.345678 prints as 12.3456783 with nine digits. Searching backwards
    // from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("//Model_ID\n12.3456783\n\n//Bounding_Sphere_Radius\n", 0), 0u) << text.substr(0, 80);
    const CollisionModel stored = *built.model;
    // Without this release the second Init would find the model by name in memory and the file
    // would go unread.
    built.Release();
    ASSERT_TRUE(g_CollisionModelCache.empty());

    // Tagged so a rebuild would show.
    WriteGameFile(kCol, text + "\n");
    // The reader accepts the extra blank line at the end, while a rebuild would write the file
    // without it.
    ASSERT_TRUE(InitOnce(12.345678f, &loaded));
    EXPECT_EQ(ReadGameFile(kCol), text + "\n") << "the cache was rebuilt instead of read";
    EXPECT_EQ(loaded.model->mesh.indices, stored.mesh.indices);
    ASSERT_EQ(loaded.model->mesh.vertices.size(), stored.mesh.vertices.size());
    for (size_t i = 0; i < stored.mesh.vertices.size(); ++i)
        ASSERT_TRUE(Near(stored.mesh.vertices[i], loaded.model->mesh.vertices[i], 0)) << "vertex " << i;
    EXPECT_EQ(loaded.sphereRadius, stored.sphereRadius);
    EXPECT_TRUE(SameTree(stored.root, loaded.model->root));
    // Nothing of the temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator("gen/data/collision"))
        EXPECT_EQ(entry.path().extension(), ".col") << entry.path();
}

// The cases place the tolerance between 0.000009 and 0.00002. Around 1234.56787 the next float is
// already about 0.00012 away, so there an id matches only if it survives the text exactly.
TEST_F(Caches, ModelIdDecidesWhetherAStoredFileIsUsed) {
    const struct {
        const char* what;
        float stored, expected;
        bool used;
    } cases[] = {
        {"differs by 0.000009", 0.5f, 0.500009f, true},
        {"differs by 0.00002", 0.5f, 0.50002f, false},
        {"stored 0 matches anything", 0.0f, 0.75f, true},
        {"-1 for a model without a record", -1.0f, -1.0f, true},
        {"a large id survives nine digits", 1234.56787f, 1234.56787f, true},
        {"a large id one step away", 1234.56787f, 1234.56799f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own fresh file. The id 0 left by the third case, for example, would
        // match the -1 of the fourth, and that case would never write its own id.
        std::filesystem::remove("gen/data/collision/crate.mbm_Crate.col");
        ASSERT_TRUE(InitOnce(c.stored));
        WriteGameFile(kCol, ReadGameFile(kCol) + "\n");
        ASSERT_TRUE(InitOnce(c.expected));
        const std::string after = ReadGameFile(kCol);
        // Two newlines at the end mean the tagged file was left alone; a rebuilt file does not end
        // that way.
        EXPECT_EQ(after.back() == '\n' && after[after.size() - 2] == '\n', c.used);
        float id = 0;
        ColFileContents parsed;
        ASSERT_TRUE(ParseColFile(after, &parsed));
        // ParseColFile hands the box tree over to the caller, who has to free it.
        FreeBoxTree(parsed.root);
        // A used file keeps its stored id, so 0.5 stays although 0.500009 was asked for. A
        // rejected one is written again with the expected id, as with 0.50002.
        EXPECT_EQ(parsed.modelId, c.used ? c.stored : c.expected);
        (void)id;
    }
}

TEST_F(Caches, KeysAreSkippedByPosition) {
    ASSERT_TRUE(InitOnce(0.5f));
    std::string text = ReadGameFile(kCol);
    // Each "//Model_ID" becomes "//xModel_ID". The search resumes two characters on, behind the
    // slashes just written, so it does not find the same key again.
    for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at + 2))
        text.replace(at, 2, "//x");  // every key word changes
    WriteGameFile(kCol, text);
    ASSERT_TRUE(InitOnce(0.5f));
    // A rebuild would have restored the usual key words, so unchanged text shows that the altered
    // file was accepted.
    EXPECT_EQ(ReadGameFile(kCol), text);
}

// One damage each; every one is rebuilt, and the instance still collides.
TEST_F(Caches, DamagedModelCachesAreRebuilt) {
    ASSERT_TRUE(InitOnce(0.5f));
    const std::string good = ReadGameFile(kCol);
    // Puts damage at the first place a key occurs. A key that is not found leaves the text
    // undamaged, so the keys must be spelled exactly as the writer spells them, "Indicies" and
    // "Verticies" included.
    auto replaceFirst = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    const size_t indices = good.find("//Convex_Hull_Indicies: ");
    // Most replacements put a bad value in front of the real one, which then follows as surplus
    // text. The offset case declares one triangle with offset 4 and turns the old count into the
    // content of a dummy key. The garbage string carries an explicit length because its first byte
    // is 0 and would otherwise end it.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"only the id", "//Model_ID\n0.5\n"},
        {"cut in the tree", good.substr(0, good.size() / 3)},
        {"cut in the vertices", good.substr(0, good.find("//Convex_Hull_Normals"))},
        {"huge triangle count", replaceFirst("//Bounding_Box_triangles: ", "//Bounding_Box_triangles: 99999999999 ")},
        {"negative count", replaceFirst("//Convex_Hull_Indicies: ", "//Convex_Hull_Indicies: -3 ")},
        {"nine children", replaceFirst("//Number_of_Bounding_Box_Children\n", "//Number_of_Bounding_Box_Children\n9 ")},
        {"offset not a multiple of 3", replaceFirst("//Bounding_Box_triangles: ", "//Bounding_Box_triangles: 1\n4\n//x: ")},
        {"index past the vertices", good.substr(0, indices) + "//Convex_Hull_Indicies: 3\n0 1 99999\n" +
                                        good.substr(good.find("//Convex_Hull_Verticies"))},
        {"not a number", replaceFirst("//Bounding_Sphere_Radius\n", "//Bounding_Sphere_Radius\nabc ")},
        {"infinite vertex", replaceFirst("//Convex_Hull_Verticies: ", "//Convex_Hull_Verticies: 1\ninf 0 0\n//x: ")},
        {"negative half-length", replaceFirst("//Bounding_Box_halflengths\n", "//Bounding_Box_halflengths\n-1 ")},
        {"binary garbage", std::string("\x00\xff\x01//", 5) + good.substr(40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGameFile(kCol, c.text);
        // Lives for one case only, so its model has left memory before the next damaged text is
        // read.
        CollisionInstance instance;
        ASSERT_TRUE(InitOnce(0.5f, &instance));
        EXPECT_EQ(ReadGameFile(kCol), good) << "not rebuilt";
        HitRecord hit;
        // Starts above the sphere and points straight down through its centre at z 1234.5678, so a
        // correctly rebuilt mesh must be hit.
        const Ray down{{0.25f, -3.5f, 1300}, {0, 0, -1}};
        EXPECT_TRUE(IntersectRayMesh(down, instance.mesh, &hit.point, nullptr, nullptr, false));
    }
}

TEST_F(Caches, ACacheOfAnotherShapeUnderTheSameNameIsRebuilt) {
    ASSERT_TRUE(InitOnce(0.0f));  // id 0: never stale by id
    const std::string sphere = ReadGameFile(kCol);
    // The stored id 0 matches any id, so the file can only be turned down by comparing its
    // contents with the mesh. A box has 12 triangles, hence the 36 indices below.
    m_mesh = MakeMesh("Crate", BoxShape({0, 0, 0}, {1, 1, 1}));
    CollisionInstance instance;
    ASSERT_TRUE(InitOnce(0.0f, &instance));
    EXPECT_EQ(instance.mesh.indices.size(), 36u);
    EXPECT_NE(ReadGameFile(kCol), sphere);
}

TEST_F(Caches, AnUnwritableFolderCostsTheCacheNotTheCollision) {
    // A file where the folder should be.
    WriteGameFile("gen\\data\\collision", "in the way");
    CollisionInstance instance;
    // The folder cannot be created while a file has its name, so nothing can be stored. Init must
    // still succeed with the model it built in memory.
    ASSERT_TRUE(InitOnce(0.5f, &instance));
    EXPECT_TRUE(instance.IsEnabled());
    EXPECT_GT(instance.mesh.indices.size(), 0u);
}

TEST_F(Caches, NamesFromDataStayInTheCacheFolder) {
    const struct {
        std::string prefix, mesh, file;
    } cases[] = {
        {"crate.mbm", "..\\..\\evil", "gen\\data\\collision\\crate.mbm_.evil.col"},
        {"a/b:c", "d*e?f\"g<h>i|j", "gen\\data\\collision\\abc_defghij.col"},
        {"..", "..", "gen\\data\\collision\\._.col"},
        {"", "", "gen\\data\\collision\\_.col"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh);
        // The joined name is cleaned as a whole: separators and reserved characters go, then runs
        // of dots shrink to one. So ".._...col" becomes "._.col", and "..\..\evil" leaves ".evil".
        EXPECT_EQ(CollisionModelCacheFile(&c.prefix, c.mesh), c.file);
        // The key in memory keeps the raw names, so meshes whose cleaned file names coincide are
        // still told apart there.
        EXPECT_EQ(CollisionModelCacheName(&c.prefix, c.mesh),
                  "gen\\data\\collision\\" + c.prefix + "_" + c.mesh + ".col");
    }
    EXPECT_EQ(SphereCacheFile("..\\x"), "gen\\data\\collision\\.x.sph");
    EXPECT_EQ(SanitizeCacheFileName("name. "), "name");
    // Windows reserves device names regardless of case and even with an extension, so these get an
    // underscore in front. "console" only begins like one and stays as it is.
    EXPECT_EQ(SanitizeCacheFileName("con.x"), "_con.x");
    EXPECT_EQ(SanitizeCacheFileName("LPT3"), "_LPT3");
    EXPECT_EQ(SanitizeCacheFileName("console"), "console");
    // Built and stored without leaving the folder.
    Mesh evil = MakeMesh("..\\..\\evil", BoxShape({0, 0, 0}, {1, 1, 1}));
    CollisionInstance instance;
    const std::string prefix = "crate.mbm";
    ASSERT_TRUE(instance.Init(evil, &prefix, false, 0.5f));
    EXPECT_TRUE(GameFileExists("gen\\data\\collision\\crate.mbm_.evil.col"));
    EXPECT_FALSE(GameFileExists("evil.col"));
}

// Fixture for the body sphere. Node positions are relative to the parent, so the boxes end up at z
// 0, 2 and 4; the id 0.25 given to the model is the one stored in the .sph file.
class SphereCache : public CollisionTest {
protected:
    // A three-part figure: root box, a child 2 up, a grandchild 4 up.
    void SetUp() override {
        CollisionTest::SetUp();
        m_model = MakeModel("Hip", MakeMesh("HipMesh", BoxShape({0, 0, 0}, {1, 1, 1})), 0.25f);
        ModelNode* chest = AddNode(m_model.GetRootNode(), "Chest", MakeMesh("ChestMesh", BoxShape({0, 0, 0}, {1, 1, 1})),
                                   {0, 0, 2});
        AddNode(chest, "Head", MakeMesh("HeadMesh", BoxShape({0, 0, 0}, {0.5f, 0.5f, 0.5f})), {0, 0, 2});
    }
    Model m_model;
};

TEST_F(SphereCache, BodySphereIsStoredAndReadBack) {
    float first = 0;
    Vector3 centre{};
    {
        // The block ends the body's life, so the shared sphere leaves memory and the next Create
        // has to read the file.
        CollisionBody body;
        ASSERT_TRUE(body.Create(m_model, "crate.mbm", nullptr));
        first = body.sphereRadius;
        centre = body.sphereCentre;
        // Weighted by the parts' radii: sqrt(3), sqrt(3), sqrt(0.75) at z 0, 2, 4.
        const float r1 = std::sqrt(3.0f), r2 = std::sqrt(0.75f);
        // The radii are in the ratio 2 : 2 : 1, so the centre is (0 * 2 + 2 * 2 + 4 * 1) / 5 =
        // 1.6.
        EXPECT_NEAR(centre.z, (0 * r1 + 2 * r1 + 4 * r2) / (2 * r1 + r2), 1e-5f);
        // The radius reaches the farthest box corner. From z 1.6 the head's upper corners give 0.5
        // + 2.9 * 2.9 = 8.91 and the hip's lower ones 2 + 2.6 * 2.6 = 8.76, so the head decides
        // and the radius is about 2.985.
        const float top = 0.5f + (4.5f - centre.z) * (4.5f - centre.z);
        const float bottom = 2.0f + (centre.z + 1.0f) * (centre.z + 1.0f);
        EXPECT_NEAR(first, std::sqrt(std::max(top, bottom)), 1e-4f);
    }
    const std::string text = ReadGameFile(kSph);
    ASSERT_FALSE(text.empty());
    float id = 0, radius = 0;
    Vector3 stored;
    ASSERT_TRUE(ParseSphFile(text, &id, &radius, &stored));
    EXPECT_EQ(id, 0.25f);
    EXPECT_EQ(radius, first);
    // A hand-made sphere with a valid id is taken as it is.
    WriteGameFile(kSph, FormatSphFile(0.25f, 42.0f, Vector3{1, 2, 3}));
    CollisionBody body;
    ASSERT_TRUE(body.Create(m_model, "crate.mbm", nullptr));
    // The computed radius would be about 2.985, so 42 can only come from the file.
    EXPECT_EQ(body.sphereRadius, 42.0f);
    // A damaged one is computed again.
    body.Release();
    for (const std::string& damaged : {std::string(), std::string("//Model_ID 0.25 //R"), text.substr(0, text.size() / 2),
                                      std::string("//Model_ID 0.25 //R -4 //C 0 0 0")}) {
        WriteGameFile(kSph, damaged);
        ASSERT_TRUE(body.Create(m_model, "crate.mbm", nullptr));
        EXPECT_EQ(body.sphereRadius, first) << damaged;
        // Drops the sphere from memory; otherwise the next damaged text would not be read at all.
        body.Release();
    }
}

}  // namespace
