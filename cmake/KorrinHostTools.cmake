# cmake -DSOURCE_DIR=<tools> -DBINARY_DIR=<dir> [-DLAUNCHER=ccache] -P KorrinHostTools.cmake
# Builds the asset generators for the build machine (a cross build's step,
# see KorrinAssets.cmake). Configures the folder the first time; after
# that the build reruns the configuration itself when a CMakeLists changes.

# The cross build's compilers must not leak into the native one.
unset(ENV{CC})
unset(ENV{CXX})
unset(ENV{CFLAGS})
unset(ENV{CXXFLAGS})
unset(ENV{LDFLAGS})

if(NOT EXISTS ${BINARY_DIR}/CMakeCache.txt)
  set(args -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja -DCMAKE_BUILD_TYPE=Release)
  if(LAUNCHER)
    list(APPEND args -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${args} OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${BINARY_DIR}/CMakeCache.txt)
    message(FATAL_ERROR "configuring the generators for the build machine failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 4 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the generators for the build machine failed")
endif()
