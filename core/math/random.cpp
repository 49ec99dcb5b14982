/*
 * Advances the calling thread's state, wrapping modulo 2^32, before taking bits from it.
 */
#include "core/math/random.h"

static thread_local uint32_t t_randomState = 1u;

void RandomSeed(uint32_t seed) { t_randomState = seed; }

int RandomInt() {
    t_randomState = t_randomState * 214013u + 2531011u;
    // From seed 1 the state becomes 2745024, and the first draw is 41.
    return static_cast<int>((t_randomState >> 16) & 0x7FFFu);
}

float RandomUnitFromDraw(int draw) { return static_cast<float>(draw) * (1.0f / 32767.0f); }

float RandomUnit() { return RandomUnitFromDraw(RandomInt()); }
