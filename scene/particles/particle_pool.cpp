/*
 * Hands out records of two fixed arrays as index ranges and keeps one list of ranges in use for
 * each pool. Create has to run first; until then Allocate fails and Ranges gives an empty list.
 * Allocate fills the gaps between the sorted ranges and passes out raw addresses, which dangle
 * after Destroy. Release only forgets the owner's ranges; their records are reset when they are
 * next handed out.
 */
#include "scene/particles/particle_pool.h"

#include <algorithm>
#include <memory>

#include "scene/particles/particle.h"

namespace {

struct PoolState {
    std::unique_ptr<Particle[]> plain;              // pool 0
    std::unique_ptr<RotatingParticle[]> rotating;  // pool 1
    std::vector<PoolRange> ranges[2];
};

PoolState g_pools;
const std::vector<PoolRange> kNoRanges;

bool ValidPool(int pool) { return (pool == 0 || pool == 1) && g_pools.plain; }

Particle* Record(int pool, int index) {
    if (pool == 0) return &g_pools.plain[index];
    // The array is indexed by its own record type before the address becomes a Particle*, so
    // neighbours in pool 1 can't be reached by arithmetic on the returned pointer.
    return &g_pools.rotating[index];
}

// Emitters set what they use when they emit, but a record fresh from the
// pool must not carry a former owner's state into a first draw.
void ResetRecord(int pool, int index) {
    if (pool == 0) g_pools.plain[index] = Particle();
    else g_pools.rotating[index] = RotatingParticle();
}

}  // namespace

void ParticlePool::Create() {
    if (g_pools.plain) return;
    g_pools.rotating = std::make_unique<RotatingParticle[]>(kParticlePoolSize);
    // Made last because its presence stands for both pools: if either allocation throws, the pools
    // still count as absent.
    g_pools.plain = std::make_unique<Particle[]>(kParticlePoolSize);
    g_pools.ranges[0].clear();
    g_pools.ranges[1].clear();
}

void ParticlePool::Destroy() {
    g_pools.plain.reset();
    g_pools.rotating.reset();
    g_pools.ranges[0].clear();
    g_pools.ranges[1].clear();
}

bool ParticlePool::Exists() { return g_pools.plain != nullptr; }

bool ParticlePool::Allocate(const ParticleEmitter* owner, int pool, std::vector<Particle*>& out, int count) {
    if (!ValidPool(pool) || count < 0 || count > kParticlePoolSize) return false;
    std::vector<PoolRange>& ranges = g_pools.ranges[pool];
    const size_t existing = ranges.size();
    int cursor = 0, taken = 0;
    for (size_t i = 0; i < existing && taken < count; ++i) {
        // A copy, since the push_back below may move the vector's storage.
        const PoolRange range = ranges[i];
        const int gap = range.first - cursor;
        if (gap > 0) {
            const int t = std::min(gap, count - taken);
            ranges.push_back(PoolRange{owner, cursor, cursor + t});
            taken += t;
        }
        cursor = range.end;
    }
    // Gaps did not suffice, so cursor is now the end of the last range. With [0,5) and [8,10) in
    // use, a request for 6 takes [5,8) and then [10,13).
    if (taken < count) {
        const int remaining = count - taken;
        if (cursor + remaining > kParticlePoolSize) {
            ranges.resize(existing);
            return false;
        }
        ranges.push_back(PoolRange{owner, cursor, cursor + remaining});
    }
    // Records are touched only once the whole request is known to fit.
    for (size_t i = existing; i < ranges.size(); ++i)
        for (int index = ranges[i].first; index < ranges[i].end; ++index) {
            ResetRecord(pool, index);
            out.push_back(Record(pool, index));
        }
    // The new ranges sit at the back; the gap search of the next call relies on order by first.
    std::stable_sort(ranges.begin(), ranges.end(), [](const PoolRange& a, const PoolRange& b) {
        return static_cast<unsigned>(a.first) < static_cast<unsigned>(b.first);
    });
    return true;
}

void ParticlePool::Release(const ParticleEmitter* owner, int pool) {
    if (!ValidPool(pool)) return;
    std::vector<PoolRange>& ranges = g_pools.ranges[pool];
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [owner](const PoolRange& r) { return r.owner == owner; }),
                 ranges.end());
}

const std::vector<PoolRange>& ParticlePool::Ranges(int pool) {
    if (!ValidPool(pool)) return kNoRanges;
    return g_pools.ranges[pool];
}
