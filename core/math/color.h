#pragma once
// Packing of float colours into the 32-bit colour of the linked renderer
// back end.
#include "core/math/types.h"

// Each component * 255, truncated toward zero; the low 8 bits of that
// integer are the channel (values outside 0..1 are not clamped).
unsigned ColorChannelByte(float component);
// 0xAARRGGBB
PackedColor ColorToPackedArgb(float r, float g, float b, float a);
// 0xAABBGGRR
PackedColor ColorToPackedAbgr(float r, float g, float b, float a);
// In the byte order of the linked back end (GfxPackedColorIsArgb).
PackedColor ColorToPacked(float r, float g, float b, float a);
// Four bytes (each taken modulo 256) in the byte order of the linked back end.
PackedColor ColorBytesToPacked(unsigned r, unsigned g, unsigned b, unsigned a);
