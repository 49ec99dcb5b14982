// Render textures of the recording back end: targets that record what is
// drawn into them (the draw log names the target and face).
#include "gfx_null/null_internal.h"

namespace {

// Begin sets the mark and End clears it; a record whose device part has been released counts as
// not rendering.
bool Rendering(const RenderTextureRecord& r) { return r.device && r.device->rendering; }

}  // namespace

// The stages and the target let go of the record before its device part is deleted. The shared
// record itself stays, and a repeated call only deletes a null pointer.
void RenderTexture::ReleaseDeviceData() {
    if (!shared) return;
    for (int i = 0; i < kNullTextureStages; ++i)
        if (g_Null.textures[i] == shared) g_Null.textures[i] = nullptr;
    if (g_Null.renderTarget == shared) g_Null.renderTarget = nullptr;
    delete shared->device;
    shared->device = nullptr;
}

bool RenderTexture::Create(int width, int height, bool cube, bool fallback) {
    (void)fallback;
    if (!g_Null.ready) return false;
    // This runs before the shape check and the injected fault, so it has already happened when
    // Create fails on either of them.
    ReleaseData();
    if (!RenderTextureShapeValid(width, height, cube) || g_Null.faults.renderTextureCreate) return false;
    NewRenderTextureRecord(*this, width, height, cube)->device = new RenderTextureDevicePart;
    return true;
}

bool RenderTexture::Begin(bool setProjection, float zNear, float zFar, const Viewport* area, CubeFace face) {
    if (!shared || !shared->device) return false;
    const Viewport rect = RenderTextureArea(*shared, area);
    // End restores neither this viewport nor the projection below, so a caller that needs the
    // former ones has to save them first.
    GfxSetViewport(&rect);
    if (setProjection) {
        const Matrix4 projection = RenderTextureProjection(shared->cube, rect.width, rect.height, zNear, zFar);
        GfxSetProjectionMatrix(&projection);
    }
    shared->device->rendering = true;
    g_Null.renderTarget = shared;
    // A flat target logs face 0 whatever face the caller passed.
    g_Null.renderTargetFace = shared->cube ? int(face) : 0;
    return true;
}

void RenderTexture::End() {
    if (shared && shared->device) shared->device->rendering = false;
    g_Null.renderTarget = nullptr;
    g_RenderTextureBound = false;
}

void RenderTexture::Bind(int stage) {
    if (!shared) {
        GfxUnbindTexture(stage);
        return;
    }
    // A texture being rendered into is refused and the stage keeps its former binding, unlike the
    // null case above, which empties the stage.
    if (Rendering(*shared) || stage < 0 || stage >= kNullTextureStages) return;
    g_Null.textures[stage] = shared;
    // Clearing the name keeps the draw log from pairing this texture with the name of one bound
    // here earlier.
    g_Null.textureNames[stage].clear();
    // While this flag is set, GfxClear logs no stencil clear.
    if (!shared->skipBoundFlag) g_RenderTextureBound = true;
}

// The view matrix of a cube face: a look-at from the eye along the face's
// direction.
void GfxBuildCubeFaceViewMatrix(Matrix4* out, CubeFace face, const Vector3* eye) {
    if (out && eye) *out = CubeFaceViewMatrix(kCubeFaceViews, face, *eye);
}

// The texture's own rendering mark stays set until End, so Bind still refuses it after this call.
void GfxUnbindFramebuffer() { g_Null.renderTarget = nullptr; }
