// Immediate mode and draw calls on OpenGL. Immediate mode goes straight to
// OpenGL (nothing is collected); the draws read the bound buffers.
#include <cstdint>

#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"

namespace {

bool g_immediateOpen = false;

bool Ready() { return GlOnContextThread(); }

// A vertex buffer is bound and holds vertices first .. first + count - 1.
bool VerticesInRange(int64_t first, int64_t count) {
    const VertexBuffer* vb = GfxGetBoundVertexBuffer();
    return vb && first >= 0 && first + count <= vb->GetVertexCount();
}

}  // namespace

void GfxBegin(PrimitiveKind kind) {
    if (!Ready() || g_immediateOpen) return;
    // Unbind the buffers in OpenGL and forget them, so their next Bind
    // really binds.
    g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    g_GlEntry.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    GlForgetBoundBuffers();
    GlActiveTexture(0);
    glBegin(GlPrimitive(kind));
    glColor4ub(255, 255, 255, 255);
    g_immediateOpen = true;
}

void GfxEnd() {
    if (!g_immediateOpen) return;
    glColor4ub(255, 255, 255, 255);
    glEnd();
    g_immediateOpen = false;
}

void GfxColorPacked(uint32_t c) {
    if (!Ready()) return;
    // 0xAABBGGRR: the bytes from the lowest are red, green, blue, alpha.
    const GLubyte rgba[4] = {GLubyte(c & 0xFF), GLubyte((c >> 8) & 0xFF), GLubyte((c >> 16) & 0xFF),
                             GLubyte((c >> 24) & 0xFF)};
    glColor4ubv(rgba);
}

void GfxColor3f(float r, float g, float b) {
    if (Ready()) glColor3f(r, g, b);
}
void GfxColor3fv(const float* rgb) {
    if (Ready()) glColor3fv(rgb);
}
void GfxColor4f(float r, float g, float b, float a) {
    if (Ready()) glColor4f(r, g, b, a);
}
void GfxColor4fv(const Vector4* c) {
    if (Ready()) glColor4f(c->x, c->y, c->z, c->w);
}

void GfxNormal3f(float x, float y, float z) {
    if (Ready()) glNormal3f(x, y, z);
}
void GfxNormal3fv(const Vector3* n) {
    if (Ready()) glNormal3f(n->x, n->y, n->z);
}

void GfxTexCoord1f(float u) {
    if (Ready()) glTexCoord1f(u);
}
void GfxTexCoord2f(float u, float v) {
    if (Ready()) glTexCoord2f(u, v);
}
void GfxTexCoord2fv(const float* uv) {
    if (Ready()) glTexCoord2fv(uv);
}
void GfxTexCoord3f(float u, float v, float w) {
    if (Ready()) glTexCoord3f(u, v, w);
}
void GfxTexCoord3fv(const Vector3* t) {
    if (Ready()) glTexCoord3f(t->x, t->y, t->z);
}
void GfxTexCoord4f(float u, float v, float w, float q) {
    if (Ready()) glTexCoord4f(u, v, w, q);
}
void GfxTexCoord4fv(const Vector4* t) {
    if (Ready()) glTexCoord4f(t->x, t->y, t->z, t->w);
}

void GfxVertex2f(float x, float y) {
    if (Ready()) glVertex2f(x, y);
}
void GfxVertex2fv(const float* xy) {
    if (Ready()) glVertex2fv(xy);
}
void GfxVertex3f(float x, float y, float z) {
    if (Ready()) glVertex3f(x, y, z);
}
void GfxVertex3fv(const Vector3* p) {
    if (Ready()) glVertex3f(p->x, p->y, p->z);
}
void GfxVertex4f(float x, float y, float z, float w) {
    if (Ready()) glVertex4f(x, y, z, w);
}
void GfxVertex4fv(const Vector4* p) {
    if (Ready()) glVertex4f(p->x, p->y, p->z, p->w);
}

// A draw never reads past the bound buffers: one that would (or a count
// below 1) draws nothing, as the other back end's device refuses it.
void GfxDrawTriangles(int triangleCount, int firstVertex) {
    if (!Ready() || triangleCount <= 0) return;
    if (!VerticesInRange(int64_t(firstVertex), int64_t(triangleCount) * 3)) return;
    glDrawArrays(GL_TRIANGLES, firstVertex, triangleCount * 3);
}

void GfxDrawIndexedTriangles(int triangleCount) {
    if (!Ready() || triangleCount <= 0 || !VerticesInRange(0, 0)) return;
    const IndexBuffer* ib = GfxGetBoundIndexBuffer();
    if (!ib || int64_t(triangleCount) * 3 > ib->GetIndexCount()) return;
    glDrawElements(GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_SHORT, nullptr);
}

void GfxDrawLines(int lineCount) {
    if (!Ready() || lineCount <= 0 || !VerticesInRange(0, int64_t(lineCount) * 2)) return;
    glDrawArrays(GL_LINES, 0, lineCount * 2);
}

void GfxDrawPoints(int pointCount) {
    if (!Ready() || pointCount <= 0 || !VerticesInRange(0, pointCount)) return;
    glDrawArrays(GL_POINTS, 0, pointCount);
}
