// Render textures of the recording back end: targets that record what is
// drawn into them (the draw log names the target and face).
#include <cmath>

#include "core/math/matrix.h"

#include "gfx_null/null_internal.h"

ResourceRegistry<RenderTextureRecord> g_RenderTextureRegistry;
bool g_RenderTextureBound = false;

RenderTexture::RenderTexture(const RenderTexture& other) : ResourceHandle<RenderTextureRecord>(other) {}

RenderTexture& RenderTexture::operator=(const RenderTexture& other) {
    ResourceHandle<RenderTextureRecord>::operator=(other);
    return *this;
}

RenderTexture::~RenderTexture() { ReleaseData(); }

void RenderTexture::Release() { ReleaseData(); }
void RenderTexture::ReleaseData() { ResourceHandle<RenderTextureRecord>::ReleaseData(); }

void RenderTexture::ReleaseDeviceData() {
    if (!shared) return;
    for (int i = 0; i < kNullTextureStages; ++i)
        if (g_Null.textures[i] == shared) g_Null.textures[i] = nullptr;
    if (g_Null.renderTarget == shared) g_Null.renderTarget = nullptr;
    shared->hasDeviceData = false;
    shared->rendering = false;
}

bool RenderTexture::Create(int width, int height, bool cube, bool fallback) {
    (void)fallback;
    if (!g_Null.ready) return false;
    ReleaseData();
    if (width <= 0 || height <= 0 || (cube && width != height) || g_Null.faults.renderTextureCreate) return false;
    RenderTextureRecord* r = NewRecord();
    r->width = width;
    r->height = height;
    r->cube = cube;
    r->hasDeviceData = true;
    return true;
}

bool RenderTexture::Begin(bool setProjection, float zNear, float zFar, const Viewport* area, CubeFace face) {
    if (!shared || !shared->hasDeviceData) return false;
    const Viewport rect = area ? *area : Viewport{0, 0, shared->width, shared->height};
    GfxSetViewport(&rect);
    if (setProjection) {
        const float fov = shared->cube ? 3.14159265f / 2.0f : 3.14159265f / 4.0f;
        const float k = 1.0f / std::tan(fov / 2.0f);
        const float q = shared->cube || rect.width == 0 ? 1.0f : float(rect.height) / float(rect.width);
        Matrix4 p{};
        p.m[0] = q * k;
        p.m[5] = k;
        p.m[10] = zFar / (zFar - zNear);
        p.m[11] = 1.0f;
        p.m[14] = zNear * zFar / (zNear - zFar);
        GfxSetProjectionMatrix(&p);
    }
    shared->rendering = true;
    g_Null.renderTarget = shared;
    g_Null.renderTargetFace = shared->cube ? int(face) : 0;
    return true;
}

void RenderTexture::End() {
    if (shared) shared->rendering = false;
    g_Null.renderTarget = nullptr;
    g_RenderTextureBound = false;
}

void RenderTexture::Bind(int stage) {
    if (!shared) {
        GfxUnbindTexture(stage);
        return;
    }
    if (shared->rendering || stage < 0 || stage >= kNullTextureStages) return;
    g_Null.textures[stage] = shared;
    g_Null.textureNames[stage].clear();
    if (!shared->skipBoundFlag) g_RenderTextureBound = true;
}

int RenderTexture::GetWidth() const { return shared ? shared->width : 0; }
int RenderTexture::GetHeight() const { return shared ? shared->height : 0; }
bool RenderTexture::IsCube() const { return shared && shared->cube; }
int32_t RenderTexture::RefCount() const { return shared ? shared->refCount.load() : 0; }

// The view matrix of a cube face: a look-at from the eye along the face's
// direction.
void GfxBuildCubeFaceViewMatrix(Matrix4* out, CubeFace face, const Vector3* eye) {
    static const Vector3 kDir[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};
    static const Vector3 kUp[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    if (!out || !eye) return;
    *out = Matrix4{};
    if (face < kCubeFacePosX || face > kCubeFacePosZ) return;
    const Vector3 target{eye->x + kDir[face].x, eye->y + kDir[face].y, eye->z + kDir[face].z};
    Matrix4LookAt(out, *eye, target, kUp[face], false, false);
}

void GfxUnbindFramebuffer() { g_Null.renderTarget = nullptr; }
