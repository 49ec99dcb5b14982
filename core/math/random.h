#pragma once
// The game's one pseudo-random generator: 15-bit draws (0..32767) from the
// linear congruential generator state = state * 214013 + 2531011, draw =
// (state >> 16) & 0x7FFF, the same numbers on every platform.
//
// The state is per thread, as with the C runtime the game was designed
// against: every thread starts from seed 1, RandomSeed seeds only the
// calling thread, and a thread's draw order never depends on what other
// threads draw. Start-up seeds the main thread once from the millisecond
// clock.
#include <cstdint>

constexpr int RandomMax = 32767;

// Seeds the calling thread's generator.
void RandomSeed(uint32_t seed);
// The next draw of the calling thread, 0..RandomMax (stands in for rand()).
int RandomInt();
// RandomInt() * (1 / 32767): a float in [0, 1], both ends included.
float RandomUnit();
// The RandomUnit value of a given draw.
float RandomUnitFromDraw(int draw);
