#pragma once
// Decoded images kept under gen\: an image file's texels as the decoder
// gave them, so a later start reads them instead of decoding the file again
// (decoding took more processor time than anything else the start-up did).
//
// A cache file is gen\ + the image's game path + ".pix": a header naming
// the decoder, the source file's size and last write time, the image's
// width, height and channel count and the count of index bytes, then the
// width x height texels (4 bytes each, as Image::pixels holds them) and the
// index bytes. It is used only when every header field matches the source
// file and this decoder and its length is exactly what the header says;
// anything else means "decode and write it again".
#include <cstdint>
#include <cstdio>
#include <string>

class Image;

// What identifies the source file's contents: its length in bytes and its
// last write time in the host's units.
struct ImageSourceStamp {
    int64_t size = 0;
    int64_t writeTime = 0;
};
// False when the file cannot be opened or its time read.
bool ImageSourceStampOf(const std::string& gamePath, ImageSourceStamp* out);

// The cache file of an image at a game path; empty for a path that is not a
// safe game path (an absolute path, or one leaving the working directory),
// whose images are never cached.
std::string ImageCachePath(const std::string& gamePath);

// Fills the image from its cache file when the cache is valid for the
// source file as it is now. False (the image left empty) otherwise.
bool ReadImageCache(const std::string& gamePath, Image* out);

// The reader behind ReadImageCache, from an open cache file.
bool ReadImageCacheFile(FILE* file, const ImageSourceStamp& source, Image* out);
// The bytes of a cache file.
std::string ImageCacheBytes(const ImageSourceStamp& source, const Image& image);

// Writes the cache file of a freshly decoded image (creating its folders);
// false when it cannot be written (the game then simply decodes next time).
bool WriteImageCache(const std::string& gamePath, const Image& image);
