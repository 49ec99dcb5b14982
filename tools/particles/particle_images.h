#pragma once
// The particle system's images. Most are white shapes whose alpha carries
// the form: the emitters tint them by vertex colour and add them to the
// scene (source alpha, one). Quads map u across and v along a streak or a
// blade (v 0 at the head or tip).
#include <algorithm>
#include <cmath>

#include "tools/common/texture_paint.h"

namespace particle_gen {

constexpr float kPi = 3.14159265f;

inline float Gauss(float x, float sigma) { return std::exp(-(x * x) / (2.0f * sigma * sigma)); }

// Calls shade(x, y, u, v) for every texel with u, v in 0..1 at the texel's
// centre and stores what it returns.
template <class Shade>
paint::Image Paint(int width, int height, Shade shade) {
    paint::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            image.At(x, y) = shade(u, v);
        }
    return image;
}

inline float Radius(float u, float v) { return 2.0f * std::hypot(u - 0.5f, v - 0.5f); }

// Fire from white through yellow and orange to deep red as heat falls.
inline paint::Rgba FireColour(float heat, float alpha) {
    heat = std::clamp(heat, 0.0f, 1.0f);
    const float r = std::min(1.0f, 0.55f + 0.9f * heat);
    const float g = std::clamp(1.6f * heat - 0.25f, 0.0f, 1.0f);
    const float b = std::clamp(2.5f * heat - 1.6f, 0.0f, 1.0f);
    return paint::Rgba{r, g, b, alpha};
}

// Ground flash: a round pool of light, brightest in the middle.
inline paint::Image Light() {
    return Paint(128, 128, [](float u, float v) {
        const float r = Radius(u, v);
        const float a = std::pow(std::max(0.0f, 1.0f - r), 1.6f) * 0.85f + 0.15f * Gauss(r, 0.15f);
        return paint::Rgba{1, 1, 1, std::min(a, 1.0f)};
    });
}

// Lightning: a glow band across u that flickers along v, and a thin core.
inline paint::Image BoltGlow() {
    return Paint(64, 64, [](float u, float v) {
        const float flicker = 0.75f + 0.25f * paint::Layered(0.5f, v, 1, 8, 2, 41);
        return paint::Rgba{1, 1, 1, Gauss(u - 0.5f, 0.16f) * flicker};
    });
}

inline paint::Image BoltCore() {
    return Paint(64, 64, [](float u, float) {
        const float core = Gauss(u - 0.5f, 0.07f);
        return paint::Rgba{1, 1, 1, std::min(1.0f, core * 1.2f)};
    });
}

// Smoke: a soft, lumpy puff, lighter on top.
inline paint::Image Cloud() {
    return Paint(128, 128, [](float u, float v) {
        const float lumps = paint::Layered(u, v, 4, 4, 5, 51);
        const float r = Radius(u, v) + 0.35f * (lumps - 0.5f);
        const float a = paint::SoftStep(r, 0.1f, 0.95f) * (0.55f + 0.45f * lumps);
        const float shade = 0.7f + 0.3f * (1.0f - v) + 0.15f * (lumps - 0.5f);
        return paint::Rgba{shade, shade, shade, a};
    });
}

// A puff of flame: a hot, white-yellow heart with ragged orange edges.
inline paint::Image Flame() {
    return Paint(128, 128, [](float u, float v) {
        const float turbulence = paint::Layered(u, v, 5, 5, 5, 61);
        const float r = Radius(u, v) + 0.45f * (turbulence - 0.5f);
        const float heat = paint::SoftStep(r, 0.0f, 0.95f);
        return FireColour(0.25f + 0.85f * heat, paint::SoftStep(r, 0.25f, 0.95f));
    });
}

// Tracer: a bright line across u that fades from the head (v 0) to the tail.
inline paint::Image MgStreak() {
    return Paint(32, 128, [](float u, float v) {
        const float across = Gauss(u - 0.5f, 0.18f);
        const float along = std::pow(1.0f - v, 1.3f);
        const float heat = 0.6f + 0.4f * Gauss(u - 0.5f, 0.08f);
        return paint::Rgba{1.0f, 0.85f + 0.15f * heat, 0.5f + 0.5f * heat, across * along};
    });
}

