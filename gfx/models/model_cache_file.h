#pragma once
// The binary model cache (.bmbm under gen\): the finished node tree with its
// meshes, byte for byte as the buffers hold them, little-endian.
//
//   int32 magic 1333, float32 randomId, then records in post-order:
//   tag 1 + mesh record, tag 2 + node record, ..., tag 0.
//
// Packed vertex colours are stored 0xAARRGGBB whatever the back end, so
// the OpenGL and Direct3D programs can share one gen\ folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/models/text_model.h"

constexpr int32_t ModelCacheMagic = 1333;

// The stored randomId; a value from -1 to 0 (never a RandomID a model is
// expected to carry) when the file is missing, short or of another kind.
float ProbeModelCache(const std::string& cachePath);
// False, leaving any older file untouched, when a record cannot be built
// (a count past its field, an unreadable buffer) or the file not written.
bool WriteModelCache(const std::string& cachePath, const ModelLoadResult& model);
// The bytes of a whole cache file, for tests and tools.
bool BuildModelCacheBytes(const ModelLoadResult& model, std::vector<uint8_t>& out);
// Does not look at the stored randomId (see ProbeModelCache).
bool ReadModelCache(const std::string& cachePath, bool readable, ModelLoadResult& out);
// The records after the 8-byte header. On failure nothing read is kept.
bool ParseModelCache(const uint8_t* data, size_t size, bool readable, ModelLoadResult& out);
