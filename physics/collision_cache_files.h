#pragma once
// The .col and .sph caches under gen\data\collision\: names, text layout,
// and checked reading. A reader accepts only a file whose every count,
// index and offset fits; anything else counts as stale and is rebuilt.
#include <string>

#include "core/math/primitives.h"

struct BoxNode;

// Cache names: the in-memory key keeps the data's names as they are; the
// file on disk uses them sanitised, so it always stays in its folder.
std::string CollisionModelCacheName(const std::string* prefix, const std::string& meshName);
std::string CollisionModelCacheFile(const std::string* prefix, const std::string& meshName);
std::string SphereCacheName(const std::string& prefix);
std::string SphereCacheFile(const std::string& prefix);

struct ColFileContents {
    float modelId = 0.0f;
    Vector3 sphereCentre{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    BoxNode* root = nullptr;  // pool nodes, owned by the caller on success
    CollisionMesh mesh;
};

std::string FormatColFile(float modelId, const Vector3& sphereCentre, float sphereRadius, const BoxNode* root,
                          const CollisionMesh& mesh);
// False, with nothing left allocated, for a damaged or truncated text.
bool ParseColFile(const std::string& text, ColFileContents* out);

std::string FormatSphFile(float modelId, float radius, const Vector3& centre);
bool ParseSphFile(const std::string& text, float* modelId, float* radius, Vector3* centre);
