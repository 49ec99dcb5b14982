#pragma once
// The particle system's shared dynamic buffers and the quad builders that
// fill them. A quad is four vertices (top-left, top-right, bottom-right,
// bottom-left, texture coordinates (0,0) (1,0) (1,1) (0,1)) and six indices
// base, base+1, base+2, base, base+2, base+3. Everything is built in world
// space from the camera basis of the last update.
#include <cstdint>

#include "core/math/types.h"
#include "platform/renderer.h"

constexpr int kQuadsPerBatch = 200;
constexpr int kQuadVertexCount = 4 * kQuadsPerBatch;   // 800
constexpr int kQuadIndexCount = 6 * kQuadsPerBatch;    // 1200
constexpr int kLineVertexCount = 500;

struct ParticleVertex {
    Vector3 position;
    float u, v;
    PackedColor colour;
};

struct ParticleLineVertex {
    Vector3 position;
    PackedColor colour;
};

extern VertexBuffer g_ParticleQuadVertices;
extern IndexBuffer g_ParticleQuadIndices;
extern VertexBuffer g_ParticleLineVertices;

// Creates whichever shared buffer does not exist yet; false when one could
// not be made.
bool CreateParticleBuffers();
void ReleaseParticleBuffers();

// Where one quad goes in the locked buffers: its four vertices, its six
// indices and the number of its first vertex in the batch.
struct QuadSlot {
    ParticleVertex* vertices;
    uint16_t* indices;
    int base;
};

// Four corners in quad order (texture coordinates (0,0) (1,0) (1,1) (0,1))
// in one colour, and the quad's six indices.
void WriteQuad(const QuadSlot& slot, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
               PackedColor colour);

// A camera-facing billboard of half-extent scale, turned by rotation about
// the line of sight, coloured death * (1 - t) + birth * t (t not clamped).
void BuildParticleQuad(const QuadSlot& slot, const Vector3& centre, const Vector4& birthColour,
                       const Vector4& deathColour, float t, float scale, float rotation);
// A square in the plane of A and B: centre + (B - A) s, + (A + B) s,
// + (A - B) s, - (A + B) s.
void BuildFlatQuad(const QuadSlot& slot, const Vector3& centre, const Vector3& a, const Vector3& b, PackedColor colour,
                   float scale);
// A tracer 0.04 wide trailing 7 units behind p along the unit direction d.
void BuildStreakQuad(const QuadSlot& slot, const Vector3& p, const Vector3& d, const Vector4& colour);
// A blade along d: from centre to centre + d * length, width across the
// line of sight.
void BuildDirectedQuad(const QuadSlot& slot, const Vector3& centre, const Vector3& d, const Vector4& colour,
                       float width, float length);

// d / |d|, or zero for a zero (or non-finite) vector.
Vector3 SafeNormalised(const Vector3& d);
