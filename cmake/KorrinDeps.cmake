# Third-party libraries. Linux: Debian packages. Windows: mingw-w64 system
# libraries (zlib from libz-mingw-w64-dev) plus libogg, libvorbis, Lua 5.1
# and libpng built by scripts/setup into KORRIN_WIN_DEPS.

if(KORRIN_SANITIZE)
  add_compile_options(-fsanitize=${KORRIN_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KORRIN_SANITIZE})
endif()

if(WIN32)
  set(KORRIN_WIN_DEPS "/opt/korrin/win64-deps" CACHE PATH "Prefix of the Windows third-party builds")
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

  add_library(korrin_lua INTERFACE)
  target_include_directories(korrin_lua INTERFACE ${KORRIN_WIN_DEPS}/include/lua5.1)
  target_link_libraries(korrin_lua INTERFACE ${KORRIN_WIN_DEPS}/lib/liblua5.1.a)

  add_library(korrin_vorbisfile INTERFACE)
  target_include_directories(korrin_vorbisfile INTERFACE ${KORRIN_WIN_DEPS}/include)
  target_link_libraries(korrin_vorbisfile INTERFACE
    ${KORRIN_WIN_DEPS}/lib/libvorbisfile.a ${KORRIN_WIN_DEPS}/lib/libvorbis.a ${KORRIN_WIN_DEPS}/lib/libogg.a)

  # libpng only writes the tests' image files; the game decodes with GDI+.
  add_library(korrin_png INTERFACE)
  target_include_directories(korrin_png INTERFACE ${KORRIN_WIN_DEPS}/include/libpng16)
  target_link_libraries(korrin_png INTERFACE ${KORRIN_WIN_DEPS}/lib/libpng16.a z)

  # GoogleTest has no mingw package: build it from Debian's googletest sources.
  if(NOT TARGET GTest::gtest)
    set(gtest_src /usr/src/googletest)
    add_library(korrin_gtest STATIC ${gtest_src}/googletest/src/gtest-all.cc ${gtest_src}/googlemock/src/gmock-all.cc)
    target_include_directories(korrin_gtest SYSTEM PUBLIC
      ${gtest_src}/googletest/include ${gtest_src}/googlemock/include
      PRIVATE ${gtest_src}/googletest ${gtest_src}/googlemock)
    add_library(GTest::gtest ALIAS korrin_gtest)
    add_library(GTest::gmock ALIAS korrin_gtest)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  find_package(SDL2 REQUIRED)
  find_package(Freetype REQUIRED)
  find_package(PNG REQUIRED)
  find_package(OpenGL REQUIRED)
  find_package(X11 REQUIRED)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  add_library(korrin_lua INTERFACE)
  target_link_libraries(korrin_lua INTERFACE PkgConfig::LUA51)
  add_library(korrin_vorbisfile INTERFACE)
  target_link_libraries(korrin_vorbisfile INTERFACE PkgConfig::VORBISFILE)
  add_library(korrin_png INTERFACE)
  target_link_libraries(korrin_png INTERFACE PNG::PNG)
  find_package(Threads REQUIRED)
  link_libraries(Threads::Threads)
endif()
