// Immediate mode and draw calls of the recording back end. Immediate mode
// collects the vertices and records one draw at GfxEnd; the counts follow
// the list rules (n / k primitives, a fan n - 2; leftovers are not drawn).
#include "gfx_null/null_internal.h"

namespace {

// Float channel to a byte: times 255, truncated, low 8 bits (no clamp).
uint32_t ChannelByte(float c) {
    const float v = c * 255.0f;
    // The test must precede the cast, because converting a float outside the range of int64_t is
    // undefined behaviour. A NaN fails both comparisons and so gives 0 as well.
    if (!(v > -9.0e18f && v < 9.0e18f)) return 0;  // NaN or beyond any integer
    // Casting through a signed integer lets negative values wrap: 2.0 becomes 510 and keeps 0xFE,
    // while -1.0 becomes -255 and keeps 0x01.
    return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFu;
}

// Alpha takes the top byte and green bits 8 to 15 in both layouts; packedArgb swaps only red and
// blue. Opaque pure red is 0xFFFF0000 with the flag set and 0xFF0000FF without it.
uint32_t PackColour(float r, float g, float b, float a) {
    const uint32_t R = ChannelByte(r), G = ChannelByte(g), B = ChannelByte(b), A = ChannelByte(a);
    if (g_Null.packedArgb) return A << 24 | R << 16 | G << 8 | B;
    return A << 24 | B << 16 | G << 8 | R;
}

// The default of 3 is for triangle lists. GfxEnd counts fans by their own formula and does not ask
// here for them.
int VerticesPerPrimitive(PrimitiveKind kind) {
    switch (kind) {
    case kPrimitivePoints: return 1;
    case kPrimitiveLines: return 2;
    default: return 3;
    }
}

// The attribute setters write here even when no batch is open, but GfxBegin resets the vertex, so
// values set before GfxBegin are lost.
NullVertex& Current() { return g_Null.immediate.current; }

// Copies the current attributes and adds the position. The current vertex itself is unchanged, so
// a colour or normal set once applies to the following vertices until it is set again.
void AddVertex(float x, float y, float z) {
    if (!g_Null.immediate.open) return;
    NullVertex v = Current();
    v.position = Vector3{x, y, z};
    g_Null.immediate.vertices.push_back(v);
}

}  // namespace

void NullRecordDraw(NullDrawCall call) {
    // An unbound buffer leaves the field as the caller's record had it. Immediate draws pass
    // through here too and log whatever buffers happen to be bound.
    if (g_Null.boundVertexBuffer) call.vertexBuffer = g_Null.boundVertexBuffer->shared;
    if (g_Null.boundIndexBuffer) call.indexBuffer = g_Null.boundIndexBuffer->shared;
    call.program = g_CurrentShaderProgram;
    for (int i = 0; i < kNullTextureStages; ++i) {
        call.textures[i] = g_Null.textures[i];
        call.textureNames[i] = g_Null.textureNames[i];
    }
    call.renderTarget = g_Null.renderTarget;
    call.renderTargetFace = g_Null.renderTargetFace;
    call.world = g_Null.world;
    call.view = g_Null.view;
    call.projection = g_Null.projection;
    call.wireframe = g_Null.enabled[kRenderCapWireframe];
    call.blend = g_Null.enabled[kRenderCapBlend];
    call.depthTest = g_Null.enabled[kRenderCapDepthTest];
    call.cullMode = g_Null.cullMode;
    g_Null.draws.push_back(std::move(call));
}

void GfxBegin(PrimitiveKind kind) {
    NullImmediate& im = g_Null.immediate;
    // A nested begin is ignored and the open batch carries on with its kind and vertices. A kind
    // outside the range opens nothing when no batch is open, so the vertices that follow are
    // dropped. The range test relies on the order of the enumerators.
    if (im.open || kind < kPrimitivePoints || kind > kPrimitiveTriangleFan) return;
    im.open = true;
    im.kind = kind;
    im.vertices.clear();
    im.vertices.reserve(32);
    // Each batch starts from a default vertex in opaque white, so no attribute carries over from
    // the batch before.
    im.current = NullVertex{};
    im.current.colour = 0xFFFFFFFFu;
}

