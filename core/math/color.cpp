#include "core/math/color.h"

#include "platform/renderer.h"

unsigned ColorChannelByte(float component) {
    const float scaled = component * 255.0f;
    // Outside the int range (or NaN) the conversion would be undefined; every
    // float that large is a multiple of 256, so its low byte is 0.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0u;
    return static_cast<unsigned>(static_cast<int>(scaled)) & 0xFFu;
}

PackedColor ColorToPackedArgb(float r, float g, float b, float a) {
    return (ColorChannelByte(a) << 24) | (ColorChannelByte(r) << 16) | (ColorChannelByte(g) << 8) |
           ColorChannelByte(b);
}

PackedColor ColorToPackedAbgr(float r, float g, float b, float a) {
    return (ColorChannelByte(a) << 24) | (ColorChannelByte(b) << 16) | (ColorChannelByte(g) << 8) |
           ColorChannelByte(r);
}

PackedColor ColorToPacked(float r, float g, float b, float a) {
    return GfxPackedColorIsArgb() ? ColorToPackedArgb(r, g, b, a) : ColorToPackedAbgr(r, g, b, a);
}

PackedColor ColorBytesToPacked(unsigned r, unsigned g, unsigned b, unsigned a) {
    r &= 0xFFu;
    g &= 0xFFu;
    b &= 0xFFu;
    a &= 0xFFu;
    if (GfxPackedColorIsArgb()) return (a << 24) | (r << 16) | (g << 8) | b;
    return (a << 24) | (b << 16) | (g << 8) | r;
}
