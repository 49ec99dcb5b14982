/*
 * Stores decoded images as a header followed by raw texels and index bytes, and reads them back.
 * Writing stamps the source file, builds the whole cache file in memory and hands it over in one
 * call. Reading stamps the source again and accepts the file only if its header matches that stamp
 * and the current decoder, and its length matches the header. Any failure on reading leaves the
 * image empty, so the caller can decode instead.
 */
#include "gfx/image_cache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/sys/file_utils.h"
#include "gfx/image.h"
#include "platform/files.h"
#include "platform/image.h"

namespace {

constexpr char kMagic[8] = {'K', 'o', 'r', 'P', 'i', 'x', '0', '1'};
constexpr size_t kDecoderBytes = 16;
// magic, decoder, source size and time, width, height, channels, index bytes
constexpr size_t kHeaderBytes = sizeof kMagic + kDecoderBytes + 8 + 8 + 4 * 4;

// The in-memory form only. The fields are written one at a time, so struct padding never reaches
// the file, where the header takes 56 bytes with the magic.
struct Header {
    char decoder[kDecoderBytes] = {};
    ImageSourceStamp source;
    int32_t width = 0, height = 0, channels = 0, indexBytes = 0;
};

// The zero fill lets all 16 bytes be compared with memcmp. At most 15 characters are copied, so
// names that differ only after that count as the same decoder.
void ThisDecoder(char out[kDecoderBytes]) {
    std::memset(out, 0, kDecoderBytes);
    std::strncpy(out, PlatformImageDecoderName(), kDecoderBytes - 1);
}

// Appends the value's bytes as they lie in memory, so the file has the byte order of the machine
// that wrote it.
template <class T>
void Put(std::string* bytes, T value) {
    bytes->append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
T Take(const uint8_t** at) {
    T value;
    // Copied rather than read through a cast pointer, as the position in the byte buffer need not
    // be aligned for T.
    std::memcpy(&value, *at, sizeof value);
    *at += sizeof value;
    return value;
}

// The order and width of the fields must match ParseHeader; a change to one needs the same change
// in the other and in kHeaderBytes.
std::string HeaderBytes(const Header& h) {
    std::string bytes(kMagic, sizeof kMagic);
    bytes.append(h.decoder, kDecoderBytes);
    Put(&bytes, h.source.size);
    Put(&bytes, h.source.writeTime);
    Put(&bytes, h.width);
    Put(&bytes, h.height);
    Put(&bytes, h.channels);
    Put(&bytes, h.indexBytes);
    return bytes;
}

// Checks only the magic and no length, so the caller must pass kHeaderBytes readable bytes. The
// values still have to go through Plausible.
bool ParseHeader(const uint8_t* bytes, Header* h) {
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
    const uint8_t* at = bytes + sizeof kMagic;
    std::memcpy(h->decoder, at, kDecoderBytes);
    at += kDecoderBytes;
    h->source.size = Take<int64_t>(&at);
    h->source.writeTime = Take<int64_t>(&at);
    h->width = Take<int32_t>(&at);
    h->height = Take<int32_t>(&at);
    h->channels = Take<int32_t>(&at);
    h->indexBytes = Take<int32_t>(&at);
    return true;
}

// The header describes an image this decoder could have made from this
// source: the sizes and counts the decoders allow, index bytes exactly for
// a single-channel image.
bool Plausible(const Header& h, const ImageSourceStamp& source) {
    char decoder[kDecoderBytes];
    ThisDecoder(decoder);
    if (std::memcmp(decoder, h.decoder, kDecoderBytes) != 0) return false;
    if (h.source.size != source.size || h.source.writeTime != source.writeTime) return false;
    // Runs before the sizes are multiplied or used for an allocation, so zero, negative and
    // oversized values stop here.
    if (h.width < 1 || h.height < 1 || h.width > kPlatformImageMaxSide || h.height > kPlatformImageMaxSide)
        return false;
    if (h.channels != 1 && h.channels != 3 && h.channels != 4) return false;
    const int64_t texels = int64_t(h.width) * int64_t(h.height);
    // Zero is accepted for single-channel images too, since the decoder may have had no indices to
    // give. A 64 x 32 image with one channel must therefore have 0 or 2048.
    return h.indexBytes == 0 || (h.channels == 1 && h.indexBytes == texels);
}

// The bytes from the read position to the end (the position is kept); -1
// when they cannot be told.
int64_t RemainingBytes(FILE* file) {
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    // Seeks back to where the caller was, because the texels are read from there next.
    if (end < 0 || std::fseek(file, at, SEEK_SET) != 0) return -1;
    return int64_t(end) - int64_t(at);
}

// Takes over an open file and closes it on every way out of the scope, so the code using it must
// not close it as well.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

}  // namespace

// "textures\a.png" becomes "gen\textures\a.png.pix". Keeping the source extension gives a.png and
// a.bmp separate cache files. The finished path is tested too, as the prefix and suffix have
// changed it.
std::string ImageCachePath(const std::string& gamePath) {
    if (gamePath.empty() || !IsSafeGamePath(gamePath)) return std::string();
    const std::string cache = "gen\\" + gamePath + ".pix";
    return IsSafeGamePath(cache) ? cache : std::string();
}

bool ImageSourceStampOf(const std::string& gamePath, ImageSourceStamp* out) {
    FILE* file = OpenGameFile(gamePath, "rb");
    if (!file) return false;
    FileCloser close{file};
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    if (size < 0) return false;
    out->size = size;
    return PlatformGetFileWriteTime(HostPath(gamePath), &out->writeTime);
}

bool ReadImageCacheFile(FILE* file, const ImageSourceStamp& source, Image* out) {
    // Emptied before the first check, so each early return leaves no old image behind.
    out->Free();
    uint8_t headerBytes[kHeaderBytes];
    Header h;
    if (std::fread(headerBytes, 1, kHeaderBytes, file) != kHeaderBytes || !ParseHeader(headerBytes, &h) ||
        !Plausible(h, source))
        return false;
    // For 64 x 32 texels with 2048 index bytes, exactly 8192 + 2048 = 10240 bytes must follow the
    // header.
    const size_t texels = size_t(h.width) * size_t(h.height);
    // Nothing is allocated for a file shorter or longer than its header says.
    if (RemainingBytes(file) != int64_t(texels * sizeof(uint32_t)) + h.indexBytes) return false;
    // Both arrays are read into locals and moved out only when complete, so a short read cannot
    // leave a half-filled image.
    TexelWords pixels(texels);
    std::vector<uint8_t> indices(size_t(h.indexBytes));
    if (std::fread(pixels.data(), sizeof(uint32_t), texels, file) != texels) return false;
    if (!indices.empty() && std::fread(indices.data(), 1, indices.size(), file) != indices.size()) return false;
    out->pixels = std::move(pixels);
    out->channel = std::move(indices);
    out->width = h.width;
    out->height = h.height;
    out->channels = h.channels;
    return true;
}

bool ReadImageCache(const std::string& gamePath, Image* out) {
    out->Free();
    const std::string cachePath = ImageCachePath(gamePath);
    ImageSourceStamp source;
    // The source file must still open even when a cache file exists, because its present size and
    // time decide whether the cache is valid.
    if (cachePath.empty() || !ImageSourceStampOf(gamePath, &source)) return false;
    FILE* file = OpenGameFile(cachePath, "rb");
    if (!file) return false;
    FileCloser close{file};
    return ReadImageCacheFile(file, source, out);
}

std::string ImageCacheBytes(const ImageSourceStamp& source, const Image& image) {
    Header h;
    ThisDecoder(h.decoder);
    h.source = source;
    h.width = image.width;
    h.height = image.height;
    h.channels = image.channels;
    // Zero when the image has no indices; the reader then skips the second array.
    h.indexBytes = int32_t(image.channel.size());
    std::string bytes = HeaderBytes(h);
    bytes.append(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size() * sizeof(uint32_t));
    bytes.append(reinterpret_cast<const char*>(image.channel.data()), image.channel.size());
    return bytes;
}

bool WriteImageCache(const std::string& gamePath, const Image& image) {
    const std::string cachePath = ImageCachePath(gamePath);
    ImageSourceStamp source;
    // An empty image is refused here, as its zero size would fail Plausible on every read.
    if (cachePath.empty() || image.IsEmpty() || !ImageSourceStampOf(gamePath, &source)) return false;
    CreateDirectoriesForPath(cachePath);
    return WriteFileAtomically(HostPath(cachePath), ImageCacheBytes(source, image));
}
