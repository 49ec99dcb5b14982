#pragma once
// Small image files for the texture tests (libpng, through the PNG writer
// of tools/common).
#include <cstdint>
#include <string>
#include <vector>

// Texels 0xAARRGGBB row by row; channels 3 (RGB) or 4 (RGBA).
bool WritePng(const std::string& hostPath, int width, int height, int channels, const std::vector<uint32_t>& texels);
// An 8-bit palette image: indices row by row and up to 256 palette
// entries 0x00RRGGBB.
bool WriteIndexedPng(const std::string& hostPath, int width, int height, const std::vector<uint8_t>& indices,
                     const std::vector<uint32_t>& palette);
