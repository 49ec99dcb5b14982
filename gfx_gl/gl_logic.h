#pragma once
// The OpenGL back end's decisions that need no context: enumeration tables,
// matrix conventions, the cube-face table, extension-string parsing, the
// driver check and shader-log renumbering. Tested without a display.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "gfx_gl/gl_api.h"

// RenderCap -> glEnable capability; 0 for the caps that are not switched
// by glEnable (depth write, wireframe, colour write) or are out of range.
GLenum GlCapability(RenderCap cap);

GLenum GlCompareFunc(CompareFunc func);    // unknown values: GL_ALWAYS
CompareFunc CompareFuncFromGl(GLenum func);  // unlisted: greater-equal
GLenum GlStencilOp(StencilOp op);          // unknown values: GL_KEEP
StencilOp StencilOpFromGl(GLenum op);      // unlisted: invert
GLenum GlBlendFactor(BlendFactor factor);  // other: GL_SRC_ALPHA_SATURATE
GLenum GlPrimitive(PrimitiveKind kind);    // other: GL_POINTS

// Cull mode from the front-face winding (GL_CW / GL_CCW) and the flip flag;
// culling disabled reads as kCullNone.
CullMode CullModeFromGl(bool cullEnabled, GLenum frontFace, bool flip);
// The front-face winding that gives the mode (modes 0 and 1).
GLenum GlFrontFaceForCull(CullMode mode, bool flip);

GLenum GlBufferUsage(bool dynamic, bool writeOnly);

struct GlElementLayout {
    int size;        // bytes
    int components;  // 0 for an unknown type
    GLenum type;
};
GlElementLayout GlElement(VertexElementType type);

// A client-array pointer a vertex format sets up on bind.
struct GlArraySetup {
    VertexElementUsage usage;
    int components;
    GLenum type;
    int offset;
    int textureUnit;  // texture coordinates only
};
std::vector<GlArraySetup> GlArraysForFormat(const VertexFormat& format);

// OpenGL's y of a viewport measured from the top: screenHeight - y - height
// (the same formula maps it back).
int GlFlipViewportY(int screenHeight, int y, int height);

// transpose(world) x viewStored (row-major product); with the view stored
// transposed this is the model-view matrix in OpenGL's column order.
Matrix4 GlModelViewMatrix(const Matrix4& world, const Matrix4& viewStored);
// transpose(view) x projection, for the ViewProjectionMatrix uniform.
Matrix4 GlViewProjectionMatrix(const Matrix4& viewEngine, const Matrix4& projection);
// The upper-left 3 x 3 of a matrix, row by row.
void GlUpperLeft3x3(const Matrix4& m, float out[9]);

// The perspective a render texture sets: vertical field of view pi/4 (pi/2
// for a cube), aspect height / width of the area.
Matrix4 GlRenderTextureProjection(bool cube, int width, int height, float zNear, float zFar);

// The cube face's OpenGL face index (engine faces 4 and 5 exchanged; -1
// outside 0..5).
int GlCubeFaceIndex(CubeFace face);
// The look-at table of the cube faces; zero matrix for a face outside 0..5.
Matrix4 GlCubeFaceViewMatrix(CubeFace face, const Vector3& eye);

// The extension string split at blanks, tabs and newlines.
std::vector<std::string> SplitGlExtensions(const char* extensions);
// Case-insensitive match against the list.
bool GlExtensionListHas(const std::vector<std::string>& list, const char* name);

// An ATI driver older than the one the game was tested on: vendor starts
// with "ati" (any case) and the version's first word has more than two dot
// parts with the third below 5646.
bool GlDriverNeedsWarning(const char* vendor, const char* version);

// How GfxInit gets its display mode, tried in this order: the asked size;
// 1024 x 768 when the display refuses it; and, when the display switches to
// no mode at all, a window covering 1024 x 768 of the desktop as it is.
enum class GlStartMode { Asked, Fallback, Covered, Failed };
GlStartMode GlSetStartMode(int width, int height, const std::function<bool(int, int)>& setMode,
                           const std::function<bool(int, int)>& coverDesktop);

// Rewrites the line numbers of a compiler log so they count from the shader
// file's first line when the source was prelude + "\n" + file: lines that
// begin with "(N)" and lines whose second word is "0:N:" lose
// preludeNewlines + 1.
std::string RenumberShaderLog(const std::string& log, int preludeNewlines);

// The CPU copy's size in bytes, rounded up to a multiple of 4; 0 when it
// would exceed the limit.
size_t GlTextureCopyBytes(TextureKind kind, int width, int height, int depth);
