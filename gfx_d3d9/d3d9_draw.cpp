// Immediate mode and draw calls on Direct3D 9. Immediate mode collects the
// vertices and sends them in one DrawPrimitiveUP at GfxEnd.
#include <cstdint>
#include <vector>

#include "gfx_d3d9/d3d9_internal.h"
#include "gfx/texels.h"
#include "gfx_d3d9/portable/d3d9_logic.h"

namespace {

// Turns loose vertices and ranges of the bound buffers into device draw calls. GfxBegin opens a
// batch, the colour, normal and texture coordinate calls change a current vertex, each vertex call
// stores a copy of it with a position, and GfxEnd submits the batch and closes it. Attributes
// carry over from vertex to vertex, but GfxBegin resets them, so they must be set after it. The
// batch is one shared global without a lock; the buffered draws do not use it and instead test
// their counts against the bound buffers.
struct ImmediateVertex {
    float position[3];
    float normal[3];
    uint32_t colour;  // 0xAARRGGBB
    float texCoord[4];
};
// 12 + 12 + 4 + 16 bytes with no padding. The size is also the stride given to the device, so a
// new field needs a matching element in ImmediateFormat.
static_assert(sizeof(ImmediateVertex) == 44, "the immediate vertex is 44 bytes");

// The elements must follow the field order of ImmediateVertex, whose fields start at bytes 0, 12,
// 24 and 28. Built on first use and shared by later batches.
const VertexFormat& ImmediateFormat() {
    static const VertexFormat format = {{kElementFloat3, kUsagePosition},
                                        {kElementFloat3, kUsageNormal},
                                        {kElementPackedColour, kUsageColour},
                                        {kElementFloat4, kUsageTexCoord}};
    return format;
}

struct ImmediateState {
    bool open = false;
    PrimitiveKind kind = kPrimitivePoints;
    // Holds the attributes for the next vertex; its position is never used, because AddVertex
    // overwrites it in the copy.
    ImmediateVertex current = {};
    std::vector<ImmediateVertex> vertices;
};
ImmediateState g_immediate;

// A vertex given outside GfxBegin and GfxEnd is dropped. The stored copy keeps its attributes when
// the current ones change later.
void AddVertex(float x, float y, float z) {
    if (!g_immediate.open) return;
    ImmediateVertex v = g_immediate.current;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    g_immediate.vertices.push_back(v);
}

void SetTexCoord(float u, float v, float w, float q) {
    float* t = g_immediate.current.texCoord;
    t[0] = u;
    t[1] = v;
    t[2] = w;
    t[3] = q;
}

}  // namespace

// A nested call is ignored and the open batch goes on with its old kind. An invalid kind opens
// nothing, so the vertices after it are dropped.
void GfxBegin(PrimitiveKind kind) {
    if (g_immediate.open || !D3d9PrimitiveOf(kind).valid) return;
    g_immediate.open = true;
    g_immediate.kind = kind;
    g_immediate.current = ImmediateVertex();
    // The fresh vertex has colour 0, which is transparent black; a batch that sets no colour
    // should draw opaque white.
    g_immediate.current.colour = 0xFFFFFFFFu;
    g_immediate.vertices.clear();
    g_immediate.vertices.reserve(32);
}

// Closes the batch even when nothing can be drawn, so vertices collected on a lost device are
// discarded, not kept for later.
void GfxEnd() {
    if (!g_immediate.open) return;
    const int n = int(g_immediate.vertices.size());
    if (n > 0 && D3d9CanDraw()) {
        const int primitives = D3d9PrimitiveCount(g_immediate.kind, n);
        D3d9SelectImmediateDeclaration(ImmediateFormat());
        if (primitives > 0) {
            // The device has taken the vertices by the time this returns, so the array can be
            // freed below.
            g_D3DDevice->DrawPrimitiveUP(D3DPRIMITIVETYPE(D3d9PrimitiveOf(g_immediate.kind).type), UINT(primitives),
                                         g_immediate.vertices.data(), sizeof(ImmediateVertex));
        }
    }
    g_immediate.open = false;
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<ImmediateVertex>().swap(g_immediate.vertices);
}

void GfxColorPacked(uint32_t colour) { g_immediate.current.colour = colour; }
// Sets alpha to opaque; an alpha from an earlier four-part colour does not survive.
void GfxColor3f(float r, float g, float b) { g_immediate.current.colour = PackColour(r, g, b, 1.0f, true); }
void GfxColor3fv(const float* rgb) {
    if (rgb) GfxColor3f(rgb[0], rgb[1], rgb[2]);
}
void GfxColor4f(float r, float g, float b, float a) { g_immediate.current.colour = PackColour(r, g, b, a, true); }
void GfxColor4fv(const Vector4* c) {
    if (c) GfxColor4f(c->x, c->y, c->z, c->w);
}

