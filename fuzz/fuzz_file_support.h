#pragma once
// What the file-loader fuzz targets share: a private scratch folder (made
// once, removed at exit) that inputs are written into, and the checksum
// repairs that let mutated PNG and Ogg files past their CRC checks so the
// fuzzer reaches the code behind them.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/common/png_writer.h"

inline std::filesystem::path& FuzzFileFolder() {
    static std::filesystem::path dir;
    return dir;
}

inline void FuzzFileTearDown() {
    std::error_code ec;
    std::filesystem::remove_all(FuzzFileFolder(), ec);
}

// The scratch folder; made on the first call.
inline const std::filesystem::path& FuzzScratch() {
    if (FuzzFileFolder().empty()) {
        namespace fs = std::filesystem;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        FuzzFileFolder() = fs::temp_directory_path() / ("korrin-fuzz-files-" + std::to_string(stamp));
        fs::create_directories(FuzzFileFolder());
        std::atexit(FuzzFileTearDown);
    }
    return FuzzFileFolder();
}

// A file of the scratch folder named as the game names files (absolute,
// '\' before the name).
inline std::string FuzzGamePath(const std::string& name) { return FuzzScratch().string() + "\\" + name; }

inline std::string FuzzHostPath(const std::string& name) { return (FuzzScratch() / name).string(); }

// Aborts (a finding) when the scratch file cannot be written: every later
// check would test nothing.
inline void FuzzWriteFile(const std::string& name, const void* data, size_t size) {
    std::ofstream out(FuzzHostPath(name), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write the fuzz input file %s\n", FuzzHostPath(name).c_str());
        std::abort();
    }
}

inline void FuzzWriteFile(const std::string& name, const std::string& bytes) {
    FuzzWriteFile(name, bytes.data(), bytes.size());
}

// Fails the input (a finding) with a message.
[[noreturn]] inline void FuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline uint32_t FuzzReadBE32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// Rewrites the CRC of every whole chunk after the 8-byte signature; stops
// at the first chunk that runs past the end.
inline std::string RepairPngChecksums(std::string png) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = FuzzReadBE32(png, at);
        if (length > png.size() - at - 12) break;
        const uint32_t crc =
            png_writer::Crc32(reinterpret_cast<const uint8_t*>(png.data()) + at + 4, size_t{length} + 4);
        const size_t end = at + 8 + length;
        for (int i = 0; i < 4; ++i) png[end + i] = static_cast<char>(crc >> (24 - 8 * i));
        at = end + 4;
    }
    return png;
}

// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, most significant
// bit first, no reflection, initial value 0.
inline uint32_t OggPageCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Rewrites the checksum of every whole page that starts with "OggS".
inline std::string RepairOggChecksums(std::string ogg) {
    size_t at = 0;
    while (at + 27 <= ogg.size()) {
        if (ogg.compare(at, 4, "OggS") != 0) {
            const size_t next = ogg.find("OggS", at + 1);
            if (next == std::string::npos) break;
            at = next;
            continue;
        }
        const size_t segments = uint8_t(ogg[at + 26]);
        if (at + 27 + segments > ogg.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += uint8_t(ogg[at + 27 + i]);
        const size_t length = 27 + segments + body;
        if (at + length > ogg.size()) break;
        for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = 0;
        const uint32_t crc = OggPageCrc(reinterpret_cast<const uint8_t*>(ogg.data()) + at, length);
        for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = static_cast<char>(crc >> (8 * i));  // little-endian
        at += length;
    }
    return ogg;
}
