#include "gfx_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "gfx/text_label.h"
#include "platform/fonts.h"

namespace fs = std::filesystem;

void NullDeviceTest::SetUp() {
    NullReset();
    ::Setup setup;
    setup.width = 1024;
    setup.height = 768;
    ASSERT_TRUE(GfxInit(nullptr, &setup));
    NullClearLog();
}

void NullDeviceTest::TearDown() {
    // As the program's shutdown does: the text shader first, then the device.
    ReleaseTextShader();
    GfxShutdown();
    NullReset();
}

std::string SourceRoot() {
    const auto hasData = [](const fs::path& p) {
        std::error_code ec;
        return fs::exists(p / "data" / "fonts", ec) || fs::exists(p / "CMakePresets.json", ec);
    };
    if (const char* env = std::getenv("KORRIN_SOURCE_DIR")) {
        if (*env && hasData(env)) return fs::path(env).lexically_normal().string();
    }
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    for (int i = 0; i < 8 && !p.empty(); ++i) {
        if (hasData(p)) return p.string();
        if (p == p.parent_path()) break;
        p = p.parent_path();
    }
    return std::string();
}

bool AddUiFont() {
    static int state = 0;  // 0 not tried, 1 added, 2 failed
    if (state == 0) {
        const std::string root = SourceRoot();
        state = (!root.empty() && PlatformAddFontFile((fs::path(root) / "data" / "fonts" / "font1.ttf").string()))
                    ? 1
                    : 2;
    }
    return state == 1;
}

namespace {

uint32_t Crc32(const std::string& data) {
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        built = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void Put32(std::string* out, uint32_t v) {
    out->push_back(static_cast<char>(v >> 24));
    out->push_back(static_cast<char>(v >> 16));
    out->push_back(static_cast<char>(v >> 8));
    out->push_back(static_cast<char>(v));
}

void Chunk(std::string* out, const char* kind, const std::string& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(kind, 4) + data;
    out->append(body);
    Put32(out, Crc32(body));
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string Zlib(const std::string& data) {
    std::string out("\x78\x01", 2);
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, data.size() - pos);
        const bool last = pos + n == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(data, pos, n);
        pos += n;
    } while (pos < data.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(&out, (b << 16) | a);
    return out;
}

}  // namespace

std::string MakePng(int width, int height, int bitDepth, int colourType, const std::string& rows,
                    const std::string& palette, const std::string& transparency) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Put32(&header, static_cast<uint32_t>(width));
    Put32(&header, static_cast<uint32_t>(height));
    header.push_back(static_cast<char>(bitDepth));
    header.push_back(static_cast<char>(colourType));
    header.append(3, '\0');
    Chunk(&png, "IHDR", header);
    if (!palette.empty()) Chunk(&png, "PLTE", palette);
    if (!transparency.empty()) Chunk(&png, "tRNS", transparency);
    const size_t rowBytes = height > 0 ? rows.size() / static_cast<size_t>(height) : 0;
    std::string filtered;
    for (int y = 0; y < height; ++y) {
        filtered.push_back('\0');
        filtered.append(rows, static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    Chunk(&png, "IDAT", Zlib(filtered));
    Chunk(&png, "IEND", std::string());
    return png;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}
