// Image decoding through the GDI+ flat interface.
#include "platform/image.h"

#include <windows.h>
#include <objidl.h>  // PROPID and IStream, left out by WIN32_LEAN_AND_MEAN

#include <algorithm>
#include <cstring>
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

// The file name as a wide string, sized to the name (no fixed buffer).
bool WidePath(const std::string& path, std::wstring* out) {
    if (path.empty()) return false;
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()),
                                           nullptr, 0);
    if (length <= 0) return false;
    out->assign(static_cast<size_t>(length), L'\0');
    return MultiByteToWideChar(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), &(*out)[0],
                               length) == length;
}

class BitmapHolder {
public:
    ~BitmapHolder() {
        if (bitmap) GdipDisposeImage(bitmap);
    }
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

bool PlatformDecodeImage(const std::string& gamePath, PlatformImage* out) {
    *out = PlatformImage();
    std::wstring wide;
    if (!WidePath(HostPath(gamePath), &wide)) return false;
    BitmapHolder holder;
    if (GdipCreateBitmapFromFile(wide.c_str(), &holder.bitmap) != Ok || !holder.bitmap) return false;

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
