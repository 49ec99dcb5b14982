/*
 * Gives every world test a private working folder and emptied global tables, then helps it write
 * game files, read reported problems and build skeletons. SetUp enters the folder before it resets
 * the shared state, so relative game paths land there, and TearDown unloads animations and models
 * before leaving it.
 */
#include "world_test_support.h"

#include <filesystem>
#include <fstream>

#include "core/helpers/data_text.h"
#include "core/math/matrix.h"
#include "gfx/models/model.h"
#include "gfx_null/null_backend.h"
#include "world/animation_registry.h"
#include "world/unit_type_tables.h"

namespace fs = std::filesystem;

void WorldDataTest::SetUp() {
    m_scratch = std::make_unique<ScratchDir>();
    m_workingDir = std::make_unique<ScopedWorkingDir>(m_scratch->Path());
    // A failure here ends SetUp at once: the test body is skipped, but TearDown still runs.
    ASSERT_TRUE(m_workingDir->Active());
    CreateModelNodePool();
    NullReset();
    SoldierTypeTable::Clear();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    ProjectileTypeTable::Clear();
    AnimationRegistry::UnloadAll();
    AnimationRegistry::ClearList();
    g_AnimationListPath = "data\\animations\\list.txt";
    ClearDataProblems();
}

// Stops at the first table that fails, leaving the later ones unloaded. The projectile table is
// not part of this.
bool WorldDataTest::LoadShippedUnitTables() {
    return SoldierTypeTable::Load("data\\stats\\soldiers.txt") && WeaponTypeTable::Load("data\\stats\\weapons.txt") &&
           GrenadeTypeTable::Load("data\\stats\\grenades.txt") &&
           VehicleTypeTable::Load("data\\stats\\vehicles.txt");
}

void WorldDataTest::TearDown() {
    AnimationRegistry::UnloadAll();
    AnimationRegistry::ClearList();
    ClearModelCache();
    // Reverse of the order in SetUp: the working folder is given up before the scratch folder it
    // points into.
    m_workingDir.reset();
    m_scratch.reset();
    NullReset();
}

// Backslashes become slashes, so data\stats\x.txt is written as data/stats/x.txt under the current
// folder. A failed assertion returns only from here; the calling test carries on.
void WorldDataTest::WriteGameFile(const std::string& gamePath, const std::string& bytes) {
    std::string host = gamePath;
    for (char& c : host)
        if (c == '\\') c = '/';
    const fs::path p = host;
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    ASSERT_TRUE(ReadyTestFile(p.string()));
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(static_cast<bool>(out)) << gamePath;
}

std::vector<std::string> WorldDataTest::Problems() { return RecentDataProblems(); }

bool WorldDataTest::HasProblem(const std::string& text) {
    for (const std::string& p : RecentDataProblems())
        if (p.find(text) != std::string::npos) return true;
    return false;
}

std::string WorldDataTest::ProblemText() {
    std::string all;
    for (const std::string& p : RecentDataProblems()) all += p + "\n";
    return all;
}

// List parents before their children, since FindNode can only find bones already added: Hip with a
// null parent, then Chest under Hip. A failed assertion leaves the model partly built.
void BuildSkeleton(Model& model, const std::vector<TestBone>& bones) {
    model.CreateEmpty(false);
    ModelNode* root = model.GetRootNode();
    ASSERT_NE(root, nullptr);
    root->name = "Root";
    for (const TestBone& b : bones) {
        ModelNode* node = AllocModelNode();
        ASSERT_NE(node, nullptr);
        node->name = b.name;
        ModelNode* parent = b.parent ? model.FindNode(b.parent) : root;
        ASSERT_NE(parent, nullptr) << b.parent;
        parent->AddChild(node);
        Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        node->SetRotation(identity, true);
        node->SetPosition(Vector3{b.x, b.y, b.z}, true);
    }
}
