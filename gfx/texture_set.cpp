#include "gfx/texture_set.h"

#include <cstring>
#include <vector>

#include "core/sys/file_utils.h"
#include "core/sys/string_utils.h"
#include "gfx/image.h"
#include "platform/renderer.h"
#include "platform/files.h"
#include "platform/image.h"

namespace {

// A whole set may take as much memory as the largest image a decoder accepts.
constexpr size_t kMaxVolumeBytes = size_t{kPlatformImageMaxSide} * kPlatformImageMaxSide * 4;

bool IsPowerOfTwo(size_t n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

bool LoadVolumeTexture(Texture& texture, const std::string& listPath, bool mipmaps) {
    std::vector<std::string> names;
    if (!ReadTextLines(names, listPath) || names.empty()) return false;
    // The texture takes no other count; refused before anything is decoded.
    if (!IsPowerOfTwo(names.size())) return false;
    const std::string folder = PathGetDirectory(listPath);

    std::vector<Image> images;
    images.reserve(names.size());
    for (const std::string& name : names) {
        // Names come from a data file: they stay inside the list's folder.
        if (!IsSafeGamePath(name)) return false;
        Image image;
        if (!image.LoadFromFile(folder + name)) return false;
        if (!images.empty()) {
            const Image& first = images.front();
            if (image.width != first.width || image.height != first.height) return false;
            if ((image.channels == 1) != (first.channels == 1)) return false;
        } else {
            // The first image fixes the size of every slice: a set that could
            // not fit is refused before the rest is decoded.
            const size_t sliceBytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) *
                                      (image.channels > 1 ? 4 : 1);
            if (sliceBytes > kMaxVolumeBytes / names.size()) return false;
        }
        // A single-channel image whose index bytes could not be read has
        // nothing to put in an alpha slice.
        if (image.channels == 1 && image.channel.size() != image.pixels.size()) return false;
        images.push_back(std::move(image));
    }

    const bool colour = images.front().channels > 1;
    const int width = images.front().width;
    const int height = images.front().height;
    const int depth = static_cast<int>(images.size());
    if (!texture.Create(width, height, colour ? kTextureRgba : kTextureAlpha, depth, mipmaps)) return false;

    bool filled = false;
    {
        TextureLock lock(&texture, false, true);
        void* pixels = nullptr;
        int rowPitch = 0, slicePitch = 0, bitsPerPixel = 0, lockWidth = 0, lockHeight = 0, lockDepth = 0;
        const int bytesPerTexel = colour ? 4 : 1;
        const size_t rowBytes = static_cast<size_t>(width) * bytesPerTexel;
        if (lock.GetLayout(&pixels, &rowPitch, &slicePitch, &bitsPerPixel, &lockWidth, &lockHeight, &lockDepth) &&
            pixels && bitsPerPixel == bytesPerTexel * 8 && static_cast<size_t>(rowPitch) >= rowBytes &&
            slicePitch >= rowPitch * height && lockDepth >= depth) {
            auto* base = static_cast<unsigned char*>(pixels);
            for (int slice = 0; slice < depth; ++slice) {
                const Image& image = images[static_cast<size_t>(slice)];
                for (int row = 0; row < height; ++row) {
                    unsigned char* out = base + static_cast<size_t>(slice) * slicePitch + static_cast<size_t>(row) * rowPitch;
                    const size_t first = static_cast<size_t>(row) * width;
                    if (colour) {
                        std::memcpy(out, image.pixels.data() + first, rowBytes);  // A8R8G8B8
                    } else {
                        std::memcpy(out, image.channel.data() + first, rowBytes);
                    }
                }
            }
            filled = true;
        }
    }
    if (!filled) {
        texture.Release();
        return false;
    }
    return true;
}
