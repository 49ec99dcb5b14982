// Image decoding through the GDI+ flat interface.
#include "platform/image.h"

#include <windows.h>
#include <objidl.h>  // PROPID and IStream, left out by WIN32_LEAN_AND_MEAN
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "platform/files.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

ULONG_PTR g_GdiplusToken = 0;
bool g_GdiplusStarted = false;

// The whole file, read through the game's own file opening: GDI+ opening
// the file itself would deny others its deletion while it decodes, and hold
// it for as long as the bitmap lives.
bool ReadWholeFile(const std::string& gamePath, std::string* bytes) {
    FILE* file = OpenGameFile(gamePath, "rb");
    if (!file) return false;
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes->append(chunk, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok && !bytes->empty();
}

// The bitmap and the memory stream it decodes from, released in that order.
class BitmapHolder {
public:
    ~BitmapHolder() {
        if (bitmap) GdipDisposeImage(bitmap);
        if (stream) stream->Release();
    }
    IStream* stream = nullptr;
    GpBitmap* bitmap = nullptr;
};

int ChannelsOf(PixelFormat format) {
    switch (format) {
        case PixelFormat8bppIndexed: return 1;
        case PixelFormat24bppRGB:
        case PixelFormat32bppRGB: return 3;
        default: return 4;
    }
}

// Copies the whole bitmap's rows in the given format; bytesPerPixel 4 or 1.
bool CopyRows(GpBitmap* bitmap, int width, int height, PixelFormat format, int bytesPerPixel,
              void* destination) {
    GpRect rect(0, 0, width, height);
    BitmapData data;
    std::memset(&data, 0, sizeof(data));
    if (GdipBitmapLockBits(bitmap, &rect, ImageLockModeRead, format, &data) != Ok) return false;
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    auto* out = static_cast<unsigned char*>(destination);
    for (int row = 0; row < height; ++row) {
        std::memcpy(out + row * rowBytes, static_cast<const unsigned char*>(data.Scan0) + row * data.Stride,
                    rowBytes);
    }
    GdipBitmapUnlockBits(bitmap, &data);
    return true;
}

}  // namespace

bool PlatformImageStartup() {
    if (g_GdiplusStarted) return true;
    GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
    g_GdiplusStarted = GdiplusStartup(&g_GdiplusToken, &input, nullptr) == Ok;
    return g_GdiplusStarted;
}

void PlatformImageShutdown() {
    if (!g_GdiplusStarted) return;
    GdiplusShutdown(g_GdiplusToken);
    g_GdiplusStarted = false;
    g_GdiplusToken = 0;
}

const char* PlatformImageDecoderName() { return "GDI+"; }

bool PlatformDecodeImage(const std::string& gamePath, PlatformImage* out) {
    *out = PlatformImage();
    std::string bytes;
    if (!ReadWholeFile(gamePath, &bytes)) return false;
    BitmapHolder holder;
    holder.stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!holder.stream) return false;
    if (GdipCreateBitmapFromStream(holder.stream, &holder.bitmap) != Ok || !holder.bitmap) return false;

    UINT width = 0, height = 0;
    GdipGetImageWidth(holder.bitmap, &width);
    GdipGetImageHeight(holder.bitmap, &height);
    if (width == 0 || height == 0 || width > kPlatformImageMaxSide || height > kPlatformImageMaxSide) {
        return false;
    }
    PixelFormat format = 0;
    GdipGetImagePixelFormat(holder.bitmap, &format);

    PlatformImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.channels = ChannelsOf(format);
    image.pixels.resize(static_cast<size_t>(width) * height);
    if (!CopyRows(holder.bitmap, image.width, image.height, PixelFormat32bppARGB, 4,
                  image.pixels.data())) {
        return false;
    }
    if (image.channels == 1) {
        image.indices.resize(static_cast<size_t>(width) * height);
        if (!CopyRows(holder.bitmap, image.width, image.height, PixelFormat8bppIndexed, 1,
                      image.indices.data())) {
            image.indices.clear();
        }
    }
    *out = std::move(image);
    return true;
}
