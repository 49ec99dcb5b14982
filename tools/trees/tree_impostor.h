#pragma once
// The far-tree impostor: a tree built the way the game builds one (trunk,
// five branches leaning out along its axes, one smaller branch at the end
// of each) from the same meshes and textures, seen from the side in an
// orthographic view and lit by a fixed sun, drawn by a small software
// rasteriser with 4 x 4 samples a texel. The image spans x -8..8 and
// z 0..16 around the tree's base, as the game's billboard does.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/common/texture_paint.h"
#include "tools/models/model_generator.h"

namespace tree_gen {

struct M4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    M4 operator*(const M4& b) const {
        M4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[4 * i + k] * b.m[4 * k + j];
                r.m[4 * i + j] = s;
            }
        return r;
    }
    void Point(const float in[3], float out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2] + m[4 * i + 3];
    }
    void Direction(const float in[3], float out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2];
    }
};

// The game's tilt about x or y and its turn about z (rows as the game
// writes them).
inline M4 TiltAbout(bool aboutX, float a) {
    const float c = std::cos(a), s = std::sin(a);
    M4 r;
    if (aboutX) r.m = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    else r.m = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    return r;
}

inline M4 Turn(float a) {
    const float c = std::cos(a), s = std::sin(a);
    M4 r;
    r.m = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return r;
}

inline M4 Move(float x, float y, float z) {
    M4 r;
    r.m[3] = x;
    r.m[7] = y;
    r.m[11] = z;
    return r;
}

struct Placed {
    const mbm_gen::Chunk* chunk;
    const paint::Image* texture;
    bool wrap;  // repeat (bark) or clamp (leaves)
    M4 transform;
};

