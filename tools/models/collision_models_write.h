#pragma once
// The model generator's step for the collision code's models.
#include <filesystem>
#include <functional>

#include "tools/models/model_generator.h"

using ModelWriter = std::function<bool(const std::filesystem::path&, mbm_gen::Model)>;

// Writes each model through write (which names it by its content); false
// when any write failed.
bool WriteCollisionModels(const std::filesystem::path& data, const ModelWriter& write);
