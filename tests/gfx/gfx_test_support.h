#pragma once
// Shared helpers of the graphics-core tests: a ready null device and small
// PNG files built in memory. The source tree's fonts come from
// support/source_tree.h.
#include <cstdint>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "support/null_renderer_fixture.h"
#include "support/source_tree.h"

// A null device of 1024 x 768 for the test's length; shut down after, which
// also runs the shutdown callbacks (atlas cache, shared text label).
class NullDeviceTest : public NullRendererTest {
protected:
    void TearDown() override;
};

// A PNG file's bytes: rows holds height rows of packed samples (no filter
// bytes); palette is RGB triples; transparency is the tRNS chunk's data.
// Fails the test (and gives "") for an image PNG cannot hold.
std::string MakePng(int width, int height, int bitDepth, int colourType, const std::string& rows,
                    const std::string& palette = std::string(), const std::string& transparency = std::string());
// The PNG with the header's size replaced (checksum repaired): a header no
// encoder would write, such as a zero width.
std::string WithHeaderSize(std::string png, uint32_t width, uint32_t height);

// Bytes from a list of values 0..255.
std::string Bytes(std::initializer_list<int> values);
