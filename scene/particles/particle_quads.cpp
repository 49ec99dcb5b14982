/*
 * Owns the shared particle buffers and turns particle data into quads in them. The builders work
 * out four world-space corners, mostly from the view basis, and pass them to WriteQuad, which
 * fills the vertices and indices of one slot. The caller supplies slots that point into locked
 * buffers, and the view basis has to be current before the corners are built.
 */
#include "scene/particles/particle_quads.h"

#include <cmath>

#include "core/math/color.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "scene/particles/view_basis.h"

VertexBuffer g_ParticleQuadVertices;
IndexBuffer g_ParticleQuadIndices;
VertexBuffer g_ParticleLineVertices;

namespace {

const VertexFormat& QuadFormat() {
    // The element order and sizes have to match the members of ParticleVertex, because the buffer
    // is filled through that struct.
    static const VertexFormat format{{kElementFloat3, kUsagePosition},
                                     {kElementFloat2, kUsageTexCoord},
                                     {kElementPackedColour, kUsageColour}};
    return format;
}

const VertexFormat& LineFormat() {
    static const VertexFormat format{{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};
    return format;
}

PackedColor Pack(const Vector4& c) { return ColorToPacked(c.x, c.y, c.z, c.w); }

}  // namespace

void WriteQuad(const QuadSlot& slot, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
               PackedColor colour) {
    ParticleVertex* v = slot.vertices;
    v[0] = ParticleVertex{p0, 0.0f, 0.0f, colour};
    v[1] = ParticleVertex{p1, 1.0f, 0.0f, colour};
    v[2] = ParticleVertex{p2, 1.0f, 1.0f, colour};
    v[3] = ParticleVertex{p3, 0.0f, 1.0f, colour};
    // Indices count from the start of the batch, so the second quad, base 4, gets 4, 5, 6 and 4,
    // 6, 7. A full batch of 200 quads ends at index 799, well within 16 bits.
    const uint16_t b = static_cast<uint16_t>(slot.base);
    uint16_t* i = slot.indices;
    i[0] = b;
    i[1] = static_cast<uint16_t>(b + 1);
    i[2] = static_cast<uint16_t>(b + 2);
    i[3] = b;
    i[4] = static_cast<uint16_t>(b + 2);
    i[5] = static_cast<uint16_t>(b + 3);
}

bool CreateParticleBuffers() {
    // Using &= rather than && means a failed buffer does not stop the later ones from being tried.
    bool ok = true;
    if (g_ParticleLineVertices.IsEmpty())
        ok &= g_ParticleLineVertices.Create(kLineVertexCount, LineFormat(), sizeof(ParticleLineVertex), true, true);
    if (g_ParticleQuadVertices.IsEmpty())
        ok &= g_ParticleQuadVertices.Create(kQuadVertexCount, QuadFormat(), sizeof(ParticleVertex), true, true);
    if (g_ParticleQuadIndices.IsEmpty()) ok &= g_ParticleQuadIndices.Create(kQuadIndexCount, true, true);
    return ok;
}

void ReleaseParticleBuffers() {
    g_ParticleQuadVertices.Release();
    g_ParticleQuadIndices.Release();
    g_ParticleLineVertices.Release();
}

Vector3 SafeNormalised(const Vector3& d) {
    const float lengthSquared = Vector3Dot(d, d);
    // The negated comparison also catches NaN. A vector so long that its square overflows gives
    // zero as well.
    if (!(lengthSquared > 0.0f) || !std::isfinite(lengthSquared)) return Vector3{0.0f, 0.0f, 0.0f};
    return Mul(d, 1.0f / std::sqrt(lengthSquared));
}

void BuildParticleQuad(const QuadSlot& slot, const Vector3& centre, const Vector4& birthColour,
                       const Vector4& deathColour, float t, float scale, float rotation) {
    Vector3 s = g_ViewSide, u = g_ViewUp;
    if (rotation != 0.0f) {
        // The turn by rotation about U x S; S and U are orthonormal, so it
        // stays in their plane: S' = S cos - U sin, U' = U cos + S sin.
        const float c = std::cos(rotation), n = std::sin(rotation);
        // Kept apart from s because the next line still needs the unturned side. A quarter turn
        // gives S' = -U and U' = S.
        const Vector3 turnedSide{s.x * c - u.x * n, s.y * c - u.y * n, s.z * c - u.z * n};
        u = Vector3{u.x * c + s.x * n, u.y * c + s.y * n, u.z * c + s.z * n};
        s = turnedSide;
    }
    if (scale != 1.0f) {
        s = Mul(s, scale);
        u = Mul(u, scale);
    }
    // t is the weight of the birth colour: 1 gives pure birth, 0 pure death, and 0.25 a quarter
    // birth with three quarters death.
    const float k = 1.0f - t;
    const Vector4 c{deathColour.x * k + birthColour.x * t, deathColour.y * k + birthColour.y * t,
                    deathColour.z * k + birthColour.z * t, deathColour.w * k + birthColour.w * t};
    WriteQuad(slot, Sub(Add(centre, u), s), Add(Add(centre, u), s), Add(Sub(centre, u), s), Sub(Sub(centre, u), s),
              Pack(c));
}

void BuildFlatQuad(const QuadSlot& slot, const Vector3& centre, const Vector3& a, const Vector3& b, PackedColor colour,
                   float scale) {
    // With a = x, b = y and scale 2 the corners are (-2,2), (2,2), (2,-2) and (-2,-2), a square of
    // side 4. The corners follow the lengths of a and b, so both should be unit and perpendicular
    // for a true square.
    WriteQuad(slot, Add(centre, Mul(Sub(b, a), scale)), Add(centre, Mul(Add(a, b), scale)),
              Add(centre, Mul(Sub(a, b), scale)), Sub(centre, Mul(Add(a, b), scale)), colour);
}

void BuildStreakQuad(const QuadSlot& slot, const Vector3& p, const Vector3& d, const Vector4& colour) {
    // Half the width, laid to either side of p.
    const Vector3 w = Mul(g_ViewSide, 0.02f);
    const Vector3 tail = Sub(p, Mul(d, 7.0f));
    WriteQuad(slot, Sub(p, w), Add(p, w), Add(tail, w), Sub(tail, w), Pack(colour));
}

void BuildDirectedQuad(const QuadSlot& slot, const Vector3& centre, const Vector3& d, const Vector4& colour,
                       float width, float length) {
    Vector3 w;
    // The cross product is at right angles to both the blade and the view. Its length shrinks as d
    // nears the line of sight, so the blade narrows there; width is a half-width, reached when d
    // is square to the view.
    Vector3Cross(&w, d, g_ViewForward);
    w = Mul(w, width);
    const Vector3 tip = Add(centre, Mul(d, length));
    WriteQuad(slot, Sub(tip, w), Add(tip, w), Add(centre, w), Sub(centre, w), Pack(colour));
}
