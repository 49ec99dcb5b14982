// Image decoding on Linux with libpng. The channel counts and the
// single-channel index bytes follow what GDI+ reports for the same file.
#include "platform/image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {

// Decoded rows, malloc'd so they survive libpng's longjmp error path.
struct RawPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    int bitDepth = 0;
    bool transparency = false;  // a tRNS chunk
    bool singleChannel = false;
    unsigned char* data = nullptr;  // width x height x (1 or 4) bytes
    uint32_t palette[256] = {};     // 0xAARRGGBB, single-channel images only

    RawPng() = default;
    RawPng(const RawPng&) = delete;
    RawPng& operator=(const RawPng&) = delete;
    ~RawPng() { std::free(data); }
};

void PngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void PngWarning(png_structp, png_const_charp) {}

// Plain C-style code between setjmp and longjmp: no object with a
// destructor lives in this frame.
bool ReadPng(FILE* file, RawPng* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kPlatformImageMaxSide, kPlatformImageMaxSide);
    png_init_io(png, file);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    out->width = width;
    out->height = height;
    out->bitDepth = bitDepth;
    out->colourType = colourType;
    out->transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out->singleChannel = bitDepth == 8 && (colourType == PNG_COLOR_TYPE_PALETTE ||
                                           colourType == PNG_COLOR_TYPE_GRAY);

    if (out->singleChannel) {
        // Keep the raw bytes; the colours come from the palette table.
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp plte = nullptr;
            int count = 0;
            png_bytep alpha = nullptr;
            int alphaCount = 0;
            png_color_16p unusedColour = nullptr;
            if (!png_get_PLTE(png, info, &plte, &count)) count = 0;
            if (!png_get_tRNS(png, info, &alpha, &alphaCount, &unusedColour)) alphaCount = 0;
            for (int i = 0; i < 256; ++i) {
                uint32_t a = 255, r = 0, g = 0, b = 0;
                if (i < count) {
                    r = plte[i].red;
                    g = plte[i].green;
                    b = plte[i].blue;
                }
                if (i < alphaCount) a = alpha[i];
                out->palette[i] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        } else {
            for (uint32_t i = 0; i < 256; ++i) out->palette[i] = 0xFF000000u | (i * 0x010101u);
        }
    } else {
        png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t bytesPerPixel = out->singleChannel ? 1 : 4;
    if (png_get_rowbytes(png, info) != width * bytesPerPixel) longjmp(png_jmpbuf(png), 1);
    out->data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * height * bytesPerPixel));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!out->data || !rows) longjmp(png_jmpbuf(png), 1);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = out->data + static_cast<size_t>(y) * width * bytesPerPixel;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

int ChannelsOf(const RawPng& raw) {
    if (raw.singleChannel) return 1;
    // GDI+ turns an RGB image with a transparent colour into 32-bit ARGB.
    if (raw.bitDepth == 8 && raw.colourType == PNG_COLOR_TYPE_RGB && !raw.transparency) return 3;
    return 4;
}

}  // namespace

const char* PlatformImageDecoderName() { return "libpng"; }

bool PlatformImageStartup() { return true; }
void PlatformImageShutdown() {}

bool PlatformDecodeImage(const std::string& gamePath, PlatformImage* out) {
    *out = PlatformImage();
    FILE* file = OpenGameFile(gamePath, "rb");
    if (!file) return false;
    RawPng raw;
    const bool ok = ReadPng(file, &raw);
    std::fclose(file);
    if (!ok || raw.width == 0 || raw.height == 0) return false;

    const size_t count = static_cast<size_t>(raw.width) * raw.height;
    out->width = static_cast<int>(raw.width);
    out->height = static_cast<int>(raw.height);
    out->channels = ChannelsOf(raw);
    out->pixels.resize(count);
    if (raw.singleChannel) {
        out->indices.assign(raw.data, raw.data + count);
        for (size_t i = 0; i < count; ++i) out->pixels[i] = raw.palette[raw.data[i]];
    } else {
        std::memcpy(out->pixels.data(), raw.data, count * 4);  // B G R A = 0xAARRGGBB
    }
    return true;
}
