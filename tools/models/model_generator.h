#pragma once
// Builds text models (.mbm) in code: tessellated limbs on a bone tree, with
// textured (PNT2) or vertex-coloured (PNC) chunks. Used by the model
// generator, the model benchmarks and tests.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mbm_gen {

struct Vertex {
    float p[3];
    float n[3];
    float uv[2];
    float rgba[4];
};

struct Chunk {
    std::string colourTexture;  // "" for none; relative to the model's folder
    std::string secondTexture;
    bool colourMipmaps = true;
    bool pnc = false;
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;
};

struct Mesh {
    std::string name;
    std::vector<Chunk> chunks;
};

struct Bone {
    std::string name;
    std::string mesh;
    std::vector<std::string> children;
    float position[3] = {0, 0, 0};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
};

struct Model {
    bool hasRandomId = true;
    float randomId = 0.5f;
    std::vector<Mesh> meshes;
    std::vector<Bone> bones;
};

inline std::string Num(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return text;
}

inline std::string Write(const Model& model) {
    std::string s;
    if (model.hasRandomId) s += "RandomID { " + Num(model.randomId) + " }\n";
    for (const Mesh& mesh : model.meshes) {
        s += "Mesh {\n  Name { " + mesh.name + " }\n";
        for (const Chunk& c : mesh.chunks) {
            s += "  Chunk {\n";
            if (!c.colourTexture.empty())
                s += "    TextureC { 0 " + c.colourTexture + (c.colourMipmaps ? "" : " 0") + " }\n";
            if (!c.secondTexture.empty()) s += "    TextureB { 1 " + c.secondTexture + " }\n";
            s += "    Indices { " + std::to_string(c.indices.size()) + "\n";
            for (size_t i = 0; i < c.indices.size(); ++i)
                s += ((i % 12 == 0) ? "     " : "") + std::string(" ") + std::to_string(c.indices[i]) +
                     ((i % 12 == 11 || i + 1 == c.indices.size()) ? "\n" : "");
            s += "    }\n    Vertices { " + std::string(c.pnc ? "PNC " : "PNT2 ") + std::to_string(c.vertices.size()) + "\n";
            for (const Vertex& v : c.vertices) {
                s += "     ";
                for (float f : v.p) s += " " + Num(f);
                for (float f : v.n) s += " " + Num(f);
                if (c.pnc)
                    for (float f : v.rgba) s += " " + Num(f);
                else
                    for (float f : v.uv) s += " " + Num(f);
                s += "\n";
            }
            s += "    }\n  }\n";
        }
        s += "}\n";
    }
    for (const Bone& b : model.bones) {
        s += "Bone {\n  Name { " + b.name + " }\n";
        if (!b.mesh.empty()) s += "  Mesh { " + b.mesh + " }\n";
        for (const std::string& child : b.children) s += "  Child { " + child + " }\n";
        s += "  ConnectPos { " + Num(b.position[0]) + " " + Num(b.position[1]) + " " + Num(b.position[2]) + " }\n";
        // Column by column.
        s += "  ConnectRot {";
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) s += " " + Num(b.rotation[3 * row + col]);
        s += " }\n}\n";
    }
    return s;
}

// A model of one node carrying one chunk.
inline Model OneNode(const std::string& node, const Chunk& chunk) {
    Model m;
    Mesh mesh;
    mesh.name = node + "Mesh";
    mesh.chunks.push_back(chunk);
    m.meshes.push_back(mesh);
    Bone b;
    b.name = node;
    b.mesh = mesh.name;
    m.bones.push_back(b);
    return m;
}

// A bare root over one node carrying one chunk: the shape of the terrain
// and sky models, whose drawn mesh is the root's first child's.
inline Model RootOverNode(const std::string& root, const std::string& node, const Chunk& chunk, float randomId) {
    Model m = OneNode(node, chunk);
    m.randomId = randomId;
    Bone top;
    top.name = root;
    top.children = {node};
    m.bones.insert(m.bones.begin(), top);
    return m;
}

