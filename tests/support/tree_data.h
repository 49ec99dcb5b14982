#pragma once
// The game's data (the committed tables and what the build makes: models,
// animations, images, sounds) brought below a test's scratch working
// folder. The build always makes its data, so a folder or file that is
// missing is a failure the test reports, never a reason to skip it:
//
//     ASSERT_TRUE(LinkTreeData({"models/characters"}, {"models/characters/soldier.mbm"}));
//
// Game paths such as data\models\x.mbm and gen\... resolve in the working
// folder, so caches the game writes under gen/ stay in the scratch folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Makes each folder of the source tree's data/ (e.g. "models/characters")
// readable at the same place below the working folder's data/ without
// copying it: a link to the tree's folder, or on Windows links to its files
// (a copy where the host refuses one). Read-only: a test that writes below a
// folder copies it with CopyTreeData. What the test wrote at a folder's
// place before goes. `made` names files below data/ the build makes that
// the test needs.
::testing::AssertionResult LinkTreeData(const std::vector<std::string>& folders,
                                        const std::vector<std::string>& made = {});

// Files below the working folder's data/ that the build makes ("models/
// land/greenvale.mbm"): a failure naming the first one missing.
::testing::AssertionResult HasTreeData(const std::vector<std::string>& made);

// Copies folders of the tree's data/ into the working folder's data/, for
// a test that writes there (saved levels, layouts). What was at a folder's
// place before goes (a link made by LinkTreeData included).
::testing::AssertionResult CopyTreeData(const std::vector<std::string>& folders);

// Readies a path below the working folder for a file the test writes: a
// link to the tree's file left there is removed, never written through. A
// failure when the folder itself is read in place.
::testing::AssertionResult ReadyTestFile(const std::string& hostPath);

// Every folder and file of the tree's data/ read in place, except the
// folders in `copied`, which are copied (what the test writes).
::testing::AssertionResult UseAllTreeData(const std::vector<std::string>& copied = {});

// Links the working folder's caches of terrains, collision models and
// decoded images (below gen/) to the folder KORRIN_TEST_CACHES names: CTest
// gives each test run one, emptied and filled with the shipped levels'
// terrains and every shipped image as the run starts
// (support/fill_test_caches.cpp), so that the tests loading those levels
// and images read them as the game does on its second start instead of
// each building them again. The models' own caches stay the test's.
// Nothing when the variable is unset, for a link that is there already, or
// on Windows. UseAllTreeData calls it.
::testing::AssertionResult ShareGameCaches();
// The folder of that one holding the decoded images, laid out as below gen/.
constexpr const char* kSharedImageCaches = "images";

// A scratch folder made once per test program whose data/ reads all of the
// tree's in place, for tests that only read the game's data; "" when it
// cannot be made (SharedTreeDataProblem says why). Tests working there
// clear the caches they wrote with ClearSharedTreeCaches.
std::string SharedTreeDataFolder();
std::string SharedTreeDataProblem();
void ClearSharedTreeCaches();
