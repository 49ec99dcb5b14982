# Checks every HLSL stage under SHADER_DIR with glslangValidator in its DX9
# compatibility mode (entry point "main"; .hlsl_v vertex, .hlsl_f pixel).
# Run as: cmake -DVALIDATOR=... -DSHADER_DIR=... -P check_hlsl.cmake
file(GLOB stages "${SHADER_DIR}/*.hlsl_v" "${SHADER_DIR}/*.hlsl_f")
set(failed "")
foreach(stage IN LISTS stages)
  get_filename_component(name "${stage}" NAME)
  if(stage MATCHES "\\.hlsl_v$")
    set(kind vert)
  else()
    set(kind frag)
  endif()
  execute_process(COMMAND "${VALIDATOR}" -D -V --hlsl-dx9-compatible -e main -S ${kind} "${stage}" -o /dev/null
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${name}: glslangValidator failed (${rc})\n${out}${err}")
    list(APPEND failed "${name}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "HLSL stages that do not compile: ${failed}")
endif()
list(LENGTH stages count)
message(STATUS "HLSL stages checked: ${count}")
