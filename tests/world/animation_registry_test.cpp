// The animation listing and animation files: names found without regard to
// case, records that stay put, and what broken files come out as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "world/animation_registry.h"
#include "world_test_support.h"

namespace {

using AnimationRegistryTest = WorldDataTest;

// Each key is eight numbers: the rotation as w x y z, the position as x y z, then the time. The
// arm's second key therefore reads as w 0.9659, x 0.2588, position 0 0.4 0.2 and time 0.8. The
// Head key's time of 1 lies past the length of 0.8, and a clean load must still report no problem
// for it.
const char* const kWave =
    "name: wave\r\nlength: 0.8\r\nplaytime: 0.5\r\ntracks: 2\r\n"
    "bone: RUpperArm keys: 2 data:\r\n"
    "1 0 0 0  0 0.4 0.2  0.4\r\n"
    "0.9659 0.2588 0 0  0 0.4 0.2  0.8\r\n"
    "bone: Head keys: 1 data:\r\n"
    "1 0 0 0  0 0.5 0  1\r\n";

// The count is passed apart from the entries and nothing here compares them, so a caller that
// wants a listing without problems must give the number of name and path pairs it wrote. Must run
// before LoadList, which reads the file.
void WriteList(const std::string& entries, int count) {
    WorldDataTest::WriteGameFile("data\\animations\\list.txt",
                                 "animations " + std::to_string(count) + "\r\nlist:\r\n" + entries);
}

TEST_F(AnimationRegistryTest, ListedAnimationLoadsOnceAndIsFoundInAnyCase) {
    WriteList("wave data\\animations\\wave.anim\r\n", 1);
    WriteGameFile("data\\animations\\wave.anim", kWave);
    ASSERT_TRUE(AnimationRegistry::LoadList());
    std::string file;
    ASSERT_TRUE(AnimationRegistry::FindFile("WAVE", &file));
    EXPECT_EQ(file, "data\\animations\\wave.anim");
    float length = -1.0f;
    // Being listed gives a name a file but no length; that comes only with the loaded record.
    EXPECT_FALSE(AnimationRegistry::GetAnimationLength("wave", &length)) << "not loaded yet";
    ASSERT_TRUE(AnimationRegistry::Load("Wave"));
    AnimationData* first = nullptr;
    ASSERT_TRUE(AnimationRegistry::FindLoaded("wAvE", &first));
    ASSERT_TRUE(AnimationRegistry::Load("wave"));
    AnimationData* again = nullptr;
    ASSERT_TRUE(AnimationRegistry::FindLoaded("wave", &again));
    // Comparing the pointers, not the contents, shows that a second load in another case neither
    // adds a record nor moves the one a caller may already hold.
    EXPECT_EQ(first, again) << "the second load finds the first record";
    ASSERT_TRUE(AnimationRegistry::GetAnimationLength("WAVE", &length));
    EXPECT_FLOAT_EQ(length, 0.8f);
    EXPECT_FLOAT_EQ(first->playTime, 0.5f);
    // The sizes are asserted, not just expected, because the lines below index into the vectors.
    ASSERT_EQ(first->tracks.size(), 2u);
    EXPECT_EQ(first->tracks[0].bone, "RUpperArm");
    ASSERT_EQ(first->tracks[0].keys.size(), 2u);
    const AnimationKey& k = first->tracks[0].keys[1];
    EXPECT_NEAR(k.rotation.w, 0.9659f, 1e-3f);
    EXPECT_NEAR(k.rotation.x, 0.2588f, 1e-3f);
    EXPECT_FLOAT_EQ(k.position.y, 0.4f);
    EXPECT_FLOAT_EQ(k.position.z, 0.2f);
    EXPECT_FLOAT_EQ(k.time, 0.8f);
    EXPECT_TRUE(Problems().empty()) << ProblemText();
}

// Two ways to fail: "nothing" is not in the listing at all, while "gone" is listed but its file
// does not exist.
TEST_F(AnimationRegistryTest, UnlistedOrUnreadableAnimationsFailWithoutLeavingRecords) {
    WriteList("gone data\\animations\\gone.anim\r\n", 1);
    ASSERT_TRUE(AnimationRegistry::LoadList());
    EXPECT_FALSE(AnimationRegistry::Load("nothing"));
    // Repeated so that a record left by a failed attempt, or a second report of the same file,
    // would show up below.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(AnimationRegistry::Load("gone"));
    EXPECT_FALSE(AnimationRegistry::FindLoaded("", nullptr)) << "no empty record is left behind";
    int reports = 0;
    // Each comparison adds 0 or 1, so the sum is the number of problems that mention the file.
    for (const std::string& p : Problems()) reports += p.find("gone.anim") != std::string::npos;
    EXPECT_EQ(reports, 1) << "a missing file is reported once: " << ProblemText();
    // It loads once it is there.
    WriteGameFile("data\\animations\\gone.anim", "name: gone length: 1 playtime: 1 tracks: 0");
    // The earlier failures must not be remembered as final: the same name loads without reading
    // the listing again.
    EXPECT_TRUE(AnimationRegistry::Load("gone"));
}

TEST_F(AnimationRegistryTest, InnerNameDifferentFromTheListingIsKeptUnderTheListingName) {
    WriteList("fire data\\animations\\fire.anim\r\n", 1);
    WriteGameFile("data\\animations\\fire.anim", "name: shoot length: 1 playtime: 1 tracks: 0");
    ASSERT_TRUE(AnimationRegistry::LoadList());
    // The later loads must find the record by its listing name. Were it stored as "shoot", looking
    // for "fire" would miss it each time.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(AnimationRegistry::Load("fire"));
    AnimationData* data = nullptr;
    ASSERT_TRUE(AnimationRegistry::FindLoaded("fire", &data));
    EXPECT_EQ(data->name, "fire");
    EXPECT_FALSE(AnimationRegistry::FindLoaded("shoot", nullptr));
    EXPECT_TRUE(HasProblem("calls itself \"shoot\"")) << ProblemText();
    float length = 0;
    EXPECT_TRUE(AnimationRegistry::GetAnimationLength("fire", &length));
}

TEST_F(AnimationRegistryTest, LoadAllCountsSuccesses) {
    WriteList("a data\\animations\\a.anim\r\nb data\\animations\\b.anim\r\n", 2);
    WriteGameFile("data\\animations\\a.anim", "name: a length: 1 playtime: 1 tracks: 0");
    ASSERT_TRUE(AnimationRegistry::LoadList());
    // The result counts names that succeed, not separate records: "a" and "A" are the same
    // animation and give 2, while "b" has no file and "c" is not listed.
    EXPECT_EQ(AnimationRegistry::LoadAll({"a", "b", "c", "A"}), 2);
}

// Listings: what stays listed and what the log says.
struct BrokenList {
    const char* what;
    const char* text;
    std::vector<std::string> names;
    const char* message;  // "" when the file is fine
};

TEST_F(AnimationRegistryTest, BrokenListings) {
    // A bad pair is dropped alone, so "b" survives after the path that climbs out of data. In the
    // two-word heading "the" is taken for the heading, which makes "list:" the name and "run" its
    // path. A count that is too large still lets the pairs that are there be read.
    const std::vector<BrokenList> cases = {
        {"line ends of any kind", "animations 2\rlist:\rrun data\\animations\\run.anim\r\nfire\tdata\\a\\f.anim\n",
         {"run", "fire"}, ""},
        {"count larger than the pairs", "animations 3 list: run data\\animations\\run.anim", {"run"},
         "holds 1 of its 3 entries"},
        {"two-word heading shifts the pairs", "animations 1 the list: run data\\animations\\run.anim", {},
         "not a file inside data"},
        {"count not a number", "animations many list:", {}, "animation count"},
        {"negative count", "animations -4 list: a data\\a.anim", {}, "negative"},
        {"huge count", "animations 4000000000 list: a data\\x.anim", {"a"}, "more than 256"},
        {"path outside data", "animations 2 list: a ..\\..\\secret b data\\b.anim", {"b"}, "not a file inside data"},
        {"absolute path", "animations 1 list: a C:\\windows\\x.anim", {}, "not a file inside data"},
        {"empty", "", {}, "empty"},
    };
    for (const BrokenList& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one registry and one problem log, so both are emptied first; otherwise
        // names or messages from the case before could decide this one.
        AnimationRegistry::ClearList();
        ClearDataProblems();
        WriteGameFile("data\\animations\\list.txt", c.text);
        ASSERT_TRUE(AnimationRegistry::LoadList());
        std::vector<std::string> names;
        for (const AnimationListEntry& e : AnimationRegistry::GetList()) names.push_back(e.name);
        EXPECT_EQ(names, c.names);
        // An empty message means the case must log nothing at all, not merely that no text is
        // looked for.
        if (*c.message)
            EXPECT_TRUE(HasProblem(c.message)) << ProblemText();
        else
            EXPECT_TRUE(Problems().empty()) << ProblemText();
    }
    // A missing listing makes LoadList fail, unlike the empty one above, which loads with no names
    // and a report.
    g_AnimationListPath = "data\\animations\\none.txt";
    EXPECT_FALSE(AnimationRegistry::LoadList());
}

// Animation files: what is kept after a broken part, and the message.
struct BrokenAnimation {
    const char* what;
    const char* text;
    size_t tracks;
    // Compared only when at least one track was kept; in cases with no tracks the 0 is a filler.
    size_t keysOfLast;
    const char* message;
};

TEST_F(AnimationRegistryTest, BrokenAnimationFiles) {
    // The short labels work because labels are passed over by position, not matched by spelling.
    // In the first case eleven numbers follow the data label: eight make the key at 0.5, and the
    // three left over are dropped. A count that is too big or negative still keeps its track, with
    // whatever keys could be read.
    const std::vector<BrokenAnimation> cases = {
        {"truncated inside a key", "n: a l: 1 p: 1 t: 1 b: Hip k: 2 d: 1 0 0 0 0 0 0 0.5 1 0 0", 1, 1,
         "holds 1 of its 2 keys"},
        {"truncated before a track", "n: a l: 1 p: 1 t: 2 b: Hip k: 1 d: 1 0 0 0 0 0 0 1", 1, 1,
         "holds 1 of its 2 tracks"},
        {"track count not a number", "n: a l: 1 p: 1 t: x", 0, 0, "track count"},
        {"huge track count", "n: a l: 1 p: 1 t: 99999999999", 0, 0, "more than 64"},
        {"huge key count", "n: a l: 1 p: 1 t: 1 b: Hip k: 5000000 d: 1 0 0 0 0 0 0 1", 1, 1, "more than 1024"},
        {"negative key count", "n: a l: 1 p: 1 t: 1 b: Hip k: -2 d:", 1, 0, "negative"},
        {"length not a number", "n: a l: soon p: 1 t: 0", 0, 0, "expected the length"},
        {"negative play time", "n: a l: 1 p: -4 t: 0", 0, 0, "play time -4"},
        {"infinite length", "n: a l: inf p: 1 t: 0", 0, 0, "expected the length"},
        {"a word in the keys", "n: a l: 1 p: 1 t: 1 b: Hip k: 1 d: 1 0 zero 0 0 0 0 1", 1, 0, "holds 0 of its 1 keys"},
    };
    for (const BrokenAnimation& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDataProblems();
        // The reader takes the text directly, so no file is written; the name given here is what
        // the problem reports carry.
        DataTextReader in("test.anim", c.text);
        AnimationData data;
        ReadAnimationFile(in, &data);
        ASSERT_EQ(data.tracks.size(), c.tracks);
        if (!data.tracks.empty()) { EXPECT_EQ(data.tracks.back().keys.size(), c.keysOfLast); }
        EXPECT_TRUE(HasProblem(c.message)) << ProblemText();
        EXPECT_TRUE(HasProblem("test.anim:1:")) << "file and line: " << ProblemText();
    }
}

// Key values that would hang the player or distort bones are mended.
TEST_F(AnimationRegistryTest, KeyTimesAlwaysRiseAndRotationsAreUnit) {
    DataTextReader in("keys.anim",
                      "name: k\nlength: 1\nplaytime: 1\ntracks: 1\nbone: Hip keys: 4 data:\n"
                      "2 0 0 0  0 0 0  0\n"      // key 0: no wrap span, rotation of length 2
                      "0 0 0 0  0 0 0  0.5\n"    // zero rotation
                      "1 0 0 0  0 0 5000  0.5\n"  // no span, far away
                      "1 0 0 0  0 0 0  0.2\n");   // backwards
    AnimationData data;
    ReadAnimationFile(in, &data);
    ASSERT_EQ(data.tracks.size(), 1u);
    const std::vector<AnimationKey>& keys = data.tracks[0].keys;
    ASSERT_EQ(keys.size(), 4u);
    // The first key has to rise above zero as well, though the file gives it time 0.
    EXPECT_GE(keys[0].time, kMinAnimationKeySpan);
    // The times are floats, so the difference of two neighbours can come out slightly below the
    // span that was added; the 0.99 allows for that rounding.
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_GE(keys[i].time - keys[i - 1].time, kMinAnimationKeySpan * 0.99f);
    EXPECT_FLOAT_EQ(keys[0].rotation.w, 1.0f);
    EXPECT_FLOAT_EQ(keys[1].rotation.w, 1.0f) << "a zero rotation becomes no rotation";
    // The offset of 5000 is cut to the limit, and the key itself is kept.
    EXPECT_FLOAT_EQ(keys[2].position.z, kMaxAnimationOffset);
    EXPECT_TRUE(HasProblem("key times must rise")) << ProblemText();
    EXPECT_TRUE(HasProblem("a zero rotation")) << ProblemText();
    EXPECT_TRUE(HasProblem("made unit length")) << ProblemText();
}

TEST_F(AnimationRegistryTest, LineNumbersCountEveryLineEnding) {
    DataTextReader in("x", "a\r\nb\rc\n\nd");
    std::string w;
    std::vector<int> lines;
    while (in.ReadWord(&w)) lines.push_back(in.Line());
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5}));
    // A fresh reader, since the first one has been read to its end.
    DataTextReader byLine("x", "a\r\nb\rc\n\nd");
    std::vector<std::string> got;
    std::string line;
    while (byLine.ReadLine(&line)) got.push_back(line);
    // Unlike words, lines keep the empty one, and the last is returned though no line ending
    // follows it.
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

}  // namespace