inline paint::Rgba Sample(const paint::Image& t, float u, float v, bool wrap) {
    float x = u * float(t.Width()) - 0.5f, y = v * float(t.Height()) - 0.5f;
    if (!wrap) {
        x = std::clamp(x, 0.0f, float(t.Width() - 1));
        y = std::clamp(y, 0.0f, float(t.Height() - 1));
    }
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int xi, int yi) {
        if (!wrap) {
            xi = std::clamp(xi, 0, t.Width() - 1);
            yi = std::clamp(yi, 0, t.Height() - 1);
        }
        return t.Wrapped(xi, yi);
    };
    const paint::Rgba a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    auto mix = [&](float p, float q, float r, float s) { return (p + (q - p) * fx) + ((r + (s - r) * fx) - (p + (q - p) * fx)) * fy; };
    return paint::Rgba{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

// The tree's parts as the game places them for a tree standing upright:
// branches leaning 0.65-0.9 radians out along +x, -y, -x, +y and +x again,
// each spun about its own axis, with a smaller branch from its end that
// leans further out (the crown then fits the billboard's 16 units).
inline std::vector<M4> BranchFrames() {
    struct First {
        bool aboutX;
        float angle, spin;
        float subAngle;
        bool subAboutX;
        float across;
    };
    const First firsts[5] = {{false, -0.85f, 0.4f, 0.6f, true, 0.6f},
                             {true, 0.75f, 1.7f, 0.55f, false, -0.6f},
                             {false, 0.9f, 2.9f, -0.7f, true, 0.6f},
                             {true, -0.8f, 4.1f, 0.5f, false, -0.6f},
                             {false, -0.55f, 5.3f, -0.6f, true, -0.6f}};
    std::vector<M4> frames;
    const M4 top = Move(0.0f, 0.0f, 9.0f);
    for (const First& f : firsts) {
        const M4 branch = top * TiltAbout(f.aboutX, f.angle) * Turn(f.spin);
        frames.push_back(branch);
        frames.push_back(branch * Move(0.0f, f.across, 4.5f) * TiltAbout(f.subAboutX, f.subAngle));
    }
    return frames;
}

inline paint::Image RenderImpostor(const std::vector<Placed>& parts, int size) {
    constexpr int kSamples = 4;
    const int n = size * kSamples;
    const float worldHalf = 8.0f;
    std::vector<float> depth(size_t(n) * n, 1e30f);
    std::vector<paint::Rgba> colour(size_t(n) * n);
    std::vector<uint8_t> covered(size_t(n) * n, 0);
    // Towards the sun: from the viewer's upper left, a little in front.
    float sun[3] = {-0.55f, -0.55f, 0.63f};
    const float sunLen = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    for (float& s : sun) s /= sunLen;
    auto toScreen = [&](const float p[3], float* sx, float* sy) {
        *sx = (p[0] + worldHalf) / (2.0f * worldHalf) * float(n);
        *sy = (2.0f * worldHalf - p[2]) / (2.0f * worldHalf) * float(n);
    };
    for (const Placed& part : parts) {
        const mbm_gen::Chunk& c = *part.chunk;
        for (size_t t = 0; t + 2 < c.indices.size(); t += 3) {
            float p[3][3], nrm[3][3], sx[3], sy[3];
            for (int k = 0; k < 3; ++k) {
                const mbm_gen::Vertex& v = c.vertices[c.indices[t + k]];
                part.transform.Point(v.p, p[k]);
                part.transform.Direction(v.n, nrm[k]);
                toScreen(p[k], &sx[k], &sy[k]);
            }
            const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            if (std::fabs(area) < 1e-6f) continue;
            const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
            const int x1 = std::min(n - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
            const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
            const int y1 = std::min(n - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    float w[3];
                    w[0] = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                    w[1] = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                    w[2] = 1.0f - w[0] - w[1];
                    if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
                    const float d = w[0] * p[0][1] + w[1] * p[1][1] + w[2] * p[2][1];
                    const size_t at = size_t(y) * n + x;
                    if (d >= depth[at]) continue;
                    float uv[2] = {0, 0};
                    for (int k = 0; k < 3; ++k) {
                        const mbm_gen::Vertex& v = c.vertices[c.indices[t + k]];
                        uv[0] += w[k] * v.uv[0];
                        uv[1] += w[k] * v.uv[1];
                    }
                    const paint::Rgba texel = Sample(*part.texture, uv[0], uv[1], part.wrap);
                    // The game's leaves are cut out at alpha 0.2.
                    if (texel.a <= 0.2f) continue;
                    float world[3] = {0, 0, 0};
                    for (int k = 0; k < 3; ++k)
                        for (int i = 0; i < 3; ++i) world[i] += w[k] * p[k][i];
                    float normal[3] = {0, 0, 0};
                    for (int k = 0; k < 3; ++k)
                        for (int i = 0; i < 3; ++i) normal[i] += w[k] * nrm[k][i];
                    const float len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                    const float lambert = len > 0 ? std::max(0.0f, (normal[0] * sun[0] + normal[1] * sun[1] + normal[2] * sun[2]) / len) : 0.0f;
                    // Deeper inside the crown and lower down is darker.
                    const float out = std::sqrt(world[0] * world[0] + world[1] * world[1]) / 5.0f;
                    const float inner = std::clamp(0.6f + 0.4f * out + 0.04f * (world[2] - 11.0f), 0.55f, 1.1f);
                    const float light = (0.42f + 0.75f * lambert) * (part.wrap ? 1.0f : inner);
                    depth[at] = d;
                    colour[at] = paint::Rgba{texel.r * light, texel.g * light, texel.b * light, 1.0f};
                    covered[at] = 1;
                }
        }
    }
    paint::Image out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0;
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const size_t at = size_t(y * kSamples + sy) * n + size_t(x * kSamples + sx);
                    if (!covered[at]) continue;
                    r += colour[at].r;
                    g += colour[at].g;
                    b += colour[at].b;
                    ++hits;
                }
            if (hits == 0) continue;
            const float k = 1.0f / float(hits);
            out.At(x, y) = paint::Rgba{r * k, g * k, b * k, float(hits) / float(kSamples * kSamples)};
        }
    // A clear border, so filtering never pulls the crown past the quad.
    for (int i = 0; i < size; ++i)
        for (int edge = 0; edge < 2; ++edge) {
            out.At(i, edge * (size - 1)).a = 0.0f;
            out.At(edge * (size - 1), i).a = 0.0f;
        }
    paint::BleedColour(out, 8);
    return out;
}

}  // namespace tree_gen
