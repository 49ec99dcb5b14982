// The static pools' first-fit allocator: gaps are filled first, a request
// may be split, a request that does not fit changes nothing, and release
// gives back exactly one owner's ranges.
#include <string>
#include <utility>
#include <vector>

#include "scene/particle_test_fixture.h"

namespace {

using Span = std::pair<int, int>;  // [first, end)

// Turns the pool's range list into plain pairs, so a test can compare the whole list, order
// included, with one ==. Touching ranges stay separate entries: [0,10) and [10,30) come back as
// two spans, not as [0,30).
std::vector<Span> Spans(int pool) {
    std::vector<Span> out;
    for (const PoolRange& r : ParticlePool::Ranges(pool)) out.push_back({r.first, r.end});
    return out;
}

class ParticlePoolTest : public ParticleTest {
protected:
    // Lays out the pool so that exactly `used` is in use (held by `holder`),
    // filling the gaps with a filler owner first and then releasing it.
    void Occupy(int pool, const std::vector<Span>& used) {
        // The caller must hand over an empty pool and spans that ascend without overlapping,
        // because the layout relies on first-fit placing each request right behind the last. For
        // {0,10} and {30,40} the holder gets [0,10), the filler [10,30) and the holder [30,40);
        // releasing the filler then opens the gap. The pointers collected in out are dropped,
        // since ranges are given back by owner.
        std::vector<Particle*> out;
        int cursor = 0;
        for (const Span& s : used) {
            if (s.first > cursor) {
                ASSERT_TRUE(ParticlePool::Allocate(&m_filler, pool, out, s.first - cursor));
            }
            ASSERT_TRUE(ParticlePool::Allocate(&m_holder, pool, out, s.second - s.first));
            cursor = s.second;
        }
        ParticlePool::Release(&m_filler, pool);
        ASSERT_EQ(Spans(pool), used);
    }

    // Separate owners, because Release works by owner: the filler can leave without disturbing the
    // holder, and the caller's ranges can be told from both.
    TrailEmitter m_holder, m_filler, m_caller;
};

TEST_F(ParticlePoolTest, AllocationFillsGapsFirstAndSplitsWhenItMust) {
    struct Case {
        const char* name;
        std::vector<Span> used;
        int request;
        bool fits;
        std::vector<Span> after;   // the whole list afterwards
        std::vector<Span> given;   // the records handed out, in order
    };
    // The two cases around 7995 pin the exact limit. With [5,7995) in use, 5 records are free in
    // front and 5 behind, so a request for 10 just fits; with [5,7996) only 9 are free, and the
    // request must leave the list as it was. The split case needs 25 and takes 20 from the gap and
    // 5 after 40.
    const Case cases[] = {
        {"empty pool, all of it", {}, 8000, true, {{0, 8000}}, {{0, 8000}}},
        {"full pool, one more", {{0, 8000}}, 1, false, {{0, 8000}}, {}},
        {"split over a gap and the end", {{0, 10}, {30, 40}}, 25, true, {{0, 10}, {10, 30}, {30, 40}, {40, 45}},
         {{10, 30}, {40, 45}}},
        {"exactly one gap", {{0, 10}, {20, 30}}, 10, true, {{0, 10}, {10, 20}, {20, 30}}, {{10, 20}}},
        {"first gap is enough", {{5, 10}, {20, 30}}, 4, true, {{0, 4}, {5, 10}, {20, 30}}, {{0, 4}}},
        {"gap plus the last records", {{5, 7995}}, 10, true, {{0, 5}, {5, 7995}, {7995, 8000}}, {{0, 5}, {7995, 8000}}},
        {"one record short at the end", {{5, 7996}}, 10, false, {{5, 7996}}, {}},
        {"no gap, past the end", {{0, 7990}}, 20, false, {{0, 7990}}, {}},
    };
    for (int pool : {0, 1}) {
        // Every record of the pool by index.
        std::vector<Particle*> all;
        // Claiming an empty pool whole hands out the records in index order, so all[n] is record
        // n. That lets the spans in given be turned into the pointers Allocate should return.
        ASSERT_TRUE(ParticlePool::Allocate(&m_caller, pool, all, kParticlePoolSize));
        ParticlePool::Release(&m_caller, pool);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", pool " + std::to_string(pool));
            Occupy(pool, c.used);
            std::vector<Particle*> out;
            // For a request that does not fit, given is empty, so the checks below also demand
            // that out received nothing, not even the part that would have fitted.
            EXPECT_EQ(ParticlePool::Allocate(&m_caller, pool, out, c.request), c.fits);
            EXPECT_EQ(Spans(pool), c.after);
            std::vector<Particle*> expected;
            for (const Span& s : c.given) expected.insert(expected.end(), all.begin() + s.first, all.begin() + s.second);
            EXPECT_EQ(out, expected);
            // Both owners must let go here, since Occupy expects an empty pool for the next case.
            ParticlePool::Release(&m_holder, pool);
            ParticlePool::Release(&m_caller, pool);
            EXPECT_TRUE(ParticlePool::Ranges(pool).empty());
        }
    }
}