void GfxNormal3f(float x, float y, float z) {
    float* n = g_immediate.current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}
void GfxNormal3fv(const Vector3* n) {
    if (n) GfxNormal3f(n->x, n->y, n->z);
}

// Clears v but keeps the last two parts: after (1, 2, 3, 4), a u of 5 gives (5, 0, 3, 4).
void GfxTexCoord1f(float u) {
    const float* t = g_immediate.current.texCoord;
    SetTexCoord(u, 0.0f, t[2], t[3]);
}
void GfxTexCoord2f(float u, float v) {
    const float* t = g_immediate.current.texCoord;
    SetTexCoord(u, v, t[2], t[3]);
}
void GfxTexCoord2fv(const float* uv) {
    if (uv) GfxTexCoord2f(uv[0], uv[1]);
}
void GfxTexCoord3f(float u, float v, float w) { SetTexCoord(u, v, w, g_immediate.current.texCoord[3]); }
// Sets the fourth part to 1, while GfxTexCoord3f keeps the current one.
void GfxTexCoord3fv(const Vector3* t) {
    if (t) SetTexCoord(t->x, t->y, t->z, 1.0f);
}
void GfxTexCoord4f(float u, float v, float w, float q) { SetTexCoord(u, v, w, q); }
void GfxTexCoord4fv(const Vector4* t) {
    if (t) SetTexCoord(t->x, t->y, t->z, t->w);
}

void GfxVertex2f(float x, float y) { AddVertex(x, y, 0.0f); }
void GfxVertex2fv(const float* xy) {
    if (xy) AddVertex(xy[0], xy[1], 0.0f);
}
void GfxVertex3f(float x, float y, float z) { AddVertex(x, y, z); }
void GfxVertex3fv(const Vector3* p) {
    if (p) AddVertex(p->x, p->y, p->z);
}
// The immediate vertex has no w: it is dropped.
void GfxVertex4f(float x, float y, float z, float) { AddVertex(x, y, z); }
void GfxVertex4fv(const Vector4* p) {
    if (p) AddVertex(p->x, p->y, p->z);
}

// ---------------------------------------------------------------------------
// Buffered draws from the bound buffers. A draw never reads past them: one
// that would (or a count below 1) draws nothing, since the release runtime
// does not check and the driver would read whatever memory follows.

namespace {

// The sum is 64-bit because the callers multiply first: a billion triangles need three billion
// vertices, more than an int holds. With 6 vertices bound, first 3 and count 3 end exactly at 6
// and pass; first 4 fails. No bound buffer also fails.
bool VerticesInRange(int64_t first, int64_t count) {
    const VertexBuffer* vb = GfxGetBoundVertexBuffer();
    return vb && first >= 0 && first + count <= vb->GetVertexCount();
}

}  // namespace

// firstVertex counts vertices, not triangles: the second triangle of a list starts at 3.
void GfxDrawTriangles(int triangleCount, int firstVertex) {
    if (!D3d9CanDraw() || triangleCount <= 0) return;
    if (!VerticesInRange(firstVertex, int64_t(triangleCount) * 3)) return;
    g_D3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(firstVertex), UINT(triangleCount));
}

// Needs three indices per triangle, so 36 indices allow 12 triangles. The index values must lie
// within the vertex range given to the device, which is the whole bound vertex buffer.
void GfxDrawIndexedTriangles(int triangleCount) {
    const VertexBuffer* vb = GfxGetBoundVertexBuffer();
    const IndexBuffer* ib = GfxGetBoundIndexBuffer();
    if (!D3d9CanDraw() || triangleCount <= 0 || !vb || !ib) return;
    if (int64_t(triangleCount) * 3 > ib->GetIndexCount()) return;
    g_D3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(vb->GetVertexCount()), 0, UINT(triangleCount));
}

// Starts at vertex 0 with two vertices per line, so 10 bound vertices allow 5 lines.
void GfxDrawLines(int lineCount) {
    if (!D3d9CanDraw() || lineCount <= 0 || !VerticesInRange(0, int64_t(lineCount) * 2)) return;
    g_D3DDevice->DrawPrimitive(D3DPT_LINELIST, 0, UINT(lineCount));
}

void GfxDrawPoints(int pointCount) {
    if (!D3d9CanDraw() || pointCount <= 0 || !VerticesInRange(0, pointCount)) return;
    g_D3DDevice->DrawPrimitive(D3DPT_POINTLIST, 0, UINT(pointCount));
}
