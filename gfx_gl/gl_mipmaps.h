#pragma once
// The smaller levels of a mipmapped texture, made on the CPU from its copy
// of level 0. The driver could make them (GL_GENERATE_MIPMAP_SGIS), but a
// software rasterizer does it by drawing with a blit shader that it
// compiles anew in every run: at start-up that cost more than every
// texture's decoding together.
#include <cstdint>
#include <vector>

// The next level of a width x height image of texels of bytesPerTexel bytes
// (rows packed): max(1, width / 2) x max(1, height / 2) texels, each byte
// the rounded mean of the 2 x 2 bytes above it (2 x 1 along a side of 1).
void HalveTexels(const uint8_t* texels, int width, int height, int bytesPerTexel, std::vector<uint8_t>* out);