// A closed cylinder along +z from 0 to length: side rings with duplicated
// seam vertices, flat caps. Faceted normals along the side are smooth.
// Every triangle is clockwise seen from outside, as the game's back-face
// culling expects: (v1 - v0) x (v2 - v0) points out of the solid.
inline Chunk Cylinder(float radius, float length, int segments, int rings, const std::string& texture,
                      const std::string& normalMap, const float* rgba = nullptr) {
    Chunk c;
    c.colourTexture = texture;
    c.secondTexture = normalMap;
    c.pnc = rgba != nullptr;
    const float pi = 3.14159265f;
    auto add = [&](float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        Vertex vx{{x, y, z}, {nx, ny, nz}, {u, v}, {1, 1, 1, 1}};
        if (rgba)
            for (int k = 0; k < 4; ++k) vx.rgba[k] = rgba[k];
        c.vertices.push_back(vx);
        return static_cast<unsigned>(c.vertices.size() - 1);
    };
    for (int r = 0; r <= rings; ++r) {
        const float z = length * static_cast<float>(r) / static_cast<float>(rings);
        // A slight bulge keeps the limbs from looking like pipes.
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float rad = radius * (0.85f + 0.3f * std::sin(pi * t));
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            add(rad * std::cos(a), rad * std::sin(a), z, std::cos(a), std::sin(a), 0.0f,
                static_cast<float>(s) / static_cast<float>(segments), t);
        }
    }
    const unsigned row = static_cast<unsigned>(segments + 1);
    for (unsigned r = 0; r < static_cast<unsigned>(rings); ++r)
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            const unsigned a = r * row + s, b = a + 1, d = a + row, e = d + 1;
            c.indices.insert(c.indices.end(), {a, b, d, b, e, d});
        }
    for (int cap = 0; cap < 2; ++cap) {
        const float z = cap == 0 ? 0.0f : length;
        const float nz = cap == 0 ? -1.0f : 1.0f;
        const float rad = radius * 0.85f;
        const unsigned centre = add(0, 0, z, 0, 0, nz, 0.5f, 0.5f);
        const unsigned first = static_cast<unsigned>(c.vertices.size());
        for (int s = 0; s < segments; ++s) {
            const float a = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            add(rad * std::cos(a), rad * std::sin(a), z, 0, 0, nz, 0.5f + 0.5f * std::cos(a),
                0.5f + 0.5f * std::sin(a));
        }
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            const unsigned a = first + s, b = first + (s + 1) % static_cast<unsigned>(segments);
            if (cap == 0) c.indices.insert(c.indices.end(), {centre, b, a});
            else c.indices.insert(c.indices.end(), {centre, a, b});
        }
    }
    return c;
}

// Turns a chunk built along +z so that it runs along +y (up = true) or -y
// from start: the soldier's limbs point down their bone's -y axis.
inline void AlongY(Chunk& c, bool up, float start) {
    for (Vertex& v : c.vertices) {
        const float p[3] = {v.p[0], v.p[1], v.p[2]}, n[3] = {v.n[0], v.n[1], v.n[2]};
        // Rotations about x by -90 or +90 degrees keep the winding.
        v.p[1] = (up ? p[2] : -p[2]) + start;
        v.p[2] = up ? -p[1] : p[1];
        v.n[1] = up ? n[2] : -n[2];
        v.n[2] = up ? -n[1] : n[1];
    }
}

// The soldier skeleton. The model's root node "Root" stands at the feet
// with x forward and z up (the soldier's own transform goes there); "Hip"
// turns its frame so that its -x faces forward, y is up and z points to
// the soldier's right. Every other bone starts with its parent's frame:
// the chest and head keep y up (the head turns about y and nods about z),
// arms and legs hang along their -y axis, and the weapon in the right
// hand points along the right forearm's -y.
struct SoldierBone {
    const char* bone;
    const char* parent;
    float pos[3];   // in the parent's frame
    float radius, length;
    bool up;        // the mesh runs along +y (else -y)
    float start;    // where the mesh begins along its axis
    float swing;    // rest rotation about the bone's z axis (negative: forward)
    float spread;   // then about its x axis (positive: toward the left)
};

