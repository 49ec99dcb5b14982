// Writes the soldier's animations and their listing into data/animations:
//   make_animations <data folder>
// Poses are given as angles on the soldier skeleton of tools/models, so
// every key carries the bone's own rest offset and frame: limbs hang along
// their -y axis, "Hip" faces -x, chest and head keep y up. Files whose
// content is unchanged are left alone.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/common/asset_file.h"
#include "tools/models/model_generator.h"

namespace fs = std::filesystem;

namespace {

// Rotations of a bone in its parent's frame, in radians: swing about z
// (a hanging limb swings forward for negative values, chest and head lean
// forward for positive ones), spread about x (positive: toward the
// soldier's left), twist about y (the limb's own axis; for chest and head
// positive turns the front to the right).
struct Angles {
    float swing = 0, spread = 0, twist = 0;
};

struct Pose {
    std::map<std::string, Angles> bones;
    float hipLift = 0;  // metres up from the hip's rest height
    Angles& operator[](const std::string& bone) { return bones[bone]; }
};

struct Animation {
    std::string name;
    float length = 0, playTime = 0;
    std::vector<std::string> bones;  // the tracks, in this order
    std::vector<Pose> keys;          // playback starts at the last key
    std::vector<float> times;        // when each key is reached, from the start
};

using M3 = std::vector<float>;  // row by row

M3 Mul(const M3& a, const M3& b) {
    M3 r(9, 0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}

M3 RotZ(float a) { return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}; }
M3 RotX(float a) { return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}; }
M3 RotY(float a) { return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}; }

struct Quat {
    float w, x, y, z;
};

