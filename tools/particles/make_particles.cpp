// Writes the particle system's images and the explosion model into data/:
//   make_particles <data folder>
//
// particles/light.png        128 x 128  ground flash
// particles/bolt_glow.png     64 x 64   lightning glow band (u across)
// particles/bolt_core.png     64 x 64   lightning core
// particles/cloud.png        128 x 128  smoke puff
// particles/flame.png        128 x 128  flame puff
// particles/mgstreak.png      32 x 128  tracer (v 0 at the head)
// particles/mgflash.png      128 x 128  muzzle flash
// particles/core.png         128 x 128  explosion fireball
// particles/ball2.png         64 x 64   shock-ring dot
// particles/spark4.png        32 x 128  spark (v 0 at the tip)
// particles/blade.png         64 x 128  energy blade (v 0 at the tip)
// particles/circle.png       256 x 256  shock circle
// particles/explosion.mbm, explosion.png   the explosion model (ball of fire)
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/common/texture_paint.h"
#include "tools/models/model_file.h"
#include "tools/particles/particle_images.h"

namespace fs = std::filesystem;

namespace {

// A lumpy ball of radius about 2 around the origin, rows from the bottom
// pole to the top, wound clockwise seen from outside.
mbm_gen::Chunk FireBall() {
    mbm_gen::Chunk c;
    c.colourTexture = "explosion.png";
    const int segments = 24, rings = 14;
    const float pi = particle_gen::kPi;
    auto radius = [](float t, float a) {
        const float u = a / (2.0f * 3.14159265f);
        // Lumps fade out towards the poles, where every row meets.
        return 2.0f * (1.0f + 0.35f * (paint::Layered(u, t, 6, 3, 3, 91) - 0.5f) * std::sin(3.14159265f * t));
    };
    for (int ring = 0; ring <= rings; ++ring) {
        const float t = float(ring) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * pi * float(s % segments) / float(segments);
            const float r = radius(t, a);
            const float ringRadius = std::sin(pi * t), z = -std::cos(pi * t);
            const float n[3] = {ringRadius * std::cos(a), ringRadius * std::sin(a), z};
            c.vertices.push_back(mbm_gen::Vertex{{r * n[0], r * n[1], r * n[2]},
                                                 {n[0], n[1], n[2]},
                                                 {2.0f * float(s) / float(segments), t},
                                                 {1, 1, 1, 1}});
        }
    }
    const unsigned row = unsigned(segments + 1);
    for (unsigned r = 0; r < unsigned(rings); ++r)
        for (unsigned s = 0; s < unsigned(segments); ++s) {
            const unsigned a = r * row + s, b = a + 1, d = a + row, e = d + 1;
            if (r > 0) c.indices.insert(c.indices.end(), {a, b, d});
            if (r + 1 < unsigned(rings)) c.indices.insert(c.indices.end(), {b, e, d});
        }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_particles <data folder>\n");
        return 2;
    }
    const fs::path particles = fs::path(argv[1]) / "particles";
    auto write = [&](const char* name, const paint::Image& image) {
        return image.WritePng((particles / name).string(), 4);
    };
    bool ok = true;
    ok &= write("light.png", particle_gen::Light());
    ok &= write("bolt_glow.png", particle_gen::BoltGlow());
    ok &= write("bolt_core.png", particle_gen::BoltCore());
    ok &= write("cloud.png", particle_gen::Cloud());
    ok &= write("flame.png", particle_gen::Flame());
    ok &= write("mgstreak.png", particle_gen::MgStreak());
    ok &= write("mgflash.png", particle_gen::MgFlash());
    ok &= write("core.png", particle_gen::Core());
    ok &= write("ball2.png", particle_gen::Ball());
    ok &= write("spark4.png", particle_gen::Spark());
    ok &= write("blade.png", particle_gen::Blade());
    ok &= write("circle.png", particle_gen::Circle());
    ok &= particle_gen::ExplosionSkin().WritePng((particles / "explosion.png").string(), 3);
    ok &= mbm_gen::WriteModelFile(particles / "explosion.mbm", mbm_gen::OneNode("Explosion", FireBall()));
    if (!ok) {
        std::fprintf(stderr, "make_particles: could not write every file under %s\n", particles.string().c_str());
        return 1;
    }
    return 0;
}
