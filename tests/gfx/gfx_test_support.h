#pragma once
// Shared pieces of the graphics-core tests: a ready null device, the source
// tree's data folder, and small PNG files built in memory.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/renderer.h"
#include "gfx_null/null_backend.h"

// A null device of 1024 x 768 for the test's length; shut down after, which
// also runs the shutdown callbacks (atlas cache, shared text label).
class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The source tree's root (the folder holding data/), found from the
// KORRIN_SOURCE_DIR variable or by walking up from the working directory;
// "" when not found. Ends without a separator.
std::string SourceRoot();

// Adds data/fonts/font1.ttf (the "MicroMieps" face) once per program;
// false when the generated fonts are missing (run scripts/setup).
bool AddUiFont();

// A PNG file's bytes: rows holds height rows of packed samples (no filter
// bytes); palette is RGB triples; transparency is the tRNS chunk's data.
std::string MakePng(int width, int height, int bitDepth, int colourType, const std::string& rows,
                    const std::string& palette = std::string(), const std::string& transparency = std::string());

// Bytes from a list of values 0..255.
std::string Bytes(std::initializer_list<int> values);