inline const SoldierBone* SoldierBones(int* count) {
    static const SoldierBone bones[] = {
        {"Hip", "Root", {0, 0, 0.95f}, 0.16f, 0.3f, true, -0.08f, 0, 0},
        {"Chest", "Hip", {0, 0.2f, 0}, 0.19f, 0.48f, true, 0, 0, 0},
        {"Head", "Chest", {0, 0.5f, 0}, 0.11f, 0.26f, true, 0, 0, 0},
        // Arms rest holding a weapon forward in the right hand.
        {"RUpperArm", "Chest", {0, 0.42f, 0.26f}, 0.06f, 0.3f, false, 0, -0.35f, 0},
        {"RLowerArm", "RUpperArm", {0, -0.3f, 0}, 0.05f, 0.28f, false, 0, -1.2f, 0},
        {"LUpperArm", "Chest", {0, 0.42f, -0.26f}, 0.06f, 0.3f, false, 0, -0.5f, -0.2f},
        {"LLowerArm", "LUpperArm", {0, -0.3f, 0}, 0.05f, 0.28f, false, 0, -0.9f, -0.6f},
        {"RUpperLeg", "Hip", {0, 0, 0.1f}, 0.08f, 0.45f, false, 0, 0, 0},
        {"RLowerLeg", "RUpperLeg", {0, -0.45f, 0}, 0.065f, 0.45f, false, 0, 0, 0},
        {"LUpperLeg", "Hip", {0, 0, -0.1f}, 0.08f, 0.45f, false, 0, 0, 0},
        {"LLowerLeg", "LUpperLeg", {0, -0.45f, 0}, 0.065f, 0.45f, false, 0, 0, 0},
    };
    *count = static_cast<int>(sizeof bones / sizeof bones[0]);
    return bones;
}

// Rest rotation of a soldier bone, row by row: Hip's fixed turn, or
// R(z, swing) x R(x, spread).
inline void SoldierRestRotation(const SoldierBone& b, float out[9]) {
    if (std::string(b.bone) == "Hip") {
        const float hip[9] = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
        for (int k = 0; k < 9; ++k) out[k] = hip[k];
        return;
    }
    const float cz = std::cos(b.swing), sz = std::sin(b.swing), cx = std::cos(b.spread), sx = std::sin(b.spread);
    const float rz[9] = {cz, -sz, 0, sz, cz, 0, 0, 0, 1};
    const float rx[9] = {1, 0, 0, 0, cx, -sx, 0, sx, cx};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += rz[3 * r + k] * rx[3 * k + c];
            out[3 * r + c] = sum;
        }
}

// The soldier's skins are atlases: bone i of SoldierBones paints cell i of a
// 4 x 4 grid, u around the limb (0.5 at its front) and v along it from the
// joint (for the hip, chest and head from below). Caps take the colours at
// their end of the limb. Cells keep a small margin so filtering never
// reaches a neighbour.
constexpr int kSoldierAtlasColumns = 4;
constexpr float kSoldierAtlasMargin = 0.04f;

inline void SoldierAtlasCellUv(int cell, float u, float v, float out[2]) {
    const float inner = 1.0f - 2.0f * kSoldierAtlasMargin;
    const float cols = static_cast<float>(kSoldierAtlasColumns);
    out[0] = (static_cast<float>(cell % kSoldierAtlasColumns) + kSoldierAtlasMargin + inner * u) / cols;
    out[1] = (static_cast<float>(cell / kSoldierAtlasColumns) + kSoldierAtlasMargin + inner * v) / cols;
}

