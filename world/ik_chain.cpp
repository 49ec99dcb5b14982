/*
 * Turns a chain of model nodes toward a target in two passes over the visited links. The solve
 * works on copies (LinkState): each step swings one link so that the tip points at the target as
 * seen from that link, drops a turn that breaks a limit, and rebuilds the world matrices from that
 * link to the tip. The second pass compares each visited link's starting rotation with its solved
 * one and turns the real node part of the way. The nodes stay untouched until then, so the start
 * values hold for the whole solve.
 */
#include "world/ik_chain.h"

#include <algorithm>
#include <cmath>

#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "gfx/models/model_node.h"

namespace {

constexpr float kTurnRate = 12.0f;       // radians per second of frame time
constexpr float kReachDistance = 0.002f;  // the solve ends this close to the target
constexpr float kMinTurn = 0.01f;
constexpr float kMinApplyTurn = 0.0001f;

// solved changes during the solve and world follows it; start keeps the node's own rotation, from
// which the second pass measures its turn.
struct LinkState {
    Matrix4 world;
    Matrix3 solved;
    Matrix3 start;
};

// Unit direction; (1, 0, 0) for a difference of 0.01 or less.
Vector3 DirectionOr(const Vector3& v) {
    const float length = Vector3Length(v);
    if (length <= 0.01f) return Vector3{1.0f, 0.0f, 0.0f};
    return Vector3{v.x / length, v.y / length, v.z / length};
}

Vector3 Translation(const Matrix4& m) { return Vector3{m.m[3], m.m[7], m.m[11]}; }

Matrix3 Rotation(const Matrix4& m) {
    Matrix3 r;
    Matrix3FromMatrix4(&r, m);
    return r;
}

// World matrix of a link: its parent's world x [rotation | the node's position].
Matrix4 LinkWorld(const Matrix4& parent, const Matrix3& rotation, const Vector3& position) {
    Matrix4 local;
    Matrix4FromMatrix3(&local, rotation);
    local.m[3] = position.x;
    local.m[7] = position.y;
    local.m[11] = position.z;
    Matrix4 world;
    Matrix4Multiply(&world, parent, local);
    return world;
}

Vector3 TipOf(const LinkState& last, const Vector3& tipOffset) {
    Vector3 offset;
    Matrix3TransformVector(&offset, Rotation(last.world), tipOffset);
    const Vector3 origin = Translation(last.world);
    return Vector3{origin.x + offset.x, origin.y + offset.y, origin.z + offset.z};
}

void ZeroComponent(Vector3* v, int k) {
    if (k == 0) v->x = 0.0f;
    if (k == 1) v->y = 0.0f;
    if (k == 2) v->z = 0.0f;
}

// Column k of a rotation: the link's axis e_k in its parent's frame.
Vector3 Axis(const Matrix3& m, int k) { return Vector3{m.m[k], m.m[3 + k], m.m[6 + k]}; }

// Checks each axis twice: the angle it has swung from the parent's same axis, then, when a sign is
// set, the side it swung to, read from the cross product of the two. With k = 2 and s = 1 the
// preferred side is (-1, 0, 0) in the parent's frame, and a cross product more than 90 degrees
// from it breaks the limit.
bool BreaksLimit(const IkLink& link, const Matrix3& parentRotation, const Matrix3& linkRotation) {
    for (int k = 0; k < 3; ++k) {
        const Vector3 p = Negated(Axis(parentRotation, k));
        const Vector3 q = Negated(Axis(linkRotation, k));
        if (Vector3AngleBetween(p, q) > link.limits[k]) return true;
        const int s = link.limitSigns[k];
        if (s != 0) {
            const float side = static_cast<float>(-s);
            const Vector3 localPreferred = k < 2 ? Vector3{0.0f, 0.0f, side} : Vector3{side, 0.0f, 0.0f};
            Vector3 preferred;
            Matrix3TransformVector(&preferred, parentRotation, localPreferred);
            if (Vector3AngleBetween(preferred, Cross(p, q)) > kPi / 2.0f) return true;
        }
    }
    return false;
}

// A unit vector at right angles to v (v of unit length).
Vector3 AnyPerpendicular(const Vector3& v) {
    // The helper must not lie near v, or the cross product would be too short for DirectionOr.
    // With |v.x| below 0.9 the product with x is longer than 0.43; for v = (1, 0, 0) the y axis is
    // taken and the result is (0, 0, 1).
    const Vector3 helper = std::fabs(v.x) < 0.9f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f};
    return DirectionOr(Cross(v, helper));
}

}  // namespace

