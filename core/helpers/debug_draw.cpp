/*
 * Sends lines and boxes to the renderer in immediate mode, with a colour set before each vertex. A
 * box is built from three scaled axes: each axis gives two opposite faces, and EmitFace splits a
 * face into two triangles with the winding that back-face culling needs.
 */
#include "core/helpers/debug_draw.h"

#include "core/math/math_internal.h"
#include "core/math/matrix.h"
#include "platform/renderer.h"

void DrawLine3D(float x1, float y1, float z1, uint32_t colour1, float x2, float y2, float z2, uint32_t colour2) {
    // Fixed-function colour only, like the other line and point drawings.
    GfxUnbindTexture(0);
    GfxUnbindShaderProgram();
    GfxBegin(kPrimitiveLines);
    GfxColorPacked(colour1);
    GfxVertex3f(x1, y1, z1);
    GfxColorPacked(colour2);
    GfxVertex3f(x2, y2, z2);
    GfxEnd();
}

namespace {

// Two triangles over the quad p0 p1 p2 p3 (in ring order), wound so that
// they face away from the box centre (clockwise seen from outside).
void EmitFace(const Vector3& centre, const Vector3 (&p)[4], const float* rgb) {
    const Vector3 faceCentre = Mul3(Add3(Add3(p[0], p[1]), Add3(p[2], p[3])), 0.25f);
    // The cross product is the normal of p0 p1 p2. When it points toward the box centre, the index
    // list is read backwards as 3 2 0 2 1 0, which reverses both triangles.
    const bool flip = Dot3(Cross3(Sub3(p[1], p[0]), Sub3(p[2], p[0])), Sub3(faceCentre, centre)) < 0.0f;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const int k = flip ? order[5 - i] : order[i];
        GfxColor3fv(rgb);
        GfxVertex3fv(&p[k]);
    }
}

}  // namespace

void DrawDebugBox(const Vector3& centre, float halfSize, const Matrix4& orientation) {
    GfxUnbindTexture(0);
    Vector3 axes[3];
    const Vector3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        // The axes are transformed as points, so orientation should hold no translation; it would
        // be added to each axis.
        Matrix4TransformPoint(&axes[i], orientation, units[i]);
        axes[i] = Mul3(axes[i], halfSize);
    }
    static const float kColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // This mode stays set after the call.
    GfxSetCullMode(kCullBack);
    GfxBegin(kPrimitiveTriangles);
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3& a = axes[axis];
        // The other two axes follow in cyclic order, for example y and z for x, and span the face.
        const Vector3& u = axes[(axis + 1) % 3];
        const Vector3& v = axes[(axis + 2) % 3];
        // Both sides use the same corner order, so with a plain rotation the side at -1 is the one
        // EmitFace has to flip.
        for (int side = -1; side <= 1; side += 2) {
            const Vector3 faceCentre = Add3(centre, Mul3(a, static_cast<float>(side)));
            const Vector3 quad[4] = {Sub3(Sub3(faceCentre, u), v), Sub3(Add3(faceCentre, u), v),
                                     Add3(Add3(faceCentre, u), v), Add3(Sub3(faceCentre, u), v)};
            EmitFace(centre, quad, kColours[axis]);
        }
    }
    GfxEnd();
}
