#pragma once
// Writing a generated model: its RandomID follows the content, so a changed
// model never matches an old cache.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/common/asset_file.h"
#include "tools/models/model_generator.h"

namespace mbm_gen {

inline float ContentId(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return static_cast<float>(h % 1000000u + 1u) / 1000003.0f;
}

inline bool WriteModelFile(const std::filesystem::path& path, Model model) {
    model.hasRandomId = false;
    model.randomId = ContentId(Write(model));
    model.hasRandomId = true;
    return asset_file::WriteIfChanged(path, Write(model));
}

}  // namespace mbm_gen