void GfxEnd() {
    NullImmediate& im = g_Null.immediate;
    if (!im.open) return;
    const int n = static_cast<int>(im.vertices.size());
    // Five vertices make 5 points, 2 lines, 1 triangle or a fan of 3 triangles. An empty fan gives
    // -2, which is why the test below asks for more than zero.
    const int primitives = im.kind == kPrimitiveTriangleFan ? n - 2 : n / VerticesPerPrimitive(im.kind);
    if (primitives > 0) {
        NullDrawCall call;
        call.kind = NullDrawKind::Immediate;
        call.primitive = im.kind;
        call.primitiveCount = primitives;
        // The whole list is copied, leftovers included: 5 vertices of a triangle list are logged
        // with a primitive count of 1.
        call.vertices = im.vertices;
        NullRecordDraw(std::move(call));
    }
    im.open = false;
    im.vertices.clear();
    im.vertices.shrink_to_fit();
}

void GfxColorPacked(uint32_t colour) { Current().colour = colour; }
void GfxColor3f(float r, float g, float b) { Current().colour = PackColour(r, g, b, 1.0f); }
void GfxColor3fv(const float* rgb) { GfxColor3f(rgb[0], rgb[1], rgb[2]); }
void GfxColor4f(float r, float g, float b, float a) { Current().colour = PackColour(r, g, b, a); }
void GfxColor4fv(const Vector4* c) { GfxColor4f(c->x, c->y, c->z, c->w); }

void GfxNormal3f(float x, float y, float z) { Current().normal = Vector3{x, y, z}; }
void GfxNormal3fv(const Vector3* n) { Current().normal = *n; }

// The third and fourth coordinates keep what an earlier call in the batch gave them; GfxTexCoord2f
// leaves them alone too.
void GfxTexCoord1f(float u) {
    float* t = Current().texCoord;
    t[0] = u;
    t[1] = 0.0f;
}
void GfxTexCoord2f(float u, float v) {
    float* t = Current().texCoord;
    t[0] = u;
    t[1] = v;
}
void GfxTexCoord2fv(const float* uv) { GfxTexCoord2f(uv[0], uv[1]); }
void GfxTexCoord3f(float u, float v, float w) {
    float* t = Current().texCoord;
    t[0] = u;
    t[1] = v;
    t[2] = w;
}
// Goes through the four-component setter and so sets the last coordinate to 1, whereas
// GfxTexCoord3f leaves it unchanged.
void GfxTexCoord3fv(const Vector3* uvw) { GfxTexCoord4f(uvw->x, uvw->y, uvw->z, 1.0f); }
void GfxTexCoord4f(float u, float v, float w, float q) {
    float* t = Current().texCoord;
    t[0] = u;
    t[1] = v;
    t[2] = w;
    t[3] = q;
}
void GfxTexCoord4fv(const Vector4* t) { GfxTexCoord4f(t->x, t->y, t->z, t->w); }

void GfxVertex2f(float x, float y) { AddVertex(x, y, 0.0f); }
void GfxVertex2fv(const float* xy) { AddVertex(xy[0], xy[1], 0.0f); }
void GfxVertex3f(float x, float y, float z) { AddVertex(x, y, z); }
void GfxVertex3fv(const Vector3* p) { AddVertex(p->x, p->y, p->z); }
// The fourth component is dropped without dividing by it.
void GfxVertex4f(float x, float y, float z, float) { AddVertex(x, y, z); }
void GfxVertex4fv(const Vector4* p) { AddVertex(p->x, p->y, p->z); }

namespace {

// A draw from the bound buffers: recorded when they are bound and the
// count is positive.
void RecordBufferDraw(NullDrawKind kind, PrimitiveKind primitive, int count, int firstVertex, bool indexed) {
    // A missing index buffer stops only an indexed draw. The count is in primitives, not vertices,
    // and is not compared with the buffer's size.
    if (!g_Null.boundVertexBuffer || (indexed && !g_Null.boundIndexBuffer) || count <= 0) return;
    NullDrawCall call;
    call.kind = kind;
    call.primitive = primitive;
    call.primitiveCount = count;
    call.firstVertex = firstVertex;
    NullRecordDraw(std::move(call));
}

}  // namespace

void GfxDrawTriangles(int triangleCount, int firstVertex) {
    RecordBufferDraw(NullDrawKind::Triangles, kPrimitiveTriangles, triangleCount, firstVertex, false);
}

void GfxDrawIndexedTriangles(int triangleCount) {
    RecordBufferDraw(NullDrawKind::IndexedTriangles, kPrimitiveTriangles, triangleCount, 0, true);
}

void GfxDrawLines(int lineCount) { RecordBufferDraw(NullDrawKind::Lines, kPrimitiveLines, lineCount, 0, false); }

void GfxDrawPoints(int pointCount) { RecordBufferDraw(NullDrawKind::Points, kPrimitivePoints, pointCount, 0, false); }
