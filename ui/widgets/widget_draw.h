#pragma once
// Small drawing helpers the widget kinds share.
#include <cstdint>
#include <string>

#include "core/math/color.h"

// A colour from bytes in the back end's order.
inline uint32_t WidgetColour(unsigned r, unsigned g, unsigned b, unsigned a) { return ColorBytesToPacked(r, g, b, a); }
// White with the menu alpha.
uint32_t MenuWhite();
// A rectangle in one colour.
void FillRect(float x, float y, float w, float h, uint32_t colour);
class Texture;
// The image stretched over (x1, y1)-(x2, y2) in one colour; nothing for an
// image that did not load (a missing image draws nothing).
void DrawImageStretched(float x1, float y1, float x2, float y2, Texture& image, uint32_t colour);
// Width and height of a text as drawn at that size and face.
void MeasureText(const std::string& text, float size, const char* face, float* width, float* height);
