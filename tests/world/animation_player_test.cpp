// The animation player: sampling of 1-, 2- and 3-key tracks, priorities and
// averaging, cross-fades, exclusion and timing, on a skeleton built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/math/quaternion.h"
#include "gfx/models/model.h"
#include "world/animation_player.h"
#include "world/animation_registry.h"
#include "world_test_support.h"

namespace {

// A single chain, each row giving name, parent and rest offset from that parent. The tests rely on
// Arm's offset (0.3, 0.4, 0): it is the position expected whenever nothing drives that bone.
const std::vector<TestBone> kBones = {{"Hip", nullptr, 0, 0, 1}, {"Chest", "Hip", 0, 0.5f, 0}, {"Arm", "Chest", 0.3f, 0.4f, 0}};

// Keys are built from turns about x alone, so a sampled pose can be read back through AngleAboutX
// as one number and compared with plain arithmetic.
Quaternion AboutX(float angle) {
    Quaternion q;
    QuaternionFromAxisAngle(&q, angle, Vector3{1, 0, 0});
    return q;
}

// The angle about x of a node's local rotation (rows (1,0,0),(0,c,-s),(0,s,c)).
float AngleAboutX(const ModelNode* node) { return std::atan2(node->rotation.m[7], node->rotation.m[8]); }

// The time is a point on the track's own time line, not a duration: with keys at 0.4 and 0.8 the
// span from the first to the second lasts 0.4.
AnimationKey Key(float angle, Vector3 position, float time) {
    AnimationKey k;
    k.rotation = AboutX(angle);
    k.position = position;
    k.time = time;
    return k;
}

// length and playTime are separate because the timed modes measure against different ones: mode 0
// scales length, mode 1 uses playTime.
AnimationData Animation(const std::string& name, float length, float playTime, std::vector<AnimationTrack> tracks) {
    AnimationData a;
    a.name = name;
    a.length = length;
    a.playTime = playTime;
    a.tracks = std::move(tracks);
    return a;
}

// One pose held on a bone.
AnimationData Hold(const std::string& name, const std::string& bone, Vector3 position) {
    // With a single key there is nothing to interpolate, so the position read from the node shows
    // directly how the player weighted the entries, whatever time has passed.
    return Animation(name, 1, 1, {AnimationTrack{bone, {Key(0, position, 1)}}});
}

class AnimationPlayerTest : public WorldDataTest {
protected:
    // The skeleton must be built before SetModel, which binds the player to the nodes it finds
    // there.
    void SetUp() override {
        WorldDataTest::SetUp();
        BuildSkeleton(m_model, kBones);
        m_player.SetModel(&m_model);
    }
    void TearDown() override {
        m_model.ReleaseData();
        WorldDataTest::TearDown();
    }
    ModelNode* Node(const char* name) { return m_model.FindNode(name); }
    Model m_model;
    AnimationPlayer m_player;
};

TEST_F(AnimationPlayerTest, BindsEveryNodeBelowTheRootAndRestsWithNothingPlaying) {
    ASSERT_EQ(m_player.GetBones().size(), 3u);
    EXPECT_EQ(m_player.FindBoneIndex(m_model.GetRootNode()), -1) << "the root is not animated";
    // The node is moved by hand first, so the expected values can only come from the player
    // writing the rest pose. A step of zero is enough for that write.
    Node("Arm")->SetPosition(Vector3{9, 9, 9}, false);
    m_player.Update(0.0f);
    EXPECT_FLOAT_EQ(Node("Arm")->position.x, 0.3f) << "back to the rest pose";
    EXPECT_FLOAT_EQ(Node("Arm")->position.y, 0.4f);
}

// Two keys: playback starts on the span from key 1 back to key 0, which
// lasts key 0's time, then runs from key 0 to key 1.
TEST_F(AnimationPlayerTest, TwoKeyTrackSamplesBySlerpAndLerp) {
    AnimationData a = Animation("swing", 0.8f, 0.8f,
                                {AnimationTrack{"Arm", {Key(0.0f, {0, 0, 0}, 0.4f), Key(1.0f, {2, 0, 0}, 0.8f)}}});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    struct Step {
        float dt, angle, x;
    };
    // Expected values follow elapsed time modulo 0.8, with key 1 at 0 and key 0 at 0.4. The fourth
    // step ends at 0.5, a quarter of the way from key 0 to key 1, giving x 0.5. The sixth ends at
    // 1.1, which wraps to 0.3, three quarters of the way back from key 1, again x 0.5. The quarter
    // points matter: a normalized linear blend agrees with slerp halfway, but gives about 0.246
    // instead of 0.25 here, outside the tolerance.
    const Step steps[] = {{0.0f, 1.0f, 2.0f}, {0.2f, 0.5f, 1.0f}, {0.2f, 0.0f, 0.0f}, {0.1f, 0.25f, 0.5f},
                          {0.2f, 0.75f, 1.5f}, {0.4f, 0.25f, 0.5f}, {0.8f, 0.25f, 0.5f}};
    for (const Step& s : steps) {
        m_player.Update(s.dt);
        EXPECT_NEAR(AngleAboutX(Node("Arm")), s.angle, 1e-4f) << "after dt " << s.dt;
        EXPECT_NEAR(Node("Arm")->position.x, s.x, 1e-4f);
    }
}

TEST_F(AnimationPlayerTest, OneKeyTrackHoldsItsPose) {
    AnimationData a = Animation("hold", 1, 1, {AnimationTrack{"Chest", {Key(0.7f, {0, 2, 0}, 5.0f)}}});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    // The steps add up to 7.3, beyond both the key's time of 5 and the length of 1, so the pose
    // must survive running past the end of the track.
    for (float dt : {0.0f, 0.3f, 7.0f}) {
        m_player.Update(dt);
        EXPECT_NEAR(AngleAboutX(Node("Chest")), 0.7f, 1e-5f);
        EXPECT_FLOAT_EQ(Node("Chest")->position.y, 2.0f);
    }
}

// Three keys: a spline through every key, without jumps at the keys.
TEST_F(AnimationPlayerTest, ThreeKeyTrackPassesThroughItsKeysSmoothly) {
    AnimationData a = Animation("curve", 3, 3,
                                {AnimationTrack{"Hip", {Key(0.0f, {0, 0, 0}, 1.0f), Key(0.8f, {3, 0, 0}, 2.0f),
                                                        Key(0.3f, {1, 0, 0}, 3.0f)}}});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    m_player.Update(0.0f);
    EXPECT_NEAR(Node("Hip")->position.x, 1.0f, 1e-4f) << "starts at the last key";
    float previous = Node("Hip")->position.x;
    float largestStep = 0.0f;
    float atKey0 = 0, atKey1 = 0;
    // 600 steps of 0.005 make 3 seconds, one full loop. Step 200 falls on key 0 at time 1, step
    // 400 on key 1 at time 2, and the last step is back at key 2.
    for (int i = 1; i <= 600; ++i) {
        m_player.Update(0.005f);
        const float x = Node("Hip")->position.x;
        largestStep = std::max(largestStep, std::fabs(x - previous));
        previous = x;
        if (i == 200) atKey0 = x;
        if (i == 400) {
            atKey1 = x;
            EXPECT_NEAR(AngleAboutX(Node("Hip")), 0.8f, 0.02f);
        }
    }
    EXPECT_NEAR(atKey0, 0.0f, 0.02f);
    EXPECT_NEAR(atKey1, 3.0f, 0.02f);
    EXPECT_NEAR(previous, 1.0f, 0.02f) << "one loop lasts the last key's time";
    // A straight line from 0 to 3 in one second moves 0.015 a step, so 0.05 leaves room for the
    // spline's steeper parts, while a skip from one key to another would be at least 1.
    EXPECT_LT(largestStep, 0.05f) << "no jump at the key changes";
}

TEST_F(AnimationPlayerTest, HighestPriorityWinsAndEqualOnesAverage) {
    AnimationData low = Hold("low", "Hip", {100, 0, 0});
    AnimationData a = Hold("a", "Hip", {0, 0, 0}), b = Hold("b", "Hip", {4, 0, 0}), c = Hold("c", "Hip", {16, 0, 0});
    struct Case {
        std::vector<std::pair<AnimationData*, int>> entries;
        float x;
    };
    // The numbers tell the weighting apart from a plain mean: 0, 4 and 16 at weights 1/4, 1/2, 1/4
    // give 0 + 2 + 4 = 6, where a mean would give 6.67. The last case puts the low entry between
    // the two equal ones, so being ignored must not depend on its place in the list.
    const std::vector<Case> cases = {
        {{{&low, 0}}, 100.0f},
        {{{&low, 0}, {&a, 1}, {&b, 1}}, 2.0f},        // the priority-0 one is ignored, two average at 0.5
        {{{&a, 2}, {&b, 2}, {&c, 2}}, 6.0f},          // three weigh 1/4, 1/2, 1/4
        {{{&c, 1}, {&low, 0}, {&a, 1}}, 8.0f},
    };
    for (const Case& test : cases) {
        m_player.StopAll();
        for (const auto& e : test.entries) {
            ASSERT_TRUE(m_player.PlayLoaded(e.first, 3, 0));
            // PlayLoaded takes no priority, so it is set on the entry just added, which is the
            // last one.
            const_cast<PlayEntry&>(m_player.GetEntries().back()).priority = e.second;
        }
        m_player.Update(0.016f);
        EXPECT_FLOAT_EQ(Node("Hip")->position.x, test.x);
    }
}

TEST_F(AnimationPlayerTest, StopWithAFadeBlendsFromTheLastPose) {
    AnimationData a = Hold("pose", "Arm", {1, 0, 0});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    m_player.Update(0.0f);
    ASSERT_FLOAT_EQ(Node("Arm")->position.x, 1.0f);
    // A name that is not playing returns false and starts no fade, as the next check shows.
    EXPECT_FALSE(m_player.Stop("missing", 0.25f));
    EXPECT_FALSE(m_player.IsPlaying("Smoother"));
    ASSERT_TRUE(m_player.Stop("POSE", 0.25f));
    EXPECT_TRUE(m_player.IsPlaying("smoother"));
    // The stopped entry is gone at once; the one still counted is the fade, which is an entry of
    // its own named Smoother.
    EXPECT_EQ(m_player.GetPlayingCount(), 1);
    m_player.Update(0.1f);  // 0.4 of the way from the pose to the rest pose
    // 0.1 of 0.25 seconds is 0.4, so x is 0.6 + 0.12 = 0.72 between the pose's 1 and the rest 0.3.
    // The pose has y 0, so y has risen to 0.16 of the rest 0.4.
    EXPECT_NEAR(Node("Arm")->position.x, 0.6f * 1.0f + 0.4f * 0.3f, 1e-5f);
    EXPECT_NEAR(Node("Arm")->position.y, 0.4f * 0.4f, 1e-5f);
    m_player.Update(0.1f);
    EXPECT_TRUE(m_player.IsPlaying("Smoother"));
    m_player.Update(0.05f);
    EXPECT_FALSE(m_player.IsPlaying("Smoother")) << "over after 0.25 s of frame time";
    EXPECT_FLOAT_EQ(Node("Arm")->position.x, 0.3f);
}

TEST_F(AnimationPlayerTest, StopWithoutFadeJumpsToTheRestPose) {
    AnimationData a = Hold("pose", "Arm", {1, 0, 0});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    m_player.Update(0.5f);
    ASSERT_TRUE(m_player.Stop("pose", 0.0f));
    EXPECT_FALSE(m_player.IsPlaying("Smoother"));
    m_player.Update(0.01f);
    EXPECT_FLOAT_EQ(Node("Arm")->position.x, 0.3f);
}

// The cross-fade takes the short way even when the snapshot lies on the
// other side of the sphere.
TEST_F(AnimationPlayerTest, CrossFadeFromTheOtherSignTakesTheShortWay) {
    AnimationData a = Animation("flip", 1, 1, {AnimationTrack{"Hip", {Key(0.2f, {0, 0, 1}, 1)}}});
    // This replaces the 0.2 turn given above. Both signs of a quaternion mean the same rotation,
    // but added halfway without flipping one they cancel to zero, and normalizing that gives no
    // finite result; hence the finite check at the end.
    a.tracks[0].keys[0].rotation = Quaternion{-1, 0, 0, 0};  // no rotation, negative sign
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    m_player.Update(0.0f);
    ASSERT_TRUE(m_player.Stop("flip", 1.0f));
    m_player.Update(0.5f);
    EXPECT_NEAR(AngleAboutX(Node("Hip")), 0.0f, 1e-4f) << "halfway between two equal rotations";
    for (float v : Node("Hip")->rotation.m) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(AnimationPlayerTest, TimedModesEndAndStartTheirFade) {
    // Length and play time differ on purpose, so a mode that used the wrong one would end on
    // another frame.
    AnimationData a = Animation("once", 1.0f, 0.25f, {AnimationTrack{"Arm", {Key(0, {5, 0, 0}, 1)}}});
    struct Case {
        int mode;
        float time, speed;
        int framesPlaying;  // frames of 0.1 s it still plays after
    };
    // Mode 0: length x time of scaled time; mode 1: the play time.
    const Case cases[] = {{0, 0.45f, 1.0f, 4}, {0, 0.45f, 2.0f, 2}, {1, 99.0f, 1.0f, 2}, {2, 0.35f, 1.0f, 3}};
    // At 0.1 a frame, mode 0 ends past 1.0 x 0.45: after 4 frames it is at 0.4 and the fifth ends
    // it. Speed 2 covers 0.2 a frame, so the third frame reaches 0.6. Mode 1 ignores the 99 and
    // ends past 0.25, on the third frame. Mode 2 takes 0.35 as seconds and ends on the fourth.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " speed " << c.speed);
        m_player.StopAll();
        ASSERT_TRUE(m_player.PlayLoaded(&a, c.mode, c.time));
        const_cast<PlayEntry&>(m_player.GetEntries().back()).speed = c.speed;
        // The fade must be above zero for the ending entry to leave a Smoother behind, which is
        // checked after the last frame.
        const_cast<PlayEntry&>(m_player.GetEntries().back()).fadeOut = 0.25f;
        for (int f = 0; f < c.framesPlaying; ++f) {
            m_player.Update(0.1f);
            EXPECT_TRUE(m_player.IsPlaying("once")) << "frame " << f;
        }
        m_player.Update(0.1f);
        EXPECT_FALSE(m_player.IsPlaying("once"));
        EXPECT_TRUE(m_player.IsPlaying("Smoother"));
    }
    m_player.StopAll();
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0.0f));
    m_player.Update(1000.0f);
    EXPECT_TRUE(m_player.IsPlaying("once")) << "mode 3 plays until stopped";
}

