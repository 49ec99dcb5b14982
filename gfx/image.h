#pragma once
// Images decoded into CPU pixel buffers by the platform's decoder (GDI+ on
// Windows, libpng on Linux), and the decoder's start and stop.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

// Called once by start-up before anything decodes, and once at shutdown.
void InitGdiplus();
void ShutdownGdiplus();

class Image {
public:
    // width x height texels, row by row from the top, each 0xAARRGGBB (in
    // memory B, G, R, A); empty when nothing is loaded.
    TexelWords pixels;
    // Single-channel images only: width x height bytes, the palette index of
    // each texel (the grey level of a greyscale image). Empty otherwise, and
    // empty when the decoder could not deliver the indices.
    std::vector<uint8_t> channel;
    int width = 0;
    int height = 0;
    int channels = 0;  // 1, 3 or 4

    // Decodes a file named by its game path, or reads what an earlier decode
    // of the same file left under gen\ (image_cache.h). False leaves the
    // image empty.
    bool LoadFromFile(const std::string& name);
    void Free();

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetChannels() const { return channels; }
    bool IsEmpty() const { return pixels.empty(); }
    // Null when empty.
    const uint32_t* GetPixels() const { return pixels.empty() ? nullptr : pixels.data(); }
    const uint8_t* GetChannel() const { return channel.empty() ? nullptr : channel.data(); }
};
