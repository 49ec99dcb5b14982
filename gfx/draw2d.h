#pragma once
// Points, lines, gradient rectangles and sprites drawn through the
// renderer's immediate mode, mostly in the 2D pixel projection of
// SetOrtho2D. Each function leaves the depth-test switch, and the cull mode
// where it changes it, as it found them; it does not restore the texture
// stage or the shader program it replaced. Colours are packed in the back
// end's byte order; alphas are clamped to 0..1.
#include <cstdint>

class Texture;
class RenderTexture;

void DrawPoint2D(float x, float y, uint32_t colour);
void DrawPoint3D(float x, float y, float z, uint32_t colour);
void DrawLine2D(float x1, float y1, uint32_t colour1, float x2, float y2, uint32_t colour2);
// In the current transforms, with the current depth state (defined with the
// debug drawings, core/helpers/debug_draw.cpp).
void DrawLine3D(float x1, float y1, float z1, uint32_t colour1, float x2, float y2, float z2,
                uint32_t colour2);
// Note the corner order: top-left, top-right, bottom-left, bottom-right.
void DrawGradientRect(float x, float y, float width, float height, uint32_t topLeft,
                      uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight);
// The texture at its image size with its top-left corner at (x, y).
void DrawSprite(float x, float y, Texture& texture, float alpha);
// Centred on (x, y), image size x scale, turned clockwise on screen by a
// positive angle (radians).
void DrawSpriteRotated(float x, float y, float angle, float scale, Texture& texture, float alpha);
void DrawSpriteRotatedColoured(float x, float y, float angle, float scaleX, float scaleY,
                               Texture& texture, uint32_t topLeft, uint32_t topRight,
                               uint32_t bottomRight, uint32_t bottomLeft);
// The texture stretched from (x1, y1) to (x2, y2); culling off meanwhile.
void DrawTexturedRect(float x1, float y1, float x2, float y2, Texture& texture, float alpha);
void DrawTexturedRectColoured(float x1, float y1, float x2, float y2, Texture& texture,
                              uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                              uint32_t bottomLeft);
// The target at its size with its top-left corner at (x, y); keeps the
// shader program and the depth test.
void DrawRenderTextureSprite(float x, float y, RenderTexture& target, float alpha);
