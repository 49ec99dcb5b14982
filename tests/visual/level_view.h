#pragma once
// A level's world and the world's own renderer as the title and game
// screens hold them, loaded as the level load builds it, drawn from a
// standing camera at a chosen hour as the game screen draws its world; and
// finding the trees the level planted.
#include <cstdint>
#include <memory>
#include <string>

#include "core/math/types.h"
#include "core/settings/settings.h"
#include "scene/render/world_renderer.h"
#include "support/scratch_dir.h"
#include "visual/visual_env.h"
#include "world/world.h"

class Tree;

// The world takes the renderer's address before the renderer exists.
struct LevelView {
    LevelView();
    World world;
    WorldRenderer renderer;
};

// The middle of the box around the branches below the trunk, which carry
// the leaves; false for a tree without branches.
bool CrownCentre(Tree& tree, Vector3* centre);

// A tree's leaves and its bark, as the day lights them.
bool Foliage(const Rgb& p);
bool Bark(const Rgb& p);

// The tree nearest the level's centre whose crown has a sky over it: no
// other tree's foot within `clear` of its own.
Tree* LoneTreeNearTheCentre(World& world, float clear);

class LevelViewVisualTest : public VisualTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The level into a new view, with every section, planted the same way
    // in every run (the generator seeded first).
    ::testing::AssertionResult LoadLevel(const char* level, uint32_t seed = 1);
    // The options page's path after a change of quality.
    void ApplyQuality(int quality);
    // The view from eye to target at the hour, drawn as the game screen
    // draws its world, the time standing; saved under name.
    Frame DrawAt(float phase, const Vector3& eye, const Vector3& target, const std::string& name);

    ScratchDir m_scratch;
    Settings m_settings{};
    std::unique_ptr<LevelView> m_view;
};
