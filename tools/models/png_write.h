#pragma once
// A small PNG encoder for generated textures and test images: any bit depth
// and colour type the caller packs, stored (uncompressed) deflate blocks,
// no dependencies.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace png_write {

inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

inline void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    PutBE32(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBE32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored deflate blocks holding data.
inline std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = data.size() - at < 65535 ? data.size() - at : 65535;
        const bool last = at + n == data.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);
    return z;
}

// A PNG file: rows holds height equal rows of packed samples as the colour
// type and bit depth lay them out (no filter bytes); palette is the PLTE
// chunk's RGB triples and transparency the tRNS chunk's data (each left out
// when empty).
inline std::vector<uint8_t> EncodeRows(int width, int height, int bitDepth, int colourType,
                                       const std::vector<uint8_t>& rows,
                                       const std::vector<uint8_t>& palette = {},
                                       const std::vector<uint8_t>& transparency = {}) {
    const size_t rowBytes = height > 0 ? rows.size() / static_cast<size_t>(height) : 0;
    std::vector<uint8_t> filtered;
    filtered.reserve(rows.size() + static_cast<size_t>(height > 0 ? height : 0));
    for (int y = 0; y < height; ++y) {
        filtered.push_back(0);  // filter: none
        const auto start = rows.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes);
        filtered.insert(filtered.end(), start, start + static_cast<std::ptrdiff_t>(rowBytes));
    }

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, static_cast<uint32_t>(width));
    PutBE32(ihdr, static_cast<uint32_t>(height));
    ihdr.push_back(static_cast<uint8_t>(bitDepth));
    ihdr.push_back(static_cast<uint8_t>(colourType));
    ihdr.push_back(0);  // compression
    ihdr.push_back(0);  // filter method
    ihdr.push_back(0);  // no interlace
    Chunk(out, "IHDR", ihdr);
    if (!palette.empty()) Chunk(out, "PLTE", palette);
    if (!transparency.empty()) Chunk(out, "tRNS", transparency);
    Chunk(out, "IDAT", StoredZlib(filtered));
    Chunk(out, "IEND", {});
    return out;
}

// 8-bit samples; channels: 1 (grey), 3 (RGB) or 4 (RGBA); pixels row by
// row, top first.
inline std::vector<uint8_t> Encode(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    return EncodeRows(width, height, 8, channels == 1 ? 0 : channels == 3 ? 2 : 6, pixels);
}

inline bool WriteFile(const std::string& hostPath, int width, int height, int channels,
                      const std::vector<uint8_t>& pixels) {
    const std::vector<uint8_t> bytes = Encode(width, height, channels, pixels);
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace png_write
