#include "d3d9/d3d9_images.h"

#include "support/scratch_dir.h"

namespace {

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    PutBigEndian(png, Crc32(body));
}

// A zlib stream of stored blocks.
std::string Stored(const std::string& raw) {
    std::string z = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool last = at + n == raw.size();
        z += char(last ? 1 : 0);
        z += char(n & 0xFF);
        z += char(n >> 8);
        z += char(~n & 0xFF);
        z += char((~n >> 8) & 0xFF);
        z += raw.substr(at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(z, b << 16 | a);
    return z;
}

bool Write(const std::string& path, int width, int height, int bitDepth, int colourType, const std::string& raw,
           const std::string& palette) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header, uint32_t(height));
    header += char(bitDepth);
    header += char(colourType);
    header += std::string(3, '\0');
    Chunk(png, "IHDR", header);
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", std::string());
    return WriteWholeFile(path, png);
}

}  // namespace

bool WritePng(const std::string& hostPath, int width, int height, int channels, const std::vector<uint32_t>& texels) {
    if (texels.size() != size_t(width) * height || (channels != 3 && channels != 4)) return false;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const uint32_t t = texels[size_t(y) * width + x];
            raw += char((t >> 16) & 0xFF);
            raw += char((t >> 8) & 0xFF);
            raw += char(t & 0xFF);
            if (channels == 4) raw += char(t >> 24);
        }
    }
    return Write(hostPath, width, height, 8, channels == 4 ? 6 : 2, raw, std::string());
}

bool WriteIndexedPng(const std::string& hostPath, int width, int height, const std::vector<uint8_t>& indices,
                     const std::vector<uint32_t>& palette) {
    if (indices.size() != size_t(width) * height || palette.empty() || palette.size() > 256) return false;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(indices.data()) + size_t(y) * width, size_t(width));
    }
    std::string plte;
    for (uint32_t c : palette) {
        plte += char((c >> 16) & 0xFF);
        plte += char((c >> 8) & 0xFF);
        plte += char(c & 0xFF);
    }
    return Write(hostPath, width, height, 8, 3, raw, plte);
}