Quat FromMatrix(const M3& m) {
    Quat q;
    const float t = m[0] + m[4] + m[8];
    if (t > 0) {
        const float s = std::sqrt(t + 1.0f) * 2.0f;
        q = {0.25f * s, (m[7] - m[5]) / s, (m[2] - m[6]) / s, (m[3] - m[1]) / s};
    } else if (m[0] > m[4] && m[0] > m[8]) {
        const float s = std::sqrt(1.0f + m[0] - m[4] - m[8]) * 2.0f;
        q = {(m[7] - m[5]) / s, 0.25f * s, (m[1] + m[3]) / s, (m[2] + m[6]) / s};
    } else if (m[4] > m[8]) {
        const float s = std::sqrt(1.0f + m[4] - m[0] - m[8]) * 2.0f;
        q = {(m[2] - m[6]) / s, (m[1] + m[3]) / s, 0.25f * s, (m[5] + m[7]) / s};
    } else {
        const float s = std::sqrt(1.0f + m[8] - m[0] - m[4]) * 2.0f;
        q = {(m[3] - m[1]) / s, (m[2] + m[6]) / s, (m[5] + m[7]) / s, 0.25f * s};
    }
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

const mbm_gen::SoldierBone& Bone(const std::string& name) {
    int count = 0;
    const mbm_gen::SoldierBone* bones = mbm_gen::SoldierBones(&count);
    for (int i = 0; i < count; ++i)
        if (name == bones[i].bone) return bones[i];
    std::fprintf(stderr, "make_animations: no bone %s\n", name.c_str());
    std::exit(1);
}

M3 LocalRotation(const std::string& bone, const Angles& a) {
    if (bone == "Hip") {
        const M3 hip = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
        return Mul(hip, Mul(RotY(a.twist), RotZ(a.swing)));
    }
    return Mul(RotZ(a.swing), Mul(RotX(a.spread), RotY(a.twist)));
}

// The skeleton's rest pose: arms holding a weapon forward.
Pose Rest() {
    Pose p;
    int count = 0;
    const mbm_gen::SoldierBone* bones = mbm_gen::SoldierBones(&count);
    for (int i = 0; i < count; ++i) p[bones[i].bone] = Angles{bones[i].swing, bones[i].spread, 0};
    return p;
}

const std::vector<std::string> kAllBones = {"Hip", "Chest", "Head", "RUpperArm", "RLowerArm", "LUpperArm",
                                            "LLowerArm", "RUpperLeg", "RLowerLeg", "LUpperLeg", "LLowerLeg"};
const std::vector<std::string> kBody = {"Hip", "Chest", "RUpperArm", "RLowerArm", "LUpperArm",
                                        "LLowerArm", "RUpperLeg", "RLowerLeg", "LUpperLeg", "LLowerLeg"};
const std::vector<std::string> kArms = {"RUpperArm", "RLowerArm", "LUpperArm", "LLowerArm"};
const std::vector<std::string> kLeftArm = {"Chest", "LUpperArm", "LLowerArm"};

std::string Num(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(f));
    std::string s = text;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// Windows text: lines end in CR LF.
std::string Write(const Animation& a) {
    std::string s;
    s += "name: " + a.name + "\r\n";
    s += "length: " + Num(a.length) + "\r\n";
    s += "playtime: " + Num(a.playTime) + "\r\n";
    s += "tracks: " + std::to_string(a.bones.size()) + "\r\n";
    for (const std::string& bone : a.bones) {
        const mbm_gen::SoldierBone& b = Bone(bone);
        s += "bone: " + bone + " keys: " + std::to_string(a.keys.size()) + " data:\r\n";
        Quat previous{1, 0, 0, 0};
        std::vector<Quat> qs;
        for (const Pose& pose : a.keys) {
            const auto found = pose.bones.find(bone);
            const Angles angles = found != pose.bones.end() ? found->second : Angles{b.swing, b.spread, 0};
            qs.push_back(FromMatrix(LocalRotation(bone, angles)));
        }
        // Neighbouring keys on the same side of the sphere: the game's
        // interpolation does not pick the shorter way by itself.
        for (size_t k = 0; k < qs.size(); ++k) {
            Quat& q = qs[k];
            const Quat& ref = k == 0 ? previous : qs[k - 1];
            if (q.w * ref.w + q.x * ref.x + q.y * ref.y + q.z * ref.z < 0) q = {-q.w, -q.x, -q.y, -q.z};
        }
        for (size_t k = 0; k < qs.size(); ++k) {
            const Quat& q = qs[k];
            float pos[3] = {b.pos[0], b.pos[1], b.pos[2]};
            if (bone == "Hip") pos[2] += a.keys[k].hipLift;
            s += Num(q.w) + " " + Num(q.x) + " " + Num(q.y) + " " + Num(q.z) + "  " + Num(pos[0]) + " " + Num(pos[1]) +
                 " " + Num(pos[2]) + "  " + Num(a.times[k]) + "\r\n";
        }
    }
    return s;
}

// Evenly spaced keys over a loop of the given length.
std::vector<float> Even(size_t keys, float loop) {
    std::vector<float> t;
    for (size_t i = 0; i < keys; ++i) t.push_back(loop * static_cast<float>(i + 1) / static_cast<float>(keys));
    return t;
}

Animation Idle() {
    Animation a{"idle", 2.4f, 2.4f, kAllBones, {}, {}};
    for (int k = 0; k < 4; ++k) {
        Pose p = Rest();
        const float breath = std::sin(static_cast<float>(k) * 1.5707963f);
        p["Chest"].swing = 0.03f + 0.02f * breath;
        p["Head"].swing = -0.03f - 0.02f * breath;
        p["RUpperArm"].swing += 0.02f * breath;
        p["LUpperArm"].swing += 0.02f * breath;
        p["RUpperLeg"] = {-0.05f, -0.06f, 0};
        p["LUpperLeg"] = {-0.05f, 0.06f, 0};
        p["RLowerLeg"].swing = 0.08f;
        p["LLowerLeg"].swing = 0.08f;
        p.hipLift = -0.02f + 0.005f * breath;
        a.keys.push_back(p);
    }
    a.times = Even(4, 2.4f);
    return a;
}

// One stride: the right leg forward at key 0, passing at 1, back at 2,
// passing again at 3. stride scales the swing; forward leans the chest.
std::vector<Pose> Stride(float stride, float lean, bool backward) {
    struct Leg {
        float upper, lower;
    };
    // Upper swing (negative forward) and knee bend (positive) per phase.
    const Leg phases[4] = {{-0.65f, 0.15f}, {-0.05f, 1.3f}, {0.5f, 0.35f}, {0.05f, 0.6f}};
    std::vector<Pose> keys;
    for (int k = 0; k < 4; ++k) {
        Pose p = Rest();
        const int kr = backward ? (4 - k) % 4 : k;
        const int kl = (kr + 2) % 4;
        p["RUpperLeg"] = {phases[kr].upper * stride, -0.04f, 0};
        p["RLowerLeg"] = {phases[kr].lower * stride, 0, 0};
        p["LUpperLeg"] = {phases[kl].upper * stride, 0.04f, 0};
        p["LLowerLeg"] = {phases[kl].lower * stride, 0, 0};
        p["Chest"] = {lean, 0, (k % 2 == 0 ? (k == 0 ? -0.08f : 0.08f) : 0.0f) * stride};
        p["Hip"] = {0, 0, (k % 2 == 0 ? (k == 0 ? 0.08f : -0.08f) : 0.0f) * stride};
        // Arms keep the weapon forward, swinging a little against the legs.
        const float swing = (k == 0 ? 0.12f : (k == 2 ? -0.12f : 0.0f)) * stride;
        p["RUpperArm"].swing += swing;
        p["LUpperArm"].swing -= swing;
        // The forearms rise a little against the forward lean.
        p["RLowerArm"].swing -= 0.25f * stride;
        p["LLowerArm"].swing -= 0.2f * stride;
        p.hipLift = k % 2 == 0 ? -0.04f : 0.02f;
        keys.push_back(p);
    }
    return keys;
}

Animation Run(const std::string& name, bool backward) {
    const float loop = backward ? 0.8f : 0.7f;
    Animation a{name, loop, loop, kBody, Stride(backward ? 0.75f : 1.0f, backward ? -0.05f : 0.18f, backward), {}};
    a.times = Even(4, loop);
    return a;
}

// Side steps: the leading leg opens toward the side, the other closes to it.
// No hip turn, so the upper body keeps facing the heading.
Animation Strafe(const std::string& name, bool right) {
    const float side = right ? -1.0f : 1.0f;  // spread toward the side of the step
    const std::string lead = right ? "R" : "L", trail = right ? "L" : "R";
    Animation a{name, 0.7f, 0.7f, kBody, {}, {}};
    const float open[4] = {0.42f, 0.15f, 0.0f, 0.12f};
    const float follow[4] = {-0.05f, 0.1f, 0.3f, 0.12f};
    const float leadKnee[4] = {0.15f, 0.3f, 0.25f, 0.9f};
    const float trailKnee[4] = {0.35f, 0.9f, 0.15f, 0.25f};
    for (int k = 0; k < 4; ++k) {
        Pose p = Rest();
        p[lead + "UpperLeg"] = {-0.1f, side * open[k], 0};
        p[lead + "LowerLeg"] = {leadKnee[k], 0, 0};
        p[trail + "UpperLeg"] = {-0.05f, side * follow[k], 0};
        p[trail + "LowerLeg"] = {trailKnee[k], 0, 0};
        p["Chest"] = {0.1f, -side * 0.05f, 0};
        p.hipLift = (k == 1 || k == 3) ? 0.02f : -0.03f;
        a.keys.push_back(p);
    }
    a.times = Even(4, 0.7f);
    return a;
}

// Both arms bring the weapon up: the right forearm points straight ahead
// (the game turns the upper arm onto the aim), the left hand under it.
Pose Aim(float recoil) {
    Pose p = Rest();
    p["RUpperArm"] = {-0.9f + recoil, 0, 0};
    p["RLowerArm"] = {-0.67f - recoil * 0.5f, 0, 0};
    p["LUpperArm"] = {-0.75f + recoil, -0.45f, 0};
    p["LLowerArm"] = {-0.75f, -0.55f, 0};
    return p;
}

Animation Fire() {
    Animation a{"fire", 0.1f, 0.1f, kArms, {Aim(0.08f), Aim(0.0f)}, {0.05f, 0.1f}};
    return a;
}

// A left jab that lunges, then sweeps through the space in front: the
// melee hit is the left forearm's. At the strike the chest leans and turns
// the left shoulder forward and the arm straightens at chest height (the
// upper arm rises by the lean), so the fist reaches an enemy standing body
// to body.
Animation Melee() {
    Animation a{"melee", 0.8f, 0.8f, kLeftArm, {}, {0.2f, 0.35f, 0.55f, 0.8f}};
    Pose wind = Rest(), strike = Rest(), through = Rest(), back = Rest();
    wind["Chest"] = {0.05f, 0, -0.45f};
    wind["LUpperArm"] = {0.3f, 1.1f, 0};
    wind["LLowerArm"] = {-0.9f, 0.2f, 0};
    strike["Chest"] = {0.3f, 0, 0.5f};
    strike["LUpperArm"] = {-1.75f, 0.2f, 0};
    strike["LLowerArm"] = {-0.05f, 0, 0};
    through["Chest"] = {0.15f, 0, 0.5f};
    through["LUpperArm"] = {-1.3f, -0.7f, 0};
    through["LLowerArm"] = {-0.2f, -0.3f, 0};
    back["Chest"] = {0, 0, 0};
    a.keys = {wind, strike, through, back};
    return a;
}

// An overhand throw with the left hand: the arm rises in front and over to
// cock behind the head, then throws forward over the top; the grenade
// leaves at 0.4 of the length. (Swinging down and back to cock the arm
// would make the loop a full turn, which key interpolation cannot show.)
Animation Throw() {
    Animation a{"throw_g", 1.0f, 1.0f, kLeftArm, {}, {0.25f, 0.45f, 0.7f, 1.0f}};
    Pose wind = Rest(), release = Rest(), follow = Rest(), back = Rest();
    wind["Chest"] = {-0.1f, 0, -0.35f};
    wind["LUpperArm"] = {-3.5f, 0.25f, 0};
    wind["LLowerArm"] = {-1.3f, 0, 0};
    release["Chest"] = {0.1f, 0, 0.15f};
    release["LUpperArm"] = {-2.5f, 0.15f, 0};
    release["LLowerArm"] = {-0.3f, 0, 0};
    follow["Chest"] = {0.25f, 0, 0.3f};
    follow["LUpperArm"] = {-1.2f, -0.3f, 0};
    follow["LLowerArm"] = {-0.3f, -0.2f, 0};
    back["Chest"] = {0, 0, 0};
    a.keys = {wind, release, follow, back};
    return a;
}

// Seated at the wheel: thighs forward, shins down, both hands ahead.
Animation Driver() {
    Pose p = Rest();
    p["Chest"] = {-0.08f, 0, 0};
    p["RUpperLeg"] = {-1.45f, -0.12f, 0};
    p["LUpperLeg"] = {-1.45f, 0.12f, 0};
    p["RLowerLeg"] = {1.35f, 0, 0};
    p["LLowerLeg"] = {1.35f, 0, 0};
    p["RUpperArm"] = {-0.75f, 0.12f, 0};
    p["RLowerArm"] = {-0.65f, 0.1f, 0};
    p["LUpperArm"] = {-0.75f, -0.12f, 0};
    p["LLowerArm"] = {-0.65f, -0.1f, 0};
    return Animation{"driver", 1.0f, 1.0f, kBody, {p}, {1.0f}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_animations <data folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "animations";
    const std::vector<Animation> animations = {Idle(),          Run("run_f", false),     Run("run_b", true),
                                               Strafe("strafe_l", false), Strafe("strafe_r", true), Fire(),
                                               Melee(),         Throw(),                 Driver()};
    bool ok = true;
    std::string list = "animations " + std::to_string(animations.size()) + "\r\nlist:\r\n";
    for (const Animation& a : animations) {
        ok &= asset_file::WriteIfChanged(folder / (a.name + ".anim"), Write(a));
        list += a.name + " data\\animations\\" + a.name + ".anim\r\n";
    }
    ok &= asset_file::WriteIfChanged(folder / "list.txt", list);
    if (!ok) {
        std::fprintf(stderr, "make_animations: could not write every file under %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
