// The bone-chain solver on synthetic chains: reaching, the turn rate,
// hinges, limits, and directions that would give no rotation axis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/matrix.h"
#include "gfx/models/model.h"
#include "world/ik_chain.h"
#include "world_test_support.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

class IkChainTest : public WorldDataTest {
protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        // Two links along x from the origin, each 1 long.
        BuildSkeleton(m_model, {{"L0", nullptr, 0, 0, 0}, {"L1", "L0", 1, 0, 0}});
        Matrix4Identity(&m_parent);
    }
    void TearDown() override {
        m_model.ReleaseData();
        WorldDataTest::TearDown();
    }
    IkLink Link(const char* node, int joint) {
        IkLink l;
        l.jointType = joint;
        l.node = m_model.FindNode(node);
        return l;
    }
    Vector3 Tip(const char* node, Vector3 offset) {
        Vector3 out;
        Matrix4TransformPoint(&out, m_model.FindNode(node)->GetWorldMatrix(), offset);
        return out;
    }
    static float Distance(const Vector3& a, const Vector3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    // The angle about z of a node's local rotation.
    float Yaw(const char* node) {
        const Matrix3& r = m_model.FindNode(node)->rotation;
        return std::atan2(r.m[3], r.m[0]);
    }
    Model m_model;
    Matrix4 m_parent;
};

TEST_F(IkChainTest, OneHingeTurnsOntoTheTargetAtTwelveRadiansASecond) {
    const std::vector<IkLink> chain = {Link("L0", 2)};
    const Vector3 target{0, 1, 0};
    const Vector3 tip{1, 0, 0};
    SolveIkChain(0.0f, chain, &m_parent, &target, nullptr, tip);
    EXPECT_NEAR(Yaw("L0"), 0.0f, 1e-6f) << "dt 0 turns nothing";
    SolveIkChain(0.05f, chain, &m_parent, &target, nullptr, tip);
    EXPECT_NEAR(Yaw("L0"), 0.6f, 1e-4f) << "12 x dt this call";
    SolveIkChain(0.05f, chain, &m_parent, &target, nullptr, tip);
    EXPECT_NEAR(Yaw("L0"), 1.2f, 1e-3f);
    SolveIkChain(0.05f, chain, &m_parent, &target, nullptr, tip);
    EXPECT_NEAR(Yaw("L0"), kHalfPi, 1e-3f);
    EXPECT_LT(Distance(Tip("L0", tip), target), 0.002f);
    SolveIkChain(0.05f, chain, &m_parent, &target, nullptr, tip);
    EXPECT_NEAR(Yaw("L0"), kHalfPi, 1e-3f) << "there it stays";
}

TEST_F(IkChainTest, TwoHingesComeCloseToAReachableTargetOverCalls) {
    const std::vector<IkLink> chain = {Link("L0", 2), Link("L1", 2)};
    const Vector3 tip{1, 0, 0};
    struct Case {
        Vector3 target;
    };
    for (const Case& c : {Case{{1, 1, 0}}, Case{{0.5f, -1.2f, 0}}, Case{{-1.2f, 0.8f, 0}}}) {
        // A bent start: from a straight chain pointing through the target
        // coordinate descent has nothing to turn.
        m_model.FindNode("L0")->SetRotation(m_model.FindNode("L0")->restRotation, false);
        Matrix3 bent;
        Matrix3FromAxisAngle(&bent, Vector3{0, 0, 1}, 1.0f);
        m_model.FindNode("L1")->SetRotation(bent, false);
        const float before = Distance(Tip("L1", tip), c.target);
        for (int call = 0; call < 40; ++call) SolveIkChain(0.1f, chain, &m_parent, &c.target, nullptr, tip);
        const float after = Distance(Tip("L1", tip), c.target);
        // Turns whose axis would be shorter than 0.1 go about x, which a
        // hinge about z cannot follow: the last few degrees stay.
        EXPECT_LT(after, 0.2f) << "target " << c.target.x << "," << c.target.y << " from " << before;
        EXPECT_LT(after, before * 0.5f);
        // Hinges about z keep the chain in its plane.
        EXPECT_NEAR(Tip("L1", tip).z, 0.0f, 1e-4f);
    }
}

TEST_F(IkChainTest, LimitsStopTurnsThatBreakThem) {
    const Vector3 target{0, 1, 0};
    const Vector3 tip{1, 0, 0};
    struct Case {
        const char* what;
        float limit;
        int sign;
        bool turns;
    };
    const Case cases[] = {{"no limit", 3.2f, 0, true}, {"0.3 radians at most", 0.3f, 0, false},
                          {"bends only the other way", 3.2f, 1, false}, {"bends this way", 3.2f, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_model.FindNode("L0")->SetRotation(m_model.FindNode("L0")->restRotation, false);
        IkLink link = Link("L0", 2);
        for (int k = 0; k < 3; ++k) link.limits[k] = c.limit;
        link.limitSigns[0] = c.sign;
        SolveIkChain(1.0f, {link}, &m_parent, &target, nullptr, tip);
        EXPECT_EQ(std::fabs(Yaw("L0")) > 0.1f, c.turns) << Yaw("L0");
    }
}

// A target straight behind: the directions are opposite, so their cross
// product gives no axis. The turn stays a rotation.
TEST_F(IkChainTest, OppositeDirectionsGiveFiniteRotations) {
    const Vector3 tip{1, 0, 0};
    for (int joint : {0, 1, 2, 3}) {
        SCOPED_TRACE(joint);
        m_model.FindNode("L0")->SetRotation(m_model.FindNode("L0")->restRotation, false);
        const Vector3 target{-2, 0, 0};
        SolveIkChain(1.0f, {Link("L0", joint)}, &m_parent, &target, nullptr, tip);
        const Matrix3& r = m_model.FindNode("L0")->rotation;
        for (float v : r.m) ASSERT_TRUE(std::isfinite(v));
        EXPECT_NEAR(Matrix3Determinant(r), 1.0f, 1e-4f);
    }
}

TEST_F(IkChainTest, OrderAndEmptyOrBrokenChains) {
    const Vector3 target{0, 1, 0};
    const Vector3 tip{1, 0, 0};
    const std::vector<int> onlyTheTip = {1, 7, -1};  // bad indices are passed over
    SolveIkChain(1.0f, {Link("L0", 2), Link("L1", 2)}, &m_parent, &target, &onlyTheTip, tip);
    EXPECT_NEAR(Yaw("L0"), 0.0f, 1e-6f) << "only the listed link turns";
    EXPECT_GT(std::fabs(Yaw("L1")), 0.1f);
    IkLink none;
    SolveIkChain(1.0f, {none}, &m_parent, &target, nullptr, tip);
    SolveIkChain(1.0f, {}, &m_parent, &target, nullptr, tip);
    SolveIkChain(1.0f, {Link("L0", 2)}, nullptr, nullptr, nullptr, tip);
}

}  // namespace
