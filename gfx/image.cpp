/*
 * Fills an Image from the decoded-image cache or, failing that, from the platform decoder, whose
 * result it then caches.
 */
#include "gfx/image.h"

#include "gfx/image_cache.h"
#include "platform/image.h"

void InitGdiplus() { PlatformImageStartup(); }

void ShutdownGdiplus() { PlatformImageShutdown(); }

void Image::Free() {
    // clear() alone would keep the capacity.
    pixels.clear();
    pixels.shrink_to_fit();
    channel.clear();
    channel.shrink_to_fit();
    width = height = channels = 0;
}

bool Image::LoadFromFile(const std::string& name) {
    // A miss has already emptied the image, so a failed decode leaves it empty.
    if (ReadImageCache(name, this)) return true;
    PlatformImage decoded;
    if (!PlatformDecodeImage(name, &decoded)) return false;
    width = decoded.width;
    height = decoded.height;
    channels = decoded.channels;
    pixels = std::move(decoded.pixels);
    channel = std::move(decoded.indices);
    // A failed write only means decoding again next time.
    WriteImageCache(name, *this);
    return true;
}
