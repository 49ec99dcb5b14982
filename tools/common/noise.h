#pragma once
// Deterministic value noise for the generators: the same numbers on every
// machine and build, optionally tiling with a period so that textures
// repeat without seams.
#include <cmath>
#include <cstdint>

namespace noise {

inline uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// 0..1 for a lattice point.
inline float Lattice(int32_t x, int32_t y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f; }

inline int32_t Wrap(int32_t v, int32_t period) { return period > 0 ? ((v % period) + period) % period : v; }

inline float Fade(float t) { return t * t * (3.0f - 2.0f * t); }

// Smooth value noise in 0..1; with period > 0 it repeats every period
// lattice cells along both axes.
inline float Value(float x, float y, uint32_t seed, int32_t period = 0) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const float tx = Fade(x - fx), ty = Fade(y - fy);
    const int32_t x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period), y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    const float a = Lattice(x0, y0, seed), b = Lattice(x1, y0, seed), c = Lattice(x0, y1, seed),
                d = Lattice(x1, y1, seed);
    return (a + (b - a) * tx) * (1.0f - ty) + (c + (d - c) * tx) * ty;
}

// Octaves of value noise, each twice the frequency and half the weight;
// 0..1. With period > 0 the first octave repeats every period cells.
inline float Fbm(float x, float y, int octaves, uint32_t seed, int32_t period = 0) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * Value(x, y, seed + static_cast<uint32_t>(i) * 101u, period);
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        if (period > 0) period *= 2;
        weight *= 0.5f;
    }
    return sum / total;
}

inline float SmoothStep(float e0, float e1, float x) {
    float t = (x - e0) / (e1 - e0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace noise
