# What the shader checks of both back ends share (gfx_gl/check_shaders.cmake,
# gfx_d3d9/check_hlsl.cmake), for scripts run with cmake -P.

# The validator's stage kind of a stage file: vert for the vertex extension,
# else frag.
function(korrin_stage_kind stage vertexExtension outVar)
  if(stage MATCHES "\\.${vertexExtension}$")
    set(${outVar} vert PARENT_SCOPE)
  else()
    set(${outVar} frag PARENT_SCOPE)
  endif()
endfunction()

# Runs the validator with the given arguments; a failure prints its output
# and adds the stage's name to the list named by failedVar.
function(korrin_validate_stage name failedVar)
  execute_process(COMMAND "${VALIDATOR}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${name}: glslangValidator failed (${rc})\n${out}${err}")
    set(${failedVar} ${${failedVar}} "${name}" PARENT_SCOPE)
  endif()
endfunction()
