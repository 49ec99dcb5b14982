#pragma once
// What the shader-program code all back ends share
// (gfx/shader_common.cpp) and what it asks of the back end linked with it.
// Only the back ends and the shared code include this header.
#include <string>

#include "platform/renderer.h"

// Implemented by each back end: a record with nothing loaded, and the end
// of one (its program already released).
ShaderProgramRecord* ShaderDeviceNewRecord();
void ShaderDeviceDeleteRecord(ShaderProgramRecord* record);

// Whether a Load made enough of its stages: at least one, and every stage
// whose base was named.
bool ShaderStagesComplete(const std::string& vertexBase, const std::string& fragmentBase, bool vertexMade,
                          bool fragmentMade);
