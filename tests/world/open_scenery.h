#pragma once
// The scattered scenery of the sample levels, for the tests that drive their
// jeep. The scatter strews boulders and trees with the game's generator from
// wherever it stands, so a level loaded after other tests, or a second time,
// gets other scenery: now and then a boulder under the parked jeep or in its
// way, which stops, lifts or turns it as it would in a game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class Vehicle;
class World;

// A seed whose scenery keeps clear of each sample jeep, where it stands and
// where these tests drive it (more than 10 m between bounding spheres).
constexpr uint32_t kOpenScenerySeed = 11;

// Loads the level with every section, its scenery drawn from
// kOpenScenerySeed: the same boulders and trees whatever ran before.
bool LoadWithOpenScenery(World& world, const std::string& level);

// A failure naming the first scattered boulder or tree whose bounding
// sphere meets the vehicle's (where a contact could begin).
::testing::AssertionResult ClearOfScenery(World& world, Vehicle& vehicle);
