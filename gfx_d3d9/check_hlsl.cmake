# Checks every HLSL stage under SHADER_DIR with glslangValidator in its DX9
# compatibility mode (entry point "main"; .hlsl_v vertex, .hlsl_f pixel).
# Run as: cmake -DVALIDATOR=... -DSHADER_DIR=... -P check_hlsl.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/KorrinShaderCheck.cmake)
file(GLOB stages "${SHADER_DIR}/*.hlsl_v" "${SHADER_DIR}/*.hlsl_f")
set(failed "")
foreach(stage IN LISTS stages)
  get_filename_component(name "${stage}" NAME)
  korrin_stage_kind("${stage}" hlsl_v kind)
  korrin_validate_stage("${name}" failed -D -V --hlsl-dx9-compatible -e main -S ${kind} "${stage}" -o /dev/null)
endforeach()
if(failed)
  message(FATAL_ERROR "HLSL stages that do not compile: ${failed}")
endif()
list(LENGTH stages count)
message(STATUS "HLSL stages checked: ${count}")
