// The generated models the collision code needs: soldier, buggy and test
// terrain are ready for collision bodies and the terrain grid; the debug
// drawings' box and sphere have unit size; the boulders are closed.
#include <cmath>
#include <map>
#include <set>

#include "core/math/primitives.h"
#include "physics/collision_body.h"
#include "physics/physics_test_support.h"
#include "physics/quad_grid.h"
#include "support/source_tree.h"

namespace {

class SampleData : public CollisionTest {
protected:
    // Copies a generated model from the source tree into the scratch folder
    // and loads it from there.
    bool LoadGenerated(const std::string& relative, Model* model) {
        // An empty path means that the file was not found. The failure is recorded here with the
        // file's name, and the false return lets the caller's ASSERT_TRUE end the test before it
        // uses the model.
        const std::string source = SourceTreeFile(relative);
        if (source.empty()) {
            ADD_FAILURE() << relative << " is missing (the build generates it)";
            return false;
        }
        // The source tree path has forward slashes while game paths use backslashes, so the name
        // is converted for the copy and the load.
        std::string gamePath = relative;
        for (char& c : gamePath)
            if (c == '/') c = '\\';
        WriteGameFile(gamePath, ReadWholeFile(source));
        return model->Load(gamePath, false, true, true);
    }
};

// Depth first, with a part before its children. A disabled part is left out but its children are
// still visited, which matters because the soldier's root is disabled. A null part gives an empty
// list.
std::vector<std::string> EnabledPartNames(CollisionPart* part) {
    std::vector<std::string> names;
    if (!part) return names;
    if (part->IsEnabled()) names.push_back(part->node->name);
    for (CollisionPart* child : part->children)
        for (const std::string& n : EnabledPartNames(child)) names.push_back(n);
    return names;
}

TEST_F(SampleData, SoldierHasAPartForEveryBoneBelowABareRoot) {
    Model soldier;
    ASSERT_TRUE(LoadGenerated("data/models/characters/soldier.mbm", &soldier));
    EXPECT_LT(std::fabs(soldier.shared->randomId), 1.0f) << "ids must survive the cache round trip";
    // Must hold before the next line, which takes the first child without a check.
    ASSERT_EQ(soldier.GetRootNode()->children.size(), 1u);
    EXPECT_EQ(soldier.GetRootNode()->children.front()->name, "Hip");
    CollisionBody body;
    ASSERT_TRUE(body.Create(soldier, "soldier.mbm", nullptr));
    EXPECT_FALSE(body.root->IsEnabled()) << "the root is no body part";
    const std::vector<std::string> parts = EnabledPartNames(body.root);
    const std::set<std::string> bones{"Head",      "Chest",     "Hip",       "RUpperArm", "RLowerArm", "LUpperArm",
                                      "LLowerArm", "RUpperLeg", "RLowerLeg", "LUpperLeg", "LLowerLeg"};
    EXPECT_EQ(std::set<std::string>(parts.begin(), parts.end()), bones);
    // The set above hides duplicates, so the count is checked as well: 11 names, each once.
    EXPECT_EQ(parts.size(), 11u);
    // The body sphere holds a standing soldier.
    EXPECT_GT(body.sphereRadius, 0.8f);
    EXPECT_LT(body.sphereRadius, 1.5f);
}

TEST_F(SampleData, BuggyHasItsBodyAndFourWheels) {
    Model buggy;
    ASSERT_TRUE(LoadGenerated("data/models/vehicles/buggy.mbm", &buggy));
    EXPECT_LT(std::fabs(buggy.shared->randomId), 1.0f);
    ASSERT_FALSE(buggy.GetRootNode()->children.empty());
    EXPECT_EQ(buggy.GetRootNode()->children.front()->name, "Body");
    CollisionBody body;
    ASSERT_TRUE(body.Create(buggy, "buggy.mbm", nullptr));
    // Compared as a list, so the order of the children and any duplicate count too, unlike in the
    // soldier's check.
    EXPECT_EQ(EnabledPartNames(body.root),
              (std::vector<std::string>{"Body", "FLWheel", "FRWheel", "BLWheel", "BRWheel"}));
    // The wheel's box is read only after both calls, the nodes first and then the boxes.
    body.SyncWithNodes();
    body.TransformRootBoxes();
    // Wheels stand at the corners, at ground level.
    const OrientedBox& wheel = body.FindPartByNodeName("FRWheel")->root->box;
    // The front right wheel is at positive x and negative y, so the model faces +x with its left
    // side at +y.
    EXPECT_GT(wheel.centre.x, 0.5f);
    EXPECT_LT(wheel.centre.y, -0.5f);
    EXPECT_NEAR(wheel.centre.z, 0.36f, 0.05f);
}

TEST_F(SampleData, TestTerrainSuitsTheGrid) {
    Model terrain;
    ASSERT_TRUE(LoadGenerated("data/models/terrain/testhills.mbm", &terrain));
    ASSERT_EQ(terrain.GetRootNode()->children.size(), 1u);
    const MeshData& land = *terrain.GetRootNode()->children.front()->mesh.shared;
    const size_t triangles = land.shapeIndices.size() / 3;
    EXPECT_LE(triangles, 21845u);
    // Starting at 0 means the measured bounds include the origin whether or not the land does.
    // Land from x = 5 to 50 would leave minX at 0, and the strict comparisons further down then
    // fail as they should.
    float minX = 0, maxX = 0, minY = 0, maxY = 0, steepest = 0;
    // Testing k + 2 against the size avoids subtracting from an unsigned size, which would wrap
    // around on an empty list.
    for (size_t k = 0; k + 2 < land.shapeIndices.size(); k += 3) {
        const Triangle t(land.shapePositions[land.shapeIndices[k]], land.shapePositions[land.shapeIndices[k + 1]],
                         land.shapePositions[land.shapeIndices[k + 2]]);
        // The absolute value makes the angle independent of which way the triangle faces: 0 is
        // flat and a quarter turn is upright. The limit of 1 is there because rounding can push
        // the value just above it, where acos gives not-a-number.
        steepest = std::max(steepest, std::acos(std::min(1.0f, std::fabs(t.normal.z))));
        for (const Vector3* p : {&t.p0, &t.p1, &t.p2}) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
    }
    EXPECT_GT(steepest, 60.0f * 3.14159265f / 180.0f) << "no slope steeper than 60 degrees";
    // Average ground area per triangle, taken over the bounding rectangle. Denser land would crowd
    // more triangles into each cell, as cells cannot be narrower than one unit.
    EXPECT_GE((maxX - minX) * (maxY - minY) / float(triangles), 0.5f);
    EXPECT_TRUE(minX < 0 && maxX > 0 && minY < 0 && maxY > 0) << "the bounds must hold the origin";
    QuadGrid grid;
    ASSERT_TRUE(grid.Build(land.shapePositions, land.shapeIndices, "testhills", minX, minY, maxX, maxY));
    EXPECT_GE(grid.cellWidth, 1);
    // The grid keeps every triangle of the model, none dropped and none added.
    EXPECT_EQ(grid.land.indices.size() / 3, triangles);
}

TEST_F(SampleData, DebugShapesHaveUnitSize) {
    // The number is the largest coordinate, not the full width: 0.5 is half the side of a box of
    // side 1, and 1.0 is the radius of the sphere.
    for (const auto& c : {std::make_pair("data/models/misc/boxcol.mbm", 0.5f), std::make_pair("data/particles/sphere.mbm", 1.0f)}) {
        SCOPED_TRACE(c.first);
        Model model;
        ASSERT_TRUE(LoadGenerated(c.first, &model));
        // These shapes have their mesh on the root node itself, while the terrain and the boulders
        // have theirs on the root's first child.
        const MeshData& shape = *model.GetRootNode()->mesh.shared;
        float largest = 0;
        for (const Vector3& p : shape.shapePositions)
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        EXPECT_NEAR(largest, c.second, 1e-5f);
        // Closed and facing out: every face normal points away from the centre.
        for (size_t k = 0; k + 2 < shape.shapeIndices.size(); k += 3) {
            const Triangle t(shape.shapePositions[shape.shapeIndices[k]], shape.shapePositions[shape.shapeIndices[k + 1]],
                             shape.shapePositions[shape.shapeIndices[k + 2]]);
            // The shapes are centred on the origin, so the middle of a face is also the direction
            // from the centre to it. A positive product with the normal means that the face looks
            // outwards.
            const Vector3 mid{(t.p0.x + t.p1.x + t.p2.x) / 3, (t.p0.y + t.p1.y + t.p2.y) / 3, (t.p0.z + t.p1.z + t.p2.z) / 3};
            ASSERT_GT(t.normal.x * mid.x + t.normal.y * mid.y + t.normal.z * mid.z, 0.0f) << "triangle " << k / 3;
        }
    }
}

TEST_F(SampleData, BouldersAreClosedAndFaceOut) {
    for (int k = 0; k < 3; ++k) {
        const std::string path = "data/models/objects/boulder" + std::to_string(k) + ".mbm";
        SCOPED_TRACE(path);
        Model model;
        ASSERT_TRUE(LoadGenerated(path, &model));
        ASSERT_EQ(model.GetRootNode()->children.size(), 1u);
        const MeshData& shape = *model.GetRootNode()->children.front()->mesh.shared;
        // 300 indices are 100 triangles. An empty mesh would pass all the loops below without
        // testing anything.
        ASSERT_GE(shape.shapeIndices.size(), 300u);
        // Closed, every triangle wound the same way: each edge is walked
        // once in each direction, by the two triangles beside it.
        std::map<std::pair<int, int>, int> walked;
        // Edges are stored with their direction. Triangle 0, 1, 2 walks 0-1, 1-2 and 2-0, and its
        // neighbour across the first edge must walk 1-0. Edges are matched by index, so two
        // vertices at the same place with different numbers would look like a hole.
        for (size_t t = 0; t + 2 < shape.shapeIndices.size(); t += 3)
            for (int e = 0; e < 3; ++e)
                ++walked[{shape.shapeIndices[t + e], shape.shapeIndices[t + (e + 1) % 3]}];
        for (const auto& [edge, times] : walked) {
            // A second walk in the same direction means that a neighbour is wound the other way or
            // that more than two triangles meet at the edge.
            ASSERT_EQ(times, 1) << "edge " << edge.first << "-" << edge.second << " walked " << times << " times";
            ASSERT_EQ(walked.count({edge.second, edge.first}), 1u)
                << "edge " << edge.first << "-" << edge.second << " has a hole beside it";
        }
        // Facing out, from the middle of the rock.
        Vector3 centre{0, 0, 0};
        // The mean of the vertices is used as the middle, so a boulder need not be centred on the
        // origin of its model.
        for (const Vector3& p : shape.shapePositions) centre = Vector3{centre.x + p.x, centre.y + p.y, centre.z + p.z};
        const float n = float(shape.shapePositions.size());
        centre = Vector3{centre.x / n, centre.y / n, centre.z / n};
        for (size_t t = 0; t + 2 < shape.shapeIndices.size(); t += 3) {
            const Triangle tri(shape.shapePositions[shape.shapeIndices[t]], shape.shapePositions[shape.shapeIndices[t + 1]],
                               shape.shapePositions[shape.shapeIndices[t + 2]]);
            // Taken relative to that mean, so the product below tells whether the normal points
            // away from it. This suits rounded rocks; a deep dent could fail the check even on a
            // closed mesh.
            const Vector3 mid{(tri.p0.x + tri.p1.x + tri.p2.x) / 3 - centre.x, (tri.p0.y + tri.p1.y + tri.p2.y) / 3 - centre.y,
                              (tri.p0.z + tri.p1.z + tri.p2.z) / 3 - centre.z};
            ASSERT_GT(tri.normal.x * mid.x + tri.normal.y * mid.y + tri.normal.z * mid.z, 0.0f) << "triangle " << t / 3;
        }
    }
}

}  // namespace
