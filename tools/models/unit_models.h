#pragma once
// The models the unit tables name: weapons (local +x forward,
// the origin at the hand's grip, the muzzle near (1, 0, 0.25) where shots
// start), projectiles and grenades (+x along the flight), and the jeep
// (a bare root at the centre of mass over the hull "Body", the wheels
// "FLWheel", "FRWheel", "BLWheel", "BRWheel" turning about their y axis,
// and a "Driver" node where the driver's feet go). Every part is a closed
// solid, so its collision shape is too. Colours are per vertex.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/models/model_generator.h"

namespace unit_models {

struct Colour {
    float r, g, b;
};

// A closed box with outward-facing triangles ((v1 - v0) x (v2 - v0) points out).
inline void AddBox(mbm_gen::Chunk& c, float x0, float y0, float z0, float x1, float y1, float z1, Colour col) {
    const float rgba[4] = {col.r, col.g, col.b, 1.0f};
    struct Face {
        float n[3];
        float corners[4][3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}},
        {{-1, 0, 0}, {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}},
        {{0, 1, 0}, {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}},
        {{0, -1, 0}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}},
        {{0, 0, 1}, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}},
        {{0, 0, -1}, {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}},
    };
    for (const Face& f : faces) {
        const unsigned base = static_cast<unsigned>(c.vertices.size());
        for (int k = 0; k < 4; ++k) {
            mbm_gen::Vertex v{{f.corners[k][0], f.corners[k][1], f.corners[k][2]}, {f.n[0], f.n[1], f.n[2]}, {0, 0}, {0, 0, 0, 0}};
            for (int i = 0; i < 4; ++i) v.rgba[i] = rgba[i];
            c.vertices.push_back(v);
        }
        c.indices.insert(c.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// Axis of a cylinder added to a chunk.
enum class Along { X, Y };

// A closed cylinder from `from` to `from + length` along the axis, centred
// on (cy, cz) across it (for Along::Y the centre is (cx, cz)).
inline void AddCylinder(mbm_gen::Chunk& c, Along axis, float from, float length, float a, float b, float radius,
                        Colour col, int segments = 12) {
    const float rgba[4] = {col.r, col.g, col.b, 1.0f};
    // With one ring the generator's tube is straight, at 0.85 of its radius.
    mbm_gen::Chunk part = mbm_gen::Cylinder(radius / 0.85f, length, segments, 1, "", "", rgba);
    const unsigned base = static_cast<unsigned>(c.vertices.size());
    for (mbm_gen::Vertex v : part.vertices) {
        const float p[3] = {v.p[0], v.p[1], v.p[2]}, n[3] = {v.n[0], v.n[1], v.n[2]};
        if (axis == Along::X) {  // z -> x, proper turn about y
            v.p[0] = p[2] + from, v.p[1] = p[1] + a, v.p[2] = -p[0] + b;
            v.n[0] = n[2], v.n[1] = n[1], v.n[2] = -n[0];
        } else {  // z -> y, proper turn about x
            v.p[0] = p[0] + a, v.p[1] = p[2] + from, v.p[2] = -p[1] + b;
            v.n[0] = n[0], v.n[1] = n[2], v.n[2] = -n[1];
        }
        c.vertices.push_back(v);
    }
    for (unsigned i : part.indices) c.indices.push_back(base + i);
}

struct NamedModel {
    std::string path;  // below the data folder, '/'-separated
    mbm_gen::Model model;
};

inline mbm_gen::Chunk Pnc() {
    mbm_gen::Chunk c;
    c.pnc = true;
    return c;
}

const Colour kGunMetal{0.22f, 0.23f, 0.25f};
const Colour kOlive{0.33f, 0.38f, 0.2f};
const Colour kWood{0.45f, 0.3f, 0.16f};
const Colour kSteel{0.75f, 0.77f, 0.8f};
const Colour kBrass{0.8f, 0.62f, 0.25f};
const Colour kRed{0.75f, 0.12f, 0.1f};
const Colour kOrange{0.95f, 0.5f, 0.1f};
const Colour kDark{0.1f, 0.1f, 0.11f};

// The barrel line of the guns sits above the grip, toward the muzzle point.
constexpr float kBarrelZ = 0.2f;

inline std::vector<NamedModel> Weapons() {
    std::vector<NamedModel> out;
    {  // Fists: a gloved hand.
        mbm_gen::Chunk c = Pnc();
        AddBox(c, -0.05f, -0.05f, -0.04f, 0.07f, 0.05f, 0.06f, kDark);
        out.push_back({"models/weapons/fist.mbm", mbm_gen::OneNode("Fist", c)});
    }
    {  // Machine gun: stock, receiver, magazine, barrel.
        mbm_gen::Chunk c = Pnc();
        AddBox(c, -0.04f, -0.025f, 0.0f, 0.04f, 0.025f, kBarrelZ, kGunMetal);  // grip
        AddBox(c, -0.38f, -0.03f, 0.1f, -0.1f, 0.03f, kBarrelZ + 0.03f, kWood);  // stock
        AddBox(c, -0.1f, -0.045f, kBarrelZ - 0.07f, 0.32f, 0.045f, kBarrelZ + 0.06f, kOlive);  // receiver
        AddBox(c, 0.1f, -0.03f, kBarrelZ - 0.2f, 0.17f, 0.03f, kBarrelZ - 0.07f, kGunMetal);  // magazine
        AddCylinder(c, Along::X, 0.32f, 0.6f, 0.0f, kBarrelZ, 0.02f, kGunMetal);  // barrel
        out.push_back({"models/weapons/mg.mbm", mbm_gen::OneNode("MachineGun", c)});
    }
    {  // Rocket launcher: a shoulder tube.
        mbm_gen::Chunk c = Pnc();
        AddBox(c, -0.04f, -0.025f, 0.0f, 0.04f, 0.025f, kBarrelZ - 0.08f, kGunMetal);
        AddCylinder(c, Along::X, -0.5f, 1.35f, 0.0f, kBarrelZ, 0.085f, kOlive, 16);
        AddCylinder(c, Along::X, 0.75f, 0.1f, 0.0f, kBarrelZ, 0.1f, kDark, 16);  // muzzle ring
        AddBox(c, 0.1f, -0.015f, kBarrelZ + 0.08f, 0.2f, 0.015f, kBarrelZ + 0.15f, kDark);  // sight
        out.push_back({"models/weapons/rl.mbm", mbm_gen::OneNode("RocketLauncher", c)});
    }
    {  // Flame thrower: fuel tank under a long nozzle with a lit tip.
        mbm_gen::Chunk c = Pnc();
        AddBox(c, -0.04f, -0.025f, 0.0f, 0.04f, 0.025f, kBarrelZ, kGunMetal);
        AddCylinder(c, Along::X, -0.3f, 0.45f, 0.0f, kBarrelZ - 0.05f, 0.09f, kRed, 16);  // tank
        AddCylinder(c, Along::X, 0.15f, 0.7f, 0.0f, kBarrelZ, 0.03f, kGunMetal);  // nozzle
        AddCylinder(c, Along::X, 0.85f, 0.06f, 0.0f, kBarrelZ, 0.04f, kOrange);
        out.push_back({"models/weapons/ft.mbm", mbm_gen::OneNode("FlameThrower", c)});
    }
    {  // Sword: hilt, guard and a long blade forward.
        mbm_gen::Chunk c = Pnc();
        AddBox(c, -0.14f, -0.02f, -0.02f, 0.04f, 0.02f, 0.02f, kWood);  // hilt
        AddBox(c, 0.04f, -0.1f, -0.025f, 0.07f, 0.1f, 0.025f, kBrass);  // guard
        AddBox(c, 0.07f, -0.03f, -0.008f, 1.0f, 0.03f, 0.008f, kSteel);  // blade
        out.push_back({"models/weapons/sword.mbm", mbm_gen::OneNode("Sword", c)});
    }
    {  // Grenade launcher: short wide barrel over a drum.
        mbm_gen::Chunk c = Pnc();
        AddBox(c, -0.04f, -0.025f, 0.0f, 0.04f, 0.025f, kBarrelZ, kGunMetal);
        AddBox(c, -0.32f, -0.03f, 0.1f, -0.08f, 0.03f, kBarrelZ + 0.02f, kWood);
        AddCylinder(c, Along::X, -0.08f, 0.22f, 0.0f, kBarrelZ - 0.02f, 0.09f, kOlive, 16);  // drum
        AddCylinder(c, Along::X, 0.14f, 0.5f, 0.0f, kBarrelZ, 0.05f, kGunMetal, 16);
        out.push_back({"models/weapons/gl.mbm", mbm_gen::OneNode("GrenadeLauncher", c)});
    }
    {  // Flag: a pole carried forward with a red cloth near its end.
        mbm_gen::Chunk c = Pnc();
        AddCylinder(c, Along::X, -0.4f, 1.7f, 0.0f, 0.0f, 0.02f, kWood);
        AddBox(c, 0.75f, -0.01f, 0.02f, 1.25f, 0.01f, 0.38f, kRed);
        AddCylinder(c, Along::X, 1.3f, 0.05f, 0.0f, 0.0f, 0.035f, kBrass);
        out.push_back({"models/weapons/flag.mbm", mbm_gen::OneNode("Flag", c)});
    }
    return out;
}

inline std::vector<NamedModel> Projectiles() {
    std::vector<NamedModel> out;
    {
        mbm_gen::Chunk c = Pnc();
        AddCylinder(c, Along::X, -0.04f, 0.08f, 0.0f, 0.0f, 0.012f, kBrass, 8);
        out.push_back({"models/projectiles/bullet.mbm", mbm_gen::OneNode("Bullet", c)});
    }
    {  // Rocket: body, warhead and four fins.
        mbm_gen::Chunk c = Pnc();
        AddCylinder(c, Along::X, -0.35f, 0.55f, 0.0f, 0.0f, 0.06f, kOlive, 12);
        AddCylinder(c, Along::X, 0.2f, 0.12f, 0.0f, 0.0f, 0.045f, kRed, 12);
        AddBox(c, -0.35f, -0.13f, -0.008f, -0.22f, 0.13f, 0.008f, kDark);
        AddBox(c, -0.35f, -0.008f, -0.13f, -0.22f, 0.008f, 0.13f, kDark);
        out.push_back({"models/projectiles/rocket.mbm", mbm_gen::OneNode("Rocket", c)});
    }
    {  // Shell of the grenade launcher.
        mbm_gen::Chunk c = Pnc();
        AddCylinder(c, Along::X, -0.06f, 0.1f, 0.0f, 0.0f, 0.045f, kBrass, 12);
        AddCylinder(c, Along::X, 0.04f, 0.05f, 0.0f, 0.0f, 0.035f, kOlive, 12);
        out.push_back({"models/projectiles/shell.mbm", mbm_gen::OneNode("Shell", c)});
    }
    {  // Hand grenade: body, lever and ring.
        mbm_gen::Chunk c = Pnc();
        AddCylinder(c, Along::X, -0.06f, 0.12f, 0.0f, 0.0f, 0.055f, kOlive, 12);
        AddBox(c, 0.06f, -0.015f, -0.015f, 0.09f, 0.015f, 0.015f, kGunMetal);
        AddBox(c, -0.03f, -0.01f, 0.055f, 0.06f, 0.01f, 0.07f, kGunMetal);
        out.push_back({"models/projectiles/grenade.mbm", mbm_gen::OneNode("Grenade", c)});
    }
    return out;
}

// Jeep geometry: the root sits at the centre of mass, 1.0 above the ground;
// the front axle 1.8 ahead, the rear 1.55 behind; wheels of radius 0.55.
constexpr float kJeepWheelRadius = 0.55f;
constexpr float kJeepCentreHeight = 1.0f;

inline mbm_gen::Model Jeep() {
    mbm_gen::Model m;
    const Colour body{0.36f, 0.42f, 0.24f}, trim{0.2f, 0.24f, 0.14f}, seat{0.25f, 0.18f, 0.12f};
    mbm_gen::Chunk c = Pnc();
    // Heights relative to the centre of mass: the floor's top 0.65 above
    // the ground, the seats' 1.1.
    const float floorZ = -0.45f, floorTop = -0.35f, seatTop = 0.1f;
    AddBox(c, -2.3f, -0.85f, floorZ, 2.45f, 0.85f, floorTop, body);                   // floor pan
    AddBox(c, 0.75f, -0.8f, floorTop, 2.45f, 0.8f, 0.3f, body);                       // bonnet
    AddBox(c, 0.65f, -0.85f, floorTop, 0.75f, 0.85f, 0.75f, trim);                    // windscreen frame
    AddBox(c, -2.3f, -0.85f, floorTop, 0.65f, -0.75f, 0.35f, body);                   // sides
    AddBox(c, -2.3f, 0.75f, floorTop, 0.65f, 0.85f, 0.35f, body);
    AddBox(c, -2.3f, -0.75f, floorTop, -2.2f, 0.75f, 0.35f, body);                    // tail
    AddBox(c, -0.65f, -0.72f, floorTop, -0.1f, -0.12f, seatTop, seat);               // driver's seat
    AddBox(c, -0.75f, -0.72f, floorTop, -0.65f, -0.12f, 0.65f, seat);                // and its back
    AddBox(c, -0.65f, 0.12f, floorTop, -0.1f, 0.72f, seatTop, seat);
    AddBox(c, -0.75f, 0.12f, floorTop, -0.65f, 0.72f, 0.65f, seat);
    AddBox(c, 0.45f, -0.49f, -0.15f, 0.55f, -0.35f, 0.45f, trim);                    // steering column
    AddCylinder(c, Along::X, 2.45f, 0.08f, 0.0f, floorZ + 0.2f, 0.2f, trim);          // bumper bar
    mbm_gen::Mesh bodyMesh;
    bodyMesh.name = "BodyMesh";
    bodyMesh.chunks.push_back(c);
    m.meshes.push_back(bodyMesh);

    const Colour tyre{0.08f, 0.08f, 0.08f}, hub{0.6f, 0.6f, 0.55f};
    mbm_gen::Chunk wheel = Pnc();
    AddCylinder(wheel, Along::Y, -0.17f, 0.34f, 0.0f, 0.0f, kJeepWheelRadius, tyre, 16);
    AddBox(wheel, -0.18f, -0.2f, -0.18f, 0.18f, 0.2f, 0.18f, hub);
    mbm_gen::Mesh wheelMesh;
    wheelMesh.name = "WheelMesh";
    wheelMesh.chunks.push_back(wheel);
    m.meshes.push_back(wheelMesh);

    // A bare root over the hull "Body" (its first child: the hull's
    // collision box is what the vehicle pass tests), the wheels and the seat.
    mbm_gen::Bone root;
    root.name = "Jeep";
    root.children.push_back("Body");
    mbm_gen::Bone hull;
    hull.name = "Body";
    hull.mesh = "BodyMesh";
    m.bones.push_back(hull);
    const float wheelZ = kJeepWheelRadius - kJeepCentreHeight;
    struct Placed {
        const char* name;
        float x, y;
    };
    const Placed wheels[] = {{"FLWheel", 1.8f, -0.95f}, {"FRWheel", 1.8f, 0.95f}, {"BLWheel", -1.55f, -0.95f},
                             {"BRWheel", -1.55f, 0.95f}};
    for (const Placed& w : wheels) {
        root.children.push_back(w.name);
        mbm_gen::Bone b;
        b.name = w.name;
        b.mesh = "WheelMesh";
        b.position[0] = w.x;
        b.position[1] = w.y;
        b.position[2] = wheelZ;
        m.bones.push_back(b);
    }
    // The driver sits on the left seat: the soldier's feet origin goes here,
    // so that its hip (0.95 above, the pelvis reaching 0.08 below it) rests
    // on the cushion and the seated feet stay above the floor.
    root.children.push_back("Driver");
    mbm_gen::Bone driver;
    driver.name = "Driver";
    driver.position[0] = -0.38f;
    driver.position[1] = -0.42f;
    driver.position[2] = seatTop + 0.08f - 0.95f;
    m.bones.push_back(driver);
    m.bones.insert(m.bones.begin(), root);
    return m;
}

}  // namespace unit_models
