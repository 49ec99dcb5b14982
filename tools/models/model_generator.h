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

// A soldier-sized figure on the soldier skeleton (Hip below a bare root).
// detail scales the tessellation (segments = 8 * detail, rings = 4 * detail).
inline Model Soldier(float randomId, int detail, const std::string& texture, const std::string& normalMap) {
    Model m;
    m.randomId = randomId;
    struct Limb {
        const char* bone;
        const char* parent;
        float pos[3];
        float radius, length;
        float pitch;  // rotation about x, radians (limbs hang down as -z)
    };
    const float down = 3.14159265f;
    const Limb limbs[] = {
        {"Hip", nullptr, {0, 0, 0.95f}, 0.16f, 0.22f, 0},
        {"Chest", "Hip", {0, 0, 0.22f}, 0.19f, 0.45f, 0},
        {"Head", "Chest", {0, 0, 0.5f}, 0.11f, 0.24f, 0},
        {"RUpperArm", "Chest", {0.26f, 0, 0.4f}, 0.06f, 0.3f, down},
        {"RLowerArm", "RUpperArm", {0, 0, 0.3f}, 0.05f, 0.28f, 0},
        {"LUpperArm", "Chest", {-0.26f, 0, 0.4f}, 0.06f, 0.3f, down},
        {"LLowerArm", "LUpperArm", {0, 0, 0.3f}, 0.05f, 0.28f, 0},
        {"RUpperLeg", "Hip", {0.1f, 0, 0}, 0.08f, 0.45f, down},
        {"RLowerLeg", "RUpperLeg", {0, 0, 0.45f}, 0.065f, 0.45f, 0},
        {"LUpperLeg", "Hip", {-0.1f, 0, 0}, 0.08f, 0.45f, down},
        {"LLowerLeg", "LUpperLeg", {0, 0, 0.45f}, 0.065f, 0.45f, 0},
    };
    for (const Limb& limb : limbs) {
        Mesh mesh;
        mesh.name = std::string(limb.bone) + "Mesh";
        mesh.chunks.push_back(Cylinder(limb.radius, limb.length, 8 * detail, 4 * detail, texture, normalMap));
        m.meshes.push_back(mesh);
        Bone bone;
        bone.name = limb.bone;
        bone.mesh = mesh.name;
        for (int k = 0; k < 3; ++k) bone.position[k] = limb.pos[k];
        const float c = std::cos(limb.pitch), s = std::sin(limb.pitch);
        const float rot[9] = {1, 0, 0, 0, c, -s, 0, s, c};
        for (int k = 0; k < 9; ++k) bone.rotation[k] = rot[k];
        for (const Limb& other : limbs)
            if (other.parent && std::string(other.parent) == limb.bone) bone.children.push_back(other.bone);
        m.bones.push_back(bone);
    }
    // A bare root above the hip: a torn-off hip is put back below it.
    Bone root;
    root.name = "Soldier";
    root.children.push_back("Hip");
    m.bones.push_back(root);
    return m;
}

}  // namespace mbm_gen