// Moves a limb cylinder's coordinates (still along +z) into its cell.
inline void MapToSoldierAtlas(Chunk& c, int cell) {
    const float pi = 3.14159265f;
    for (Vertex& v : c.vertices) {
        float u = v.uv[0], t = v.uv[1];
        if (v.n[2] != 0.0f) {  // a cap: its end of the limb, around by angle
            const bool centre = v.p[0] == 0.0f && v.p[1] == 0.0f;
            u = centre ? 0.5f : std::atan2(v.p[1], v.p[0]) / (2.0f * pi) + (v.p[1] < 0.0f ? 1.0f : 0.0f);
            t = v.n[2] < 0.0f ? 0.0f : 1.0f;
        }
        SoldierAtlasCellUv(cell, u, t, v.uv);
    }
}

inline bool IsSoldierForearm(const SoldierBone& b) {
    return std::string(b.bone) == "RLowerArm" || std::string(b.bone) == "LLowerArm";
}

// A gloved fist past the end of a forearm (still along +z), in the glove's
// colours. Its extent also carries the forearm's collision sphere out to the
// knuckles, so a bare-handed strike reaches an enemy standing body to body.
constexpr float kSoldierFistLength = 0.11f;

inline void AddSoldierFist(Chunk& forearm, const SoldierBone& limb, int cell, int detail) {
    Chunk fist = Cylinder(limb.radius * 1.1f, kSoldierFistLength, 8 * detail, detail, "", "");
    MapToSoldierAtlas(fist, cell);
    const float inner = 1.0f - 2.0f * kSoldierAtlasMargin;
    const float cellSize = 1.0f / static_cast<float>(kSoldierAtlasColumns);
    const float v0 = (static_cast<float>(cell / kSoldierAtlasColumns) + kSoldierAtlasMargin) * cellSize;
    const auto base = static_cast<unsigned>(forearm.vertices.size());
    for (Vertex& v : fist.vertices) {
        // Squeeze the cell's length into its glove end.
        const float t = (v.uv[1] / cellSize - std::floor(v.uv[1] / cellSize) - kSoldierAtlasMargin) / inner;
        v.uv[1] = v0 + inner * cellSize * (0.8f + 0.2f * t);
        v.p[2] += limb.length - 0.01f;
        forearm.vertices.push_back(v);
    }
    for (unsigned index : fist.indices) forearm.indices.push_back(base + index);
}

// A soldier-sized figure on the soldier skeleton.
// detail scales the tessellation (segments = 8 * detail, rings = 2 * detail):
// a limb's bulge is a gentle half sine, which more rings would follow by less
// than a pixel at any distance the camera sees a soldier from, at the cost of
// triangles, the software rasterizer's main work in a battle.
inline Model Soldier(float randomId, int detail, const std::string& texture, const std::string& normalMap) {
    Model m;
    m.randomId = randomId;
    int count = 0;
    const SoldierBone* limbs = SoldierBones(&count);
    Bone root;
    root.name = "Root";
    root.children.push_back("Hip");
    m.bones.push_back(root);
    for (int i = 0; i < count; ++i) {
        const SoldierBone& limb = limbs[i];
        Mesh mesh;
        mesh.name = std::string(limb.bone) + "Mesh";
        Chunk chunk = Cylinder(limb.radius, limb.length, 8 * detail, 2 * detail, texture, normalMap);
        MapToSoldierAtlas(chunk, i);
        if (IsSoldierForearm(limb)) AddSoldierFist(chunk, limb, i, detail);
        AlongY(chunk, limb.up, limb.start);
        mesh.chunks.push_back(chunk);
        m.meshes.push_back(mesh);
        Bone bone;
        bone.name = limb.bone;
        bone.mesh = mesh.name;
        for (int k = 0; k < 3; ++k) bone.position[k] = limb.pos[k];
        SoldierRestRotation(limb, bone.rotation);
        for (int j = 0; j < count; ++j)
            if (std::string(limbs[j].parent) == limb.bone) bone.children.push_back(limbs[j].bone);
        m.bones.push_back(bone);
    }
    return m;
}

}  // namespace mbm_gen
