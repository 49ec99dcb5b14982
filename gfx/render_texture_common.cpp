// What every back end's render textures do alike: the handle's copy and
// release, the record's shape, the area and projection of a target, and
// the cube faces. Making, beginning, ending and binding targets are the
// back end's.
#include "gfx/render_texture_backend.h"

#include <cmath>

#include "core/math/matrix.h"

ResourceRegistry<RenderTextureRecord> g_RenderTextureRegistry;
bool g_RenderTextureBound = false;

// A cube's faces are square, so 256 x 128 passes only when cube is false. NewRenderTextureRecord
// stores the size unchecked, so the shape has to be tested before it.
bool RenderTextureShapeValid(int width, int height, bool cube) {
    return width > 0 && height > 0 && (!cube || width == height);
}

RenderTextureRecord* NewRenderTextureRecord(RenderTexture& target, int width, int height, bool cube) {
    RenderTextureRecord* r = target.NewRecord();
    r->width = width;
    r->height = height;
    r->cube = cube;
    r->skipBoundFlag = false;
    return r;
}

// A null area means the whole target.
Viewport RenderTextureArea(const RenderTextureRecord& record, const Viewport* area) {
    return area ? *area : Viewport{0, 0, record.width, record.height};
}

// Height over width, the inverse of the usual ratio, because it scales the x axis: 640 x 480 gives
// 0.75. A zero width gives 1 instead of dividing by zero.
float RenderTextureAspect(int width, int height) { return width != 0 ? float(height) / float(width) : 1.0f; }

// The field of view is 90 degrees for a cube face, so six views meet at their edges, and 45
// degrees otherwise; f is then 1 or about 2.414. zNear and zFar must differ, as both depth terms
// divide by their difference.
Matrix4 RenderTexturePerspective(bool cube, float aspect, float zNear, float zFar) {
    const float fov = cube ? 3.14159265358979f / 2.0f : 3.14159265358979f / 4.0f;
    const float f = 1.0f / std::tan(fov / 2.0f);
    Matrix4 p{};
    p.m[0] = aspect * f;
    p.m[5] = f;
    // View depth maps to 0..1 after the divide by w, which m[11] sets to z. With zNear 1 and zFar
    // 101 the terms are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1.
    p.m[10] = zFar / (zFar - zNear);
    p.m[11] = 1.0f;
    p.m[14] = zNear * zFar / (zNear - zFar);
    return p;
}

Matrix4 RenderTextureProjection(bool cube, int width, int height, float zNear, float zFar) {
    return RenderTexturePerspective(cube, cube ? 1.0f : RenderTextureAspect(width, height), zNear, zFar);
}

// CubeFace puts -Z before +Z while the API numbers +Z as 4 and -Z as 5, so those two swap and the
// rest pass through. Out of range gives -1.
int ApiCubeFace(CubeFace face) {
    if (face < kCubeFacePosX || face > kCubeFacePosZ) return -1;
    if (face == kCubeFaceNegZ) return 5;
    if (face == kCubeFacePosZ) return 4;
    return int(face);
}

// Indexed by CubeFace, not by ApiCubeFace's result: entry 4 looks along -Z and entry 5 along +Z.
const CubeFaceView kCubeFaceViews[6] = {
    {{1, 0, 0}, {0, 1, 0}, false, false},  {{-1, 0, 0}, {0, 1, 0}, false, false},
    {{0, 1, 0}, {0, 0, -1}, false, false}, {{0, -1, 0}, {0, 0, 1}, false, false},
    {{0, 0, -1}, {0, 1, 0}, false, false}, {{0, 0, 1}, {0, 1, 0}, false, false},
};

Matrix4 CubeFaceViewMatrix(const CubeFaceView (&views)[6], CubeFace face, const Vector3& eye) {
    Matrix4 out{};
    if (face < kCubeFacePosX || face > kCubeFacePosZ) return out;
    const CubeFaceView& v = views[face];
    // The look-at call takes a point, so the face's direction is added to the eye.
    const Vector3 target{eye.x + v.direction.x, eye.y + v.direction.y, eye.z + v.direction.z};
    Matrix4LookAt(&out, eye, target, v.up, v.negateUp, v.negateSide);
    return out;
}

// ---------------------------------------------------------------------------
// RenderTexture

RenderTexture::RenderTexture(const RenderTexture& other) : ResourceHandle<RenderTextureRecord>(other) {}

RenderTexture& RenderTexture::operator=(const RenderTexture& other) {
    ResourceHandle<RenderTextureRecord>::operator=(other);
    return *this;
}

RenderTexture::~RenderTexture() { ReleaseData(); }

void RenderTexture::Release() { ReleaseData(); }
void RenderTexture::ReleaseData() { ResourceHandle<RenderTextureRecord>::ReleaseData(); }

int RenderTexture::GetWidth() const { return shared ? shared->width : 0; }
int RenderTexture::GetHeight() const { return shared ? shared->height : 0; }
bool RenderTexture::IsCube() const { return shared && shared->cube; }
int32_t RenderTexture::RefCount() const { return shared ? shared->refCount.load() : 0; }
