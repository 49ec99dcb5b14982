# Generated assets: every binary file under data/ (models, images, sounds,
# music, fonts) is made by a generator in tools/ as a build step, in every
# preset. See tools/CMakeLists.txt for how to add one.
#
#   korrin_generator(<target> SOURCES <files...> [LIBS <libs...>])
#     A generator program. Native builds compile it like any other target.
#     A cross build cannot run what it compiles, so it builds the generators
#     for the build machine: tools/ is also a CMake project of its own,
#     configured and built in <build>/host-tools whenever a file under tools/
#     changes (korrin_host_tools_step below).
#
#   korrin_assets(<name> TOOL <generator target> | SCRIPT <python script>
#                 OUTPUTS <paths under data/...> [DEPENDS <input files...>])
#     One build step, target korrin_<name>_data (part of ALL): runs the
#     generator with the data folder as its argument. It is redone when the
#     generator, a DEPENDS input or an output (missing) changes. The test
#     korrin_<name>_outputs checks that OUTPUTS is what it writes. Generators
#     write through tools/common/asset_file.h: unchanged files keep their
#     time, so a rerun that changes nothing redoes nothing after it.
#
# Every preset writes the same data/ folder; the generators are
# deterministic, so the presets agree on every byte.

set(KORRIN_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with fontTools, for the font generator")
set(KORRIN_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)

function(korrin_generator name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    set_property(GLOBAL APPEND PROPERTY KORRIN_HOST_GENERATORS ${name})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${KORRIN_ROOT})
  target_link_libraries(${name} PRIVATE korrin_asset_file ${ARG_LIBS})
  korrin_warnings(${name})
  # Optimised even in debug presets: they run on every fresh build.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O2>)
  endif()
  korrin_without_sanitizer(${name} LINK)
endfunction()

# korrin_without_sanitizer(<target> [LINK]): a target of the generators
# built without the preset's sanitizer. They are build tools that run on
# every fresh build (under the thread sanitizer's runtime they took four
# times as long), and the plain preset runs the same code. LINK: the program
# links without the sanitizer's runtime too (it may link only targets
# built without it).
function(korrin_without_sanitizer target)
  if(NOT KORRIN_SANITIZE)
    return()
  endif()
  set(properties COMPILE_OPTIONS)
  if(ARGN STREQUAL "LINK")
    list(APPEND properties LINK_OPTIONS)
  endif()
  foreach(property ${properties})
    get_target_property(options ${target} ${property})
    list(REMOVE_ITEM options -fsanitize=${KORRIN_SANITIZE})
    set_target_properties(${target} PROPERTIES ${property} "${options}")
  endforeach()
endfunction()

function(korrin_assets name)
  cmake_parse_arguments(ARG "" "TOOL;SCRIPT" "OUTPUTS;DEPENDS" ${ARGN})
  if(KORRIN_TOOLS_ONLY)
    return()  # the build machine's copy of tools/ only builds generators
  endif()
  set(data ${KORRIN_ROOT}/data)
  list(TRANSFORM ARG_OUTPUTS PREPEND ${data}/ OUTPUT_VARIABLE outputs)
  if(ARG_SCRIPT)
    set(command ${KORRIN_PYTHON} ${ARG_SCRIPT})
    set(depends ${ARG_SCRIPT})
  elseif(CMAKE_CROSSCOMPILING)
    set(command ${KORRIN_HOST_TOOLS_DIR}/bin/${ARG_TOOL})
    set(depends ${command})
  else()
    set(command ${ARG_TOOL})
    set(depends ${ARG_TOOL})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${command} ${data}
    DEPENDS ${depends} ${ARG_DEPENDS}
    COMMENT "Generating ${name} under data/"
    VERBATIM)
  add_custom_target(korrin_${name}_data ALL DEPENDS ${outputs})
  set_property(GLOBAL APPEND PROPERTY KORRIN_DATA_TARGETS korrin_${name}_data)
  if(CMAKE_CROSSCOMPILING AND NOT ARG_SCRIPT)
    add_dependencies(korrin_${name}_data korrin_host_tools)
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    # The OUTPUTS list is what the generator writes.
    if(ARG_SCRIPT)
      set(check_command ${command})
    else()
      set(check_command $<TARGET_FILE:${ARG_TOOL}>)
    endif()
    add_test(NAME korrin_${name}_outputs
      COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${check_command}" -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/${name}_outputs
              "-DOUTPUTS=${ARG_OUTPUTS}" -P ${KORRIN_ROOT}/cmake/KorrinCheckOutputs.cmake)
  endif()
endfunction()

# Cross builds: one step that configures (once) and builds the tools/
# project for the build machine, redone when a file under tools/ or this
# folder changes. Its outputs are the generator programs, so the asset steps
# that run them are redone only when the program really changed.
function(korrin_host_tools_step)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  get_property(generators GLOBAL PROPERTY KORRIN_HOST_GENERATORS)
  list(TRANSFORM generators PREPEND ${KORRIN_HOST_TOOLS_DIR}/bin/ OUTPUT_VARIABLE programs)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${KORRIN_ROOT}/tools/*.cpp ${KORRIN_ROOT}/tools/*.h ${KORRIN_ROOT}/tools/*.txt
    ${KORRIN_ROOT}/cmake/KorrinAssets.cmake ${KORRIN_ROOT}/cmake/KorrinTargets.cmake
    ${KORRIN_ROOT}/cmake/KorrinHostTools.cmake)
  add_custom_command(
    OUTPUT ${programs}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${KORRIN_ROOT}/tools -DBINARY_DIR=${KORRIN_HOST_TOOLS_DIR}
            -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER} -P ${KORRIN_ROOT}/cmake/KorrinHostTools.cmake
    DEPENDS ${sources}
    COMMENT "Building the asset generators for the build machine"
    VERBATIM)
  add_custom_target(korrin_host_tools DEPENDS ${programs})
endfunction()