TEST_F(ParticlePoolTest, ReleaseTakesOnlyThatOwnersRangesSplitOnesIncluded) {
    Occupy(1, {{0, 10}, {30, 40}});
    std::vector<Particle*> out;
    ASSERT_TRUE(ParticlePool::Allocate(&m_caller, 1, out, 25));  // [10,30) and [40,45)
    ParticlePool::Release(&m_caller, 1);
    EXPECT_EQ(Spans(1), (std::vector<Span>{{0, 10}, {30, 40}}));
    ParticlePool::Release(&m_holder, 1);
    EXPECT_TRUE(ParticlePool::Ranges(1).empty());
    // The other pool is another pool.
    Occupy(0, {{0, 5}});
    // The holder owns nothing in pool 1 by now, so this call must neither fail nor reach its range
    // in pool 0.
    ParticlePool::Release(&m_holder, 1);
    EXPECT_EQ(Spans(0), (std::vector<Span>{{0, 5}}));
    ParticlePool::Release(&m_holder, 0);
}

TEST_F(ParticlePoolTest, RecordsComeBackFreshAndOfTheirPoolsKind) {
    std::vector<Particle*> out;
    ASSERT_TRUE(ParticlePool::Allocate(&m_caller, 1, out, 3));
    // The cast is valid only because pool 1 stores rotating particles; pool 0 records must not be
    // cast this way.
    auto* first = static_cast<RotatingParticle*>(out[0]);
    first->life = 4.0f;
    first->size = 2.0f;
    first->rotation = 1.0f;
    first->fresh = true;
    ParticlePool::Release(&m_caller, 1);
    out.clear();
    ASSERT_TRUE(ParticlePool::Allocate(&m_caller, 1, out, 1));
    // First-fit on an empty pool returns the same record, which proves that the zeros checked next
    // come from a reset and not from an untouched neighbour.
    ASSERT_EQ(out[0], first);
    EXPECT_EQ(first->life, 0.0f);
    EXPECT_EQ(first->GetSize(), 0.0f);
    EXPECT_EQ(first->GetRotation(), 0.0f);
    EXPECT_FALSE(first->fresh);
    ParticlePool::Release(&m_caller, 1);
    // Pool 0 holds plain particles: no spin, unit size.
    out.clear();
    ASSERT_TRUE(ParticlePool::Allocate(&m_caller, 0, out, 1));
    // A plain particle ignores the size it is given, so 5 goes in and 1 still comes out.
    out[0]->SetSize(5.0f);
    EXPECT_EQ(out[0]->GetSize(), 1.0f);
    EXPECT_EQ(out[0]->GetRotation(), 0.0f);
    ParticlePool::Release(&m_caller, 0);
}

TEST_F(ParticlePoolTest, TheFirstManagerMakesThePoolsAndTheLastFreesThem) {
    EXPECT_TRUE(ParticlePool::Exists());
    {
        // The second manager has to exist before the fixture's one is reset; otherwise the pools
        // would be freed in between. Its own end at the closing brace is what frees them, and the
        // fixture's later reset of the empty pointer does nothing.
        ParticleManager second;
        m_manager.reset();
        EXPECT_TRUE(ParticlePool::Exists()) << "another manager still lives";
        EXPECT_FALSE(g_ParticleQuadVertices.IsEmpty());
    }
    EXPECT_FALSE(ParticlePool::Exists());
    EXPECT_TRUE(g_ParticleQuadVertices.IsEmpty());
    EXPECT_TRUE(g_ParticleQuadIndices.IsEmpty());
    EXPECT_TRUE(g_ParticleLineVertices.IsEmpty());
}

}  // namespace
