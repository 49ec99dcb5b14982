#pragma once
// The record behind every RenderTexture handle and what the render-texture
// code all back ends share (gfx/render_texture_common.cpp): the handle, the
// shape check, the area and projection a target is drawn with, and the cube
// faces' order and views. `device` points at the back end's own part (its
// targets and their rendering state), which the back end defines, makes
// and frees. Only the back ends and the shared code include this header.
#include "platform/renderer.h"

struct RenderTextureDevicePart;  // defined by the back end

struct RenderTextureRecord : ResourceRecord {
    static ResourceRegistry<RenderTextureRecord>& Registry() { return g_RenderTextureRegistry; }

    int width = 0;
    int height = 0;
    bool cube = false;
    // Binding it as a texture leaves g_RenderTextureBound alone (OpenGL: the
    // framebuffer was complete with its own depth buffer).
    bool skipBoundFlag = false;
    // Null when nothing is on the device (not made, or released).
    RenderTextureDevicePart* device = nullptr;
};

// Positive sizes; a cube map is square.
bool RenderTextureShapeValid(int width, int height, bool cube);
// Starts a fresh record on the handle with the asked shape and no device
// part.
RenderTextureRecord* NewRenderTextureRecord(RenderTexture& target, int width, int height, bool cube);
// The area Begin draws into: the one asked for, else the whole target.
Viewport RenderTextureArea(const RenderTextureRecord& record, const Viewport* area);

// height / width of an area; 1 for one without width.
float RenderTextureAspect(int width, int height);
// The perspective a render texture sets, in API layout: vertical field of
// view pi/4 (pi/2 for a cube), the given aspect.
Matrix4 RenderTexturePerspective(bool cube, float aspect, float zNear, float zFar);

// The perspective Direct3D and the recording back end set for an area: a
// cube's aspect is 1 whatever the area.
Matrix4 RenderTextureProjection(bool cube, int width, int height, float zNear, float zFar);

// The graphics APIs' face of a cube face (4 and 5 exchanged); -1 outside
// 0..5.
int ApiCubeFace(CubeFace face);

// How one cube face is seen: the direction and up of its look-at, and the
// look-at's mirror flags.
struct CubeFaceView {
    Vector3 direction;
    Vector3 up;
    bool negateUp;
    bool negateSide;
};
// The faces as Direct3D (and the recording back end) see them.
extern const CubeFaceView kCubeFaceViews[6];
// The engine-layout view of a face of the table from eye; all zero for a
// face outside 0..5.
Matrix4 CubeFaceViewMatrix(const CubeFaceView (&views)[6], CubeFace face, const Vector3& eye);
