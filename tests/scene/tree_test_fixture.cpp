/*
 * Copies the tree models and textures into the scratch folder, loads the shared template from
 * them, and grows trees that the fixture owns while the world lists them by raw pointer.
 */
#include "scene/tree_test_fixture.h"

#include <filesystem>

#include "core/math/random.h"
#include "gfx/models/model_startup.h"
#include "scene/trees/tree_template.h"
#include "support/source_tree.h"

namespace {
const char* const kTreeFiles[] = {"models/trees/trunk0a.mbm", "models/trees/trunk0b.mbm",
                                  "models/trees/branch0.mbm", "models/trees/leaves0.mbm",
                                  "models/trees/bark.png",    "models/trees/bark_norm.png",
                                  "models/trees/leaves.png",  "models/trees/leaves_norm.png"};
}

void TreeTest::SetUp() {
    SceneTest::SetUp();
    for (const char* file : kTreeFiles) CopyGenerated(file);
    // Comes after the copies, since the template is built from the copied files.
    LoadTreeTemplate();
    m_camera = std::make_unique<SmoothCamera>();
}

void TreeTest::TearDown() {
    // The list points into m_trees, so it is emptied first; the trees then go before the template
    // whose mesh their branches share.
    m_world.treeList.clear();
    m_trees.clear();
    m_camera.reset();
    ReleaseTreeTemplate();
    ClearModelCache();
    SceneTest::TearDown();
}

void TreeTest::CopyGenerated(const std::string& relative) { CopySource("data/" + relative); }

void TreeTest::CopySource(const std::string& relative) {
    const std::string source = SourceTreeFile(relative);
    ASSERT_FALSE(source.empty()) << relative << " is missing (the build makes generated files)";
    const std::filesystem::path target(relative);
    std::filesystem::create_directories(target.parent_path());
    std::string why;
    ASSERT_TRUE(CopyPath(source, target.string(), &why)) << why;
}

Tree* TreeTest::Grow(uint32_t seed) {
    // Growing a tree draws from the generator, so seeding comes right before construction and
    // trees grown earlier do not affect the result.
    RandomSeed(seed);
    m_trees.push_back(std::make_unique<Tree>());
    m_world.treeList.push_back(m_trees.back().get());
    return m_trees.back().get();
}

void TreeTest::LookFrom(const Vector3& eye, const Vector3& target) {
    m_camera->SetPosition(eye, true);
    m_camera->SetTarget(target, true);
    m_camera->SetUp(Vector3{0.0f, 0.0f, 1.0f}, true);
    m_camera->MakeCurrent(nullptr, false);
}
