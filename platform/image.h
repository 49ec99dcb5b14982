#pragma once
// Image decoding. Windows: GDI+ (its flat interface). Linux: libpng, with the
// channel counts GDI+ reports for the same files:
//   8-bit palette -> 1 (the raw palette indices), 8-bit grey -> 1 (the grey
//   levels), 8-bit RGB without a transparent colour -> 3, everything else
//   (RGBA, grey with alpha, RGB with tRNS, 16-bit, fewer than 8 bits) -> 4.
// (Wine's GDI+ also reports 8-bit grey and palette images with tRNS as
// 32-bit ARGB, so under Wine those come back with 4 channels.)
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// An allocator whose sizing leaves new elements unset: a texel buffer is
// written whole right after it is sized, and zeroing it first cost as much
// again as the load (the more so under the sanitizers, which check each
// write). Size such a buffer only where every element is written next.
template <class T>
struct UnsetOnResizeAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetOnResizeAllocator<U>;
    };
    UnsetOnResizeAllocator() = default;
    template <class U>
    UnsetOnResizeAllocator(const UnsetOnResizeAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// Texels as 0xAARRGGBB words; resize() leaves the new ones unset.
using TexelWords = std::vector<uint32_t, UnsetOnResizeAllocator<uint32_t>>;

struct PlatformImage {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1, 3 or 4
    // width x height texels, top row first, each 0xAARRGGBB (in memory
    // B, G, R, A); opaque alpha for images without alpha.
    TexelWords pixels;
    // For single-channel images: width x height bytes, the palette index
    // (grey level) of each texel. Empty otherwise.
    std::vector<uint8_t> indices;
};

// Starts and stops the decoder for the whole program (GDI+ needs it; the
// Linux decoder needs nothing). Decoding without a start fails on Windows.
bool PlatformImageStartup();
void PlatformImageShutdown();

// Decodes the file at a game path. False (and an empty image) when the file
// cannot be opened or decoded, or is larger than the decoder allows.
bool PlatformDecodeImage(const std::string& gamePath, PlatformImage* out);

// The decoder's name ("libpng", "GDI+"): caches of decoded images record it,
// so one decoder never takes another's results for its own.
const char* PlatformImageDecoderName();

// The largest side the decoders accept.
constexpr int kPlatformImageMaxSide = 8192;
