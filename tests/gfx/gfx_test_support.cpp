#include "gfx_test_support.h"

#include <vector>

#include "gfx/text_label.h"
#include "tools/models/png_write.h"

void NullDeviceTest::TearDown() {
    // As the program's shutdown does: the text shader first, then the device.
    ReleaseTextShader();
    NullRendererTest::TearDown();
}

namespace {

std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

std::string MakePng(int width, int height, int bitDepth, int colourType, const std::string& rows,
                    const std::string& palette, const std::string& transparency) {
    const std::vector<uint8_t> png =
        png_write::EncodeRows(width, height, bitDepth, colourType, ToBytes(rows), ToBytes(palette), ToBytes(transparency));
    return std::string(png.begin(), png.end());
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}
