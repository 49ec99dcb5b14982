#pragma once
// The generic objects the levels place: crates, barrels, sandbag walls, a
// concrete bunker and the control points' flag base. Each is one solid
// node in vertex colours, standing on z = 0 with +x forward (crates and
// barrels with a foot below it).
#include <string>
#include <vector>

#include "tools/models/collision_models.h"

namespace object_models {

struct NamedModel {
    std::string path;  // under data/
    mbm_gen::Model model;
};

inline void Merge(mbm_gen::Chunk& into, const mbm_gen::Chunk& part) {
    const unsigned base = static_cast<unsigned>(into.vertices.size());
    into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (unsigned i : part.indices) into.indices.push_back(base + i);
}

// Crates and barrels can be destroyed, and the world keeps such an object
// with its origin on the ground under its middle. Its foot reaches this far
// below the origin, so that on a slope its walls still go down into the
// ground where a soldier walking up to it has his feet (his step meets an
// object only where a probe from his feet finds a wall).
constexpr float kFootDepth = 0.8f;

// The vertices at the bottom (at or below z = 0) go down to the foot.
inline void ReachDownToFoot(mbm_gen::Chunk& c) {
    for (mbm_gen::Vertex& v : c.vertices)
        if (v.p[2] <= 0.0f) v.p[2] = -kFootDepth;
}

inline mbm_gen::Chunk Box(float cx, float cy, float cz, float sx, float sy, float sz, const float rgba[4]) {
    const float c[3] = {cx, cy, cz}, s[3] = {sx, sy, sz};
    return mbm_gen::BoxChunk(c, s, rgba);
}

inline mbm_gen::Model Crate() {
    const float wood[4] = {0.58f, 0.40f, 0.21f, 1.0f};
    const float dark[4] = {0.40f, 0.27f, 0.14f, 1.0f};
    mbm_gen::Chunk c = Box(0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, wood);
    // Battens on two faces show which way it stands.
    Merge(c, Box(0.0f, 0.0f, 0.5f, 1.04f, 0.12f, 1.04f, dark));
    Merge(c, Box(0.0f, 0.0f, 0.5f, 0.12f, 1.04f, 1.04f, dark));
    ReachDownToFoot(c);
    return mbm_gen::OneNode("Crate", c);
}

inline mbm_gen::Model Barrel() {
    const float olive[4] = {0.33f, 0.38f, 0.20f, 1.0f};
    mbm_gen::Chunk c = mbm_gen::Cylinder(0.32f, 1.0f, 14, 3, "", "", olive);
    ReachDownToFoot(c);
    return mbm_gen::OneNode("Barrel", c);
}

inline mbm_gen::Model Sandbags() {
    const float sand[4] = {0.70f, 0.62f, 0.44f, 1.0f};
    const float sand2[4] = {0.64f, 0.56f, 0.38f, 1.0f};
    mbm_gen::Chunk c;
    c.pnc = true;
    // Two courses of bags, the upper one offset by half a bag.
    for (int i = 0; i < 5; ++i) Merge(c, Box(-1.2f + 0.6f * i, 0.0f, 0.2f, 0.58f, 0.8f, 0.4f, i % 2 ? sand : sand2));
    for (int i = 0; i < 4; ++i) Merge(c, Box(-0.9f + 0.6f * i, 0.0f, 0.6f, 0.58f, 0.7f, 0.4f, i % 2 ? sand2 : sand));
    return mbm_gen::OneNode("Sandbags", c);
}

inline mbm_gen::Model Bunker() {
    const float concrete[4] = {0.55f, 0.55f, 0.52f, 1.0f};
    const float roof[4] = {0.45f, 0.45f, 0.43f, 1.0f};
    const float slit[4] = {0.08f, 0.08f, 0.08f, 1.0f};
    mbm_gen::Chunk c = Box(0.0f, 0.0f, 1.1f, 4.0f, 4.0f, 2.2f, concrete);
    Merge(c, Box(0.0f, 0.0f, 2.35f, 4.6f, 4.6f, 0.3f, roof));
    // The firing slit faces +x.
    Merge(c, Box(2.0f, 0.0f, 1.5f, 0.06f, 2.4f, 0.3f, slit));
    return mbm_gen::OneNode("Bunker", c);
}

inline mbm_gen::Model FlagBase() {
    const float stone[4] = {0.50f, 0.48f, 0.44f, 1.0f};
    const float metal[4] = {0.75f, 0.75f, 0.78f, 1.0f};
    mbm_gen::Chunk c = Box(0.0f, 0.0f, 0.2f, 1.2f, 1.2f, 0.4f, stone);
    Merge(c, Box(0.0f, 0.0f, 0.5f, 0.8f, 0.8f, 0.2f, stone));
    mbm_gen::Chunk pole = mbm_gen::Cylinder(0.07f, 4.0f, 8, 1, "", "", metal);
    for (mbm_gen::Vertex& v : pole.vertices) v.p[2] += 0.6f;
    Merge(c, pole);
    return mbm_gen::OneNode("FlagBase", c);
}

inline std::vector<NamedModel> Objects() {
    return {{"models/objects/crate.mbm", Crate()},
            {"models/objects/barrel.mbm", Barrel()},
            {"models/objects/sandbags.mbm", Sandbags()},
            {"models/objects/bunker.mbm", Bunker()},
            {"models/objects/flag_base.mbm", FlagBase()}};
}

}  // namespace object_models
