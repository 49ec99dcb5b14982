/*
 * Runs each fixture test with the working folder moved to a scratch folder, so a game path becomes
 * an ordinary relative path once its backslashes are turned. SetUp notes how many pool nodes are
 * in use, and TearDown empties the model cache and expects the same number, so a test has to free
 * the trees it loads. The free functions copy vertices and indices between plain vectors and
 * locked buffers, and supply a small model as text.
 */
#include "model_test_support.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/common/png_writer.h"

namespace fs = std::filesystem;

namespace {

std::string HostForm(const std::string& gamePath) {
    std::string s = gamePath;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

}  // namespace

void ModelTest::SetUp() {
    m_scratch = std::make_unique<ScratchDir>();
    m_workingDir = std::make_unique<ScopedWorkingDir>(m_scratch->Path());
    ASSERT_TRUE(m_workingDir->Active());
    CreateModelNodePool();
    NullReset();
    // Later counts are compared with this one, so nodes already in use before the test are not
    // held against it.
    m_nodesAtStart = NodesInUse();
}

void ModelTest::TearDown() {
    // The cache is emptied before the count, so that nothing it still holds is reported as a leak.
    ClearModelCache();
    EXPECT_EQ(NodesInUse(), m_nodesAtStart) << "model nodes not returned to the pool";
    // The working folder is left before the scratch folder goes: some systems refuse to delete a
    // folder that is a process's current one.
    m_workingDir.reset();
    m_scratch.reset();
    NullReset();
}

int ModelTest::NodesInUse() {
    if (!g_ModelNodePool) return 0;
    // Capacity less free blocks: 2 pages of 100 blocks with 150 free give 50 in use.
    return g_ModelNodePool->PageCount() * g_ModelNodePool->BlocksPerPage() - g_ModelNodePool->FreeCount();
}

void ModelTest::WriteGameFile(const std::string& gamePath, const std::string& bytes) {
    const fs::path p = HostForm(gamePath);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open puts the stream in its fail state and the write keeps it, so this check
    // catches that too.
    ASSERT_TRUE(static_cast<bool>(out)) << gamePath;
}

// A missing file reads as an empty string, just like an empty file; GameFileExists tells the two
// apart.
std::string ModelTest::ReadGameFile(const std::string& gamePath) {
    std::ifstream in(HostForm(gamePath), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ModelTest::GameFileExists(const std::string& gamePath) { return fs::exists(HostForm(gamePath)); }

void ModelTest::WritePng(const std::string& gamePath, int size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 3), 200);
    WriteGameFile(gamePath, png_writer::Encode(size, size, 3, pixels));
}

// A failed ASSERT returns from this function only, so the caller goes on with a partly filled
// part.
void FillPart(MeshPart& part, const std::vector<TestVertex>& vertices, const std::vector<uint16_t>& indices,
              bool writeOnly) {
    // Eight floats of 4 bytes fill the stride exactly, so the whole array can be copied at once.
    static_assert(sizeof(TestVertex) == 32, "PNT2 layout");
    ASSERT_TRUE(part.vertices.Create(static_cast<int>(vertices.size()), Pnt2Format(), 32, false, writeOnly));
    {
        VertexBufferLock lock(&part.vertices, false);
        void* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(TestVertex));
    }
    ASSERT_TRUE(part.indices.Create(static_cast<int>(indices.size()), false, writeOnly));
    IndexBufferLock lock(&part.indices, false);
    uint16_t* p = nullptr;
    ASSERT_TRUE(lock.GetPointer(&p));
    if (!indices.empty()) std::memcpy(p, indices.data(), indices.size() * 2);
}

std::vector<TestVertex> ReadVertices(MeshPart& part) {
    std::vector<TestVertex> out(static_cast<size_t>(part.vertices.GetVertexCount()));
    VertexBufferLock lock(&part.vertices, false);
    void* p = nullptr;
    // If the lock fails, the result still has the right length but holds zeros.
    if (lock.GetPointer(&p) && !out.empty()) std::memcpy(out.data(), p, out.size() * sizeof(TestVertex));
    return out;
}

std::vector<uint16_t> ReadIndices(IndexBuffer& indices) {
    std::vector<uint16_t> out(static_cast<size_t>(indices.GetIndexCount()));
    IndexBufferLock lock(&indices, false);
    uint16_t* p = nullptr;
    if (lock.GetPointer(&p) && !out.empty()) std::memcpy(out.data(), p, out.size() * 2);
    return out;
}

Vector3 ShapeNormal(Mesh& mesh, int vertex) {
    Vector3 n{0, 0, 0};
    VertexBufferLock lock(&mesh.shared->shapeVertices, false);
    uint8_t* p = nullptr;
    // Shape vertices take 24 bytes with the normal in the second 12, so vertex 2 has its normal at
    // byte 60. The index is not range checked.
    if (lock.GetPointer(&p)) std::memcpy(&n, p + vertex * 24 + 12, 12);
    return n;
}

std::string SmallModelText(const std::string& randomId) {
    return "RandomID { " + randomId +
           " }\n"
           "Mesh {\n Name { RootMesh }\n Chunk {\n  TextureC { 0 skin.png }\n"
           "  Indices { 3 0 1 2 }\n"
           "  Vertices { PNT2 3\n   0 0 0 0 0 1 0 0\n   1 0 0 0 0 1 1 0\n   0 1 0 0 0 1 0 1\n  }\n }\n}\n"
           "Mesh {\n Name { ArmMesh }\n Chunk {\n  Indices { 3 0 1 2 }\n"
           "  Vertices { PNC 3\n   0 0 0 0 0 1 1 0.5 0.25 1\n   1 0 0 0 0 1 1 0.5 0.25 1\n"
           "   0 1 0 0 0 1 1 0.5 0.25 1\n  }\n }\n}\n"
           "Bone {\n Name { Root }\n Mesh { RootMesh }\n Child { Arm }\n}\n"
           "Bone {\n Name { Arm }\n Mesh { ArmMesh }\n ConnectPos { 1 2 3 }\n"
           " ConnectRot { 0 1 0 -1 0 0 0 0 1 }\n}\n";
}
