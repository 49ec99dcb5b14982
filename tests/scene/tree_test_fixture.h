#pragma once
// Shared fixture of the tree tests: the scene fixture (scratch folder,
// null device, node and collision pools) with the generated tree models and
// textures copied into the scratch data folder, the tree template loaded,
// and a world that hands out its tree list.
#include <list>
#include <memory>
#include <string>

#include "gfx/camera/smooth_camera.h"
#include "scene/scene_test_support.h"
#include "scene/trees/tree.h"

class TreeWorld : public FakeWorld {
public:
    const std::list<Tree*>* GetTrees() override { return &treeList; }

    std::list<Tree*> treeList;
};

class TreeTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies data/<relative> from the source tree into the scratch folder.
    void CopyGenerated(const std::string& relative);
    // Copies a file of the source tree into the same place in the scratch folder.
    void CopySource(const std::string& relative);
    // A tree made with the generator seeded first; owned by the fixture.
    Tree* Grow(uint32_t seed);
    void LookFrom(const Vector3& eye, const Vector3& target);

    TreeWorld m_world;
    std::list<std::unique_ptr<Tree>> m_trees;
    std::unique_ptr<SmoothCamera> m_camera;
};
