/*
 * Turns pixel arrays into PNG bytes in memory through libpng. Encode wraps 8-bit pixels in a
 * RawImage; EncodeRaw checks it, builds the row pointers and colour tables, and lets WritePng run
 * libpng, whose output is appended to a string. Failure shows as an empty string, which WriteFile
 * turns into false before it opens its file. Crc32 stands apart and needs only zlib.
 */
#include "tools/common/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

namespace png_writer {

namespace {

// Samples per pixel; a palette image has one, the index. 0 marks an unknown colour type, which
// EncodeRaw refuses.
int ChannelsOf(int colourType) {
    switch (colourType) {
    case kGrey: return 1;
    case kRgb: return 3;
    case kPalette: return 1;
    case kGreyAlpha: return 2;
    case kRgba: return 4;
    default: return 0;
    }
}

bool DepthAllowed(int colourType, int bitDepth) {
    switch (colourType) {
    case kGrey: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case kPalette: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case kRgb:
    case kGreyAlpha:
    case kRgba: return bitDepth == 8 || bitDepth == 16;
    default: return false;
    }
}

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void FlushNothing(png_structp) {}

// libpng does not allow its error handler to return, so this jumps back to the setjmp in WritePng,
// where the structures are freed.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWarning(png_structp, png_const_charp) {}

// Everything libpng needs, prepared before the setjmp so that nothing with
// a destructor lives in the frame a longjmp leaves.
struct Prepared {
    // Borrowed, as is out: both must outlive the WritePng call.
    const RawImage* image;
    std::vector<png_bytep> rowPointers;
    std::vector<png_color> palette;
    png_color_16 transparentColour{};
    std::string* out;
};

bool WritePng(Prepared& p) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Reached a second time, with a non-zero result, when libpng fails below. png and info are set
    // before this point and not reassigned after it, so they still hold their values for the
    // cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const RawImage& image = *p.image;
    png_set_write_fn(png, p.out, AppendBytes, FlushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bitDepth, image.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    if (!image.transparency.empty()) {
        // A palette image carries one alpha per palette entry; grey and RGB name a single colour
        // that counts as transparent.
        if (image.colourType == kPalette)
            png_set_tRNS(png, info, image.transparency.data(), static_cast<int>(image.transparency.size()), nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &p.transparentColour);
    }
    // Writes the header chunks set above, so size, palette and transparency must be in place
    // before it; the rows follow.
    png_write_info(png, info);
    png_write_image(png, p.rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Bytes 0x01, 0x02 give 0x0102, that is 258. The caller makes sure that at + 1 is in range.
uint16_t BigEndian16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

}  // namespace

std::string EncodeRaw(const RawImage& image) {
    const int channels = ChannelsOf(image.colourType);
    if (image.width <= 0 || image.height <= 0 || channels == 0 || !DepthAllowed(image.colourType, image.bitDepth))
        return std::string();
    // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(image.width) * channels * image.bitDepth + 7) / 8;
    if (image.rows.size() != rowBytes * static_cast<size_t>(image.height)) return std::string();
    const bool paletted = image.colourType == kPalette;
    // A palette must be there for colour type 3 and absent for the others, in whole triples, 256
    // at most.
    if (paletted != !image.palette.empty() || image.palette.size() % 3 != 0 || image.palette.size() > 256 * 3)
        return std::string();

    Prepared p;
    p.image = &image;
    // The pointers lead straight into image.rows without a copy; the const_cast only satisfies
    // libpng's pointer type.
    for (int y = 0; y < image.height; ++y)
        p.rowPointers.push_back(const_cast<png_bytep>(image.rows.data()) + rowBytes * static_cast<size_t>(y));
    for (size_t i = 0; i + 2 < image.palette.size(); i += 3)
        p.palette.push_back(png_color{image.palette[i], image.palette[i + 1], image.palette[i + 2]});
    const std::vector<uint8_t>& trns = image.transparency;
    // Grey needs exactly 2 bytes, RGB 6, and a palette image at most one per entry; anything else
    // is refused, including transparency on types that have an alpha channel.
    if (!trns.empty()) {
        if (image.colourType == kGrey && trns.size() == 2) {
            p.transparentColour.gray = BigEndian16(trns, 0);
        } else if (image.colourType == kRgb && trns.size() == 6) {
            p.transparentColour.red = BigEndian16(trns, 0);
            p.transparentColour.green = BigEndian16(trns, 2);
            p.transparentColour.blue = BigEndian16(trns, 4);
        } else if (!paletted || trns.size() > p.palette.size()) {
            return std::string();
        }
    }
    std::string out;
    p.out = &out;
    // After a failure out may hold part of a file, so it is dropped.
    return WritePng(p) ? out : std::string();
}

std::string Encode(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    // Indexed by channel count; slot 0 is a filler that the range check keeps out of reach.
    static const int kTypes[] = {-1, kGrey, kGreyAlpha, kRgb, kRgba};
    if (channels < 1 || channels > 4) return std::string();
    RawImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = 8;
    image.colourType = kTypes[channels];
    image.rows = pixels;
    return EncodeRaw(image);
}

bool WriteFile(const std::string& hostPath, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    const std::string bytes = Encode(width, height, channels, pixels);
    if (bytes.empty()) return false;
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result matters
    // because buffered bytes may only fail to reach the disk here.
    return std::fclose(f) == 0 && written;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // zlib takes a uInt length, which can be narrower than size_t, so large data goes in steps
        // of at most 1 GiB, with the running crc carried along.
        const uInt step = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, data, step);
        data += step;
        size -= step;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace png_writer