TEST_F(AnimationPlayerTest, ExcludedBonesKeepTheirPoseButAreStillComputed) {
    AnimationData a = Hold("pose", "Chest", {0, 2, 0});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    m_player.ExcludeBoneTree(Node("Chest"));
    m_player.ExcludeBoneTree(Node("Chest"));  // listed once
    Node("Chest")->SetPosition(Vector3{7, 7, 7}, false);
    Node("Arm")->SetPosition(Vector3{8, 8, 8}, false);
    m_player.Update(0.1f);
    EXPECT_FLOAT_EQ(Node("Chest")->position.x, 7.0f);
    EXPECT_FLOAT_EQ(Node("Arm")->position.x, 8.0f) << "the subtree too";
    // The player's own bone state holds the animated position although the node was not written,
    // so the two may differ while a bone is excluded.
    EXPECT_FLOAT_EQ(m_player.GetBones()[static_cast<size_t>(m_player.FindBoneIndex(Node("Chest")))].position.y, 2.0f);
    // One call undoes both exclusions above, since the second added nothing.
    m_player.IncludeBoneTree(Node("Chest"));
    m_player.Update(0.1f);
    EXPECT_FLOAT_EQ(Node("Chest")->position.y, 2.0f);
    EXPECT_FLOAT_EQ(Node("Arm")->position.x, 0.3f);
}