// Muzzle flash: a white-hot centre with five flame tongues.
inline paint::Image MgFlash() {
    return Paint(128, 128, [](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = 2.0f * std::hypot(dx, dy);
        const float angle = std::atan2(dy, dx);
        const float tongues = std::pow(std::max(0.0f, std::cos(2.5f * angle)), 3.0f);
        const float reach = 0.45f + 0.5f * tongues;
        const float shape = paint::SoftStep(r, 0.1f, reach);
        const float centre = Gauss(r, 0.26f);
        const float a = std::min(1.0f, std::max(shape, centre));
        return FireColour(0.45f + 0.55f * std::max(centre, shape * (1.0f - r)), a);
    });
}

// Explosion core: a turbulent fireball, hottest in the middle.
inline paint::Image Core() {
    return Paint(128, 128, [](float u, float v) {
        const float turbulence = paint::Layered(u, v, 4, 4, 5, 71);
        const float r = Radius(u, v) + 0.3f * (turbulence - 0.5f);
        const float heat = 1.0f - r * 0.9f + 0.25f * (turbulence - 0.5f);
        return FireColour(heat, paint::SoftStep(r, 0.2f, 0.98f));
    });
}

// A soft white dot.
inline paint::Image Ball() {
    return Paint(64, 64, [](float u, float v) {
        const float r = Radius(u, v);
        return paint::Rgba{1, 1, 1, std::min(1.0f, 1.3f * Gauss(r, 0.32f)) * paint::SoftStep(r, 0.8f, 1.0f)};
    });
}

// A spark: thin at the tip (v 0), fading out towards the base.
inline paint::Image Spark() {
    return Paint(32, 128, [](float u, float v) {
        const float width = 0.08f + 0.18f * v;
        const float across = Gauss(u - 0.5f, width);
        const float along = paint::SoftStep(v, 0.55f, 1.0f) * (1.0f - paint::SoftStep(v, 0.0f, 0.08f));
        return paint::Rgba{1, 1, 0.85f + 0.15f * across, across * along};
    });
}

// An energy blade: a pointed glow with a bright spine.
inline paint::Image Blade() {
    return Paint(64, 128, [](float u, float v) {
        const float halfWidth = 0.05f + 0.4f * std::sqrt(v) * (1.0f - 0.6f * v);
        const float across = std::fabs(u - 0.5f) / std::max(halfWidth, 0.01f);
        const float body = paint::SoftStep(across, 0.3f, 1.0f);
        const float spine = Gauss(u - 0.5f, 0.04f) * (1.0f - 0.5f * v);
        const float tail = paint::SoftStep(v, 0.75f, 1.0f);
        return paint::Rgba{1, 1, 1, std::min(1.0f, (0.7f * body + spine) * tail)};
    });
}

// The shock circle: a ring with a faint fill.
inline paint::Image Circle() {
    return Paint(256, 256, [](float u, float v) {
        const float r = Radius(u, v);
        const float ring = Gauss(r - 0.82f, 0.06f);
        const float fill = 0.18f * paint::SoftStep(r, 0.3f, 0.8f);
        const float edge = paint::SoftStep(r, 0.95f, 1.0f);
        return paint::Rgba{1, 1, 1, std::min(1.0f, ring + fill) * edge};
    });
}

// The explosion model's skin: rolling fire with soot in the folds; tiles
// in u around the ball.
inline paint::Image ExplosionSkin() {
    return Paint(256, 128, [](float u, float v) {
        const float fire = paint::Layered(u, v, 6, 3, 5, 81);
        const float soot = paint::Layered(u, v, 3, 2, 4, 82);
        const float heat = std::clamp(fire * 1.4f - 0.2f - 0.5f * std::max(0.0f, soot - 0.55f), 0.0f, 1.0f);
        paint::Rgba c = FireColour(heat, 1.0f);
        const float dark = std::clamp((soot - 0.6f) * 3.0f, 0.0f, 0.8f);
        c.r *= 1.0f - dark;
        c.g *= 1.0f - dark;
        c.b *= 1.0f - dark;
        return c;
    });
}

}  // namespace particle_gen
