/*
 * Fixes the random generator before a level is loaded, then checks the result by holding a
 * vehicle's bounding sphere against those of the enabled scattered objects and trees, stopping at
 * the first that meets it.
 */
#include "open_scenery.h"

#include "core/math/overlap.h"
#include "core/math/random.h"
#include "core/sys/threads.h"
#include "scene/trees/tree.h"
#include "world/generic_object.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

::testing::AssertionResult Met(const char* what, const Vector3& at) {
    return ::testing::AssertionFailure() << what << " at " << at.x << "," << at.y
                                         << " comes within reach: the scenery drawn from the seed lies in the way";
}

}  // namespace

bool LoadWithOpenScenery(World& world, const std::string& level) {
    // Seeding has to come first, since the load draws its scenery from the generator.
    RandomSeed(kOpenScenerySeed);
    return world.LoadLevel(level, LevelLoadMask::kAll);
}

::testing::AssertionResult ClearOfScenery(World& world, Vehicle& vehicle) {
    // The visibility thread reads the vehicle's sphere under the world lock.
    ScopedLock hold(world.lock);
    // Refreshed before it is copied into reach, so the tests below use where the vehicle is now.
    vehicle.collision.UpdateBoundingSphere();
    const Sphere reach = vehicle.collision.GetSphere();
    for (GenericObject* object : world.genericObjects)
        if (object->scattered && object->collision.IsEnabled() &&
            TestSphereSphere(reach, object->collision.GetSphere()))
            return Met(object->modelPath.c_str(), object->body.position);
    for (Tree* tree : world.trees)
        if (tree->collision.IsEnabled() && TestSphereSphere(reach, tree->collision.GetSphere()))
            return Met("a tree", *tree->GetPosition());
    return ::testing::AssertionSuccess();
}