void SolveIkChain(float dt, const std::vector<IkLink>& chain, const Matrix4* parentWorld, const Vector3* target,
                  const std::vector<int>* order, Vector3 tipOffset) {
    const int links = static_cast<int>(chain.size());
    if (links == 0 || !target) return;
    for (const IkLink& link : chain)
        if (!link.node) return;
    std::vector<int> visit;
    if (order) {
        for (int i : *order)
            if (i >= 0 && i < links) visit.push_back(i);
    } else {
        for (int i = 0; i < links; ++i) visit.push_back(i);
    }
    // step % n below divides by the size of this list, so an order without a usable index ends
    // here.
    if (visit.empty()) return;

    Matrix4 base;
    if (parentWorld)
        base = *parentWorld;
    else if (chain[0].node->parent)
        base = chain[0].node->parent->GetWorldMatrix();
    else
        Matrix4Identity(&base);

    std::vector<LinkState> state(static_cast<size_t>(links));
    for (int i = 0; i < links; ++i) {
        state[i].world = chain[i].node->GetWorldMatrix();
        state[i].solved = chain[i].node->rotation;
        state[i].start = chain[i].node->rotation;
    }
    auto parentOf = [&](int i) -> const Matrix4& { return i == 0 ? base : state[i - 1].world; };
    Vector3 tip = TipOf(state[links - 1], tipOffset);

    // Solve on the copies: at most n + 1 link steps.
    const int n = static_cast<int>(visit.size());
    for (int step = 0;; ++step) {
        const int i = visit[static_cast<size_t>(step % n)];
        const IkLink& link = chain[i];
        LinkState& s = state[i];
        const Vector3 origin = Translation(s.world);
        Vector3 h = DirectionOr(Sub(tip, origin));
        Vector3 t = DirectionOr(Sub(*target, origin));
        // The inverse world rotation takes both directions into the link's own frame, where a
        // hinge axis is just one component.
        Matrix3 inverse;
        Matrix3Inverse(&inverse, Rotation(s.world));
        Matrix3TransformVector(&h, inverse, Vector3(h));
        Matrix3TransformVector(&t, inverse, Vector3(t));
        if (link.jointType >= 0 && link.jointType <= 2) {
            ZeroComponent(&h, link.jointType);
            ZeroComponent(&t, link.jointType);
            if (Vector3Length(h) > 0.01f) Vector3Normalize(&h);
            if (Vector3Length(t) > 0.01f) Vector3Normalize(&t);
        }
        const float angle = Vector3AngleBetween(h, t);
        if (Vector3Length(h) > 0.0f && Vector3Length(t) > 0.0f && angle > kMinTurn) {
            Vector3 axis = Cross(t, h);
            if (Vector3Length(axis) < 0.1f) axis = Vector3{1.0f, 0.0f, 0.0f};
            Matrix3 turn, turnT, solved;
            Matrix3FromAxisAngle(&turn, axis, angle);
            Matrix3Transpose(&turnT, turn);
            // Multiplied on the right, the turn acts in the link's own frame, the one h and t were
            // taken into.
            Matrix3Multiply(&solved, s.solved, turnT);
            const Matrix3 previous = s.solved;
            s.solved = solved;
            s.world = LinkWorld(parentOf(i), s.solved, link.node->position);
            if (BreaksLimit(link, Rotation(parentOf(i)), Rotation(s.world))) s.solved = previous;
        }
        // Goes up from i because each link needs its parent's new matrix; it also rebuilds link
        // i's world after a refused turn, where only solved was put back.
        for (int j = i; j < links; ++j) state[j].world = LinkWorld(parentOf(j), state[j].solved, chain[j].node->position);
        tip = TipOf(state[links - 1], tipOffset);
        // The distance is tested after a step, so one step runs even when the tip is already
        // there; with three links visited, the fourth and last step takes the first one again.
        if (Vector3Length(Sub(tip, *target)) < kReachDistance || step + 1 > n) break;
    }

    // Apply: only the direction of -x (minus the first row) moves, part way.
    for (int i : visit) {
        const IkLink& link = chain[i];
        const LinkState& s = state[i];
        Vector3 a{-s.start.m[0], -s.start.m[1], -s.start.m[2]};
        Vector3 b{-s.solved.m[0], -s.solved.m[1], -s.solved.m[2]};
        const bool hinge = link.jointType >= 0 && link.jointType <= 2;
        if (hinge) {
            ZeroComponent(&a, link.jointType);
            ZeroComponent(&b, link.jointType);
        }
        // A direction along the hinge axis has nothing to turn.
        if (Vector3Length(a) < 0.000001f || Vector3Length(b) < 0.000001f) continue;
        Vector3Normalize(&a);
        Vector3Normalize(&b);
        const float theta = Vector3AngleBetween(a, b);
        // Written as a negated test so that a theta that is not a number is skipped too.
        if (!(theta > kMinApplyTurn)) continue;
        Vector3 axis = Cross(a, b);
        // Opposite directions: any axis at right angles turns one onto the other.
        if (Vector3Length(axis) < 0.000001f) {
            if (hinge) {
                axis = Vector3{0.0f, 0.0f, 0.0f};
                if (link.jointType == 0) axis.x = 1.0f;
                if (link.jointType == 1) axis.y = 1.0f;
                if (link.jointType == 2) axis.z = 1.0f;
            } else {
                axis = AnyPerpendicular(a);
            }
        }
        Matrix3 turn, turnT, rotation;
        // At 1/60 second the cap is 12 / 60 = 0.2 radians: a theta of 0.5 is turned by 0.2, one of
        // 0.05 in full.
        Matrix3FromAxisAngle(&turn, axis, std::min(kTurnRate * dt, theta));
        Matrix3Transpose(&turnT, turn);
        Matrix3Multiply(&rotation, s.start, turnT);
        link.node->SetRotation(rotation, false);
    }
}
