#pragma once
// Reader of text models (.mbm): meshes of draw chunks and a tree of bones.
// A valid binary cache with the same RandomID is read instead; a
// successful text parse writes a new cache.
#include <string>
#include <vector>

class ModelNode;

// Filled by the text reader and by the model cache.
struct ModelLoadResult {
    ModelNode* root = nullptr;
    float randomId = 0.0f;
};

// One Bone block during a parse.
struct BoneRecord {
    bool linked = false;
    ModelNode* node = nullptr;
    std::vector<std::string> childNames;
    std::string meshName;
};

// readable: buffers read back from the cache stay CPU-readable (buffers
// built from the text always are). weld: merge identical vertices before
// the shapes are built. False, with nothing left behind, for a file that
// cannot be read or does not describe one valid tree.
bool ReadTextModel(const std::string& path, bool readable, ModelLoadResult& out, bool weld);

// The same over text already in memory; path names the model (texture
// folder, cache file, hero models).
bool ParseTextModel(const std::string& path, std::string text, bool readable, ModelLoadResult& out, bool weld);

// Upper bounds of what a model file may ask for.
constexpr long long MaxModelVertices = 65536;  // 16-bit indices reach 65536 vertices
constexpr long long MaxModelIndices = 65535;   // an index buffer's 16-bit count
