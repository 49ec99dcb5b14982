#pragma once
// Shared by the world tests: a scratch working folder (game paths such as
// data\stats\x.txt resolve inside it), the model-node pool, empty unit
// tables and animation registry, and the data problems reported so far.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/tree_data.h"

class ModelNode;
class Model;

class WorldDataTest : public ::testing::Test {
public:
    // Writes a file at a game path below the scratch folder.
    static void WriteGameFile(const std::string& gamePath, const std::string& bytes);
    // Problems reported since SetUp, and whether one contains the text.
    static std::vector<std::string> Problems();
    static bool HasProblem(const std::string& text);
    static std::string ProblemText();
    // The game's own soldier, weapon, grenade and vehicle tables from
    // data\stats (linked into the scratch folder); false when one fails.
    static bool LoadShippedUnitTables();

protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ScratchDir> m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_workingDir;
};

// A skeleton built in code: an empty model whose root gets the named
// children; each node's rest pose is its position and no rotation.
struct TestBone {
    const char* name;
    const char* parent;  // nullptr: the root
    float x, y, z;
};
void BuildSkeleton(Model& model, const std::vector<TestBone>& bones);