TEST_F(AnimationPlayerTest, RebindPutsANewNodeInTheLostBonesPlace) {
    AnimationData a = Hold("pose", "Arm", {0, 3, 0});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    ModelNode* old = Node("Arm");
    // Excluding the old node first shows that the exclusion does not pass to its replacement: the
    // new node is written by the next Update.
    m_player.ExcludeBoneTree(old);
    old->Detach(false);
    ModelNode* fresh = AllocModelNode();
    ASSERT_NE(fresh, nullptr);
    fresh->name = "arm";  // matched without regard to case
    Node("Chest")->AddChild(fresh);
    m_player.RebindBone(fresh, &m_model);
    m_player.Update(0.1f);
    EXPECT_FLOAT_EQ(fresh->position.y, 3.0f);
    EXPECT_EQ(m_player.GetEntries().front().nodes[0], fresh);
    // The detached node is no longer in the model's tree, so releasing the model would not reach
    // it. The new node belongs to the tree and is not freed here.
    FreeModelNode(old);
}

// Data built in code is not mended as files are: spans of 0 and a frame
// time beyond reason must still end.
TEST_F(AnimationPlayerTest, BadSpansAndHugeStepsEnd) {
    // Hip has spans of zero, which would divide by zero, and Arm's second key lies before its
    // first, a span of -0.3.
    AnimationData a = Animation("flat", 1, 1,
                                {AnimationTrack{"Hip", {Key(0, {0, 0, 0}, 0), Key(1, {1, 0, 0}, 0), Key(2, {2, 0, 0}, 0)}},
                                 AnimationTrack{"Arm", {Key(0, {0, 0, 0}, 0.5f), Key(1, {1, 0, 0}, 0.2f)}}});
    ASSERT_TRUE(m_player.PlayLoaded(&a, 3, 0));
    // At 3.0e9 neighbouring floats are 256 apart, so taking off a span of 0.5 changes nothing and
    // a loop that did so would never end. The ordinary step at the end shows that the player still
    // works after the bad ones.
    for (float dt : {0.016f, 1.0e6f, 3.0e9f, std::nanf(""), -1.0f, 0.5f}) {
        m_player.Update(dt);
        for (const BoneState& b : m_player.GetBones()) {
            EXPECT_TRUE(std::isfinite(b.position.x) && std::isfinite(b.rotation.w)) << "dt " << dt;
        }
    }
}

