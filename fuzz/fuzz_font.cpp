// libFuzzer target: a font file of data\fonts, added to the font table as
// start-up adds it, then drawn as the text code draws it: a glyph canvas for
// each family the game asks for (the file's own when its name table still
// names it, else the fallback face) at the interface size, a code
// page byte of each kind (controls, space, ASCII, the 0x80-0x9F block with
// and without characters, Latin-1) drawn at places inside and outside the cell. Adding and removing
// must balance, and a canvas must be as large as asked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/fonts.h"

namespace {

const char* const kFamilies[] = {"MicroMieps", "Transmetals"};

struct CanvasSize {
    int fontHeight;
    int cell;
};
// The interface font's size; one size keeps the runs fast (a family the
// file does not name opens the large fallback face).
const CanvasSize kSizes[] = {{16, 32}};

const unsigned char kCodes[] = {0, 31, 32, 33, 'A', 'H', 'X', 'a', 'e', '9', 0x7F, 0x80, 0x81, 0x92, 0x9F, 0xA0, 0xE9, 0xFF};

void DrawAll(PlatformGlyphCanvas& canvas) {
    const int cell = canvas.Cell();
    for (const unsigned char code : kCodes) {
        const int x = (code % 3 == 0) ? -cell / 2 : (code % 3 == 1 ? 0 : cell - 2);
        canvas.DrawChar(code, x, code % 2 == 0 ? 0 : -cell);
        // Every pixel is read, so a canvas smaller than it claims is found.
        unsigned sum = 0;
        const uint8_t* pixels = canvas.Pixels();
        for (int i = 0; i < cell * cell; ++i) sum += pixels[i];
        if (code <= 32 && sum != 0) FuzzFail("a space drew pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile("font.ttf", data, size);
    const std::string path = FuzzGamePath("font.ttf");
    const bool added = PlatformAddFontFile(path);
    if (added) {
        for (const char* family : kFamilies) {
            for (const CanvasSize& s : kSizes) {
                auto canvas = PlatformGlyphCanvas::Create(family, s.fontHeight, s.cell);
                if (!canvas) continue;
                if (canvas->Cell() != s.cell) FuzzFail("canvas of another size");
                DrawAll(*canvas);
            }
        }
    }
    if (PlatformRemoveFontFile(path) != added) FuzzFail("a font removed that was not added, or kept");
    if (PlatformRemoveFontFile(path)) FuzzFail("a font removed twice");
    return 0;
}