TEST_F(AnimationPlayerTest, PlayByNameLoadsThroughTheRegistry) {
    WriteGameFile("data\\animations\\list.txt", "animations 1 list: Wave data\\animations\\wave.anim");
    // The data row is rotation with w first, then position, then time: no turn, y 9, time 1.
    WriteGameFile("data\\animations\\wave.anim",
                  "name: wave length: 2 playtime: 1 tracks: 1 bone: Arm keys: 1 data: 1 0 0 0 0 9 0 1");
    ASSERT_TRUE(AnimationRegistry::LoadList());
    EXPECT_FALSE(m_player.Play("nothing", 0, 1, 3, 1, 1));
    ASSERT_TRUE(m_player.Play("WAVE", 2, 1.0f, 0, 0.5f, 0.25f));
    const PlayEntry& e = m_player.GetEntries().back();
    EXPECT_EQ(e.priority, 2);
    // The file's length of 2 times the 0.5 passed to Play gives 1 second.
    EXPECT_FLOAT_EQ(e.time, 1.0f) << "mode 0: length x time";
    // Mode 0 is turned into mode 2 when playback starts, because its time has already been
    // converted to seconds.
    EXPECT_EQ(e.mode, 2);
    EXPECT_EQ(e.nodes[0], Node("Arm"));
    m_player.Update(0.0f);
    EXPECT_FLOAT_EQ(Node("Arm")->position.y, 9.0f);
    std::vector<AnimationData*> playing;
    m_player.GetPlayingAnimations(playing);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->name, "wave");
}

}  // namespace
