// Font files and glyph rendering through GDI: the process's font table,
// CreateFontA and TextOutA into a top-down 32-bit DIB section.
#include "platform/fonts.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/files.h"

// Adds font files to the GDI font table and renders single characters into a square coverage
// bitmap. A font file has to be added before a canvas can be created with its face name. Create
// builds the device context, font and bitmap, DrawChar renders one character and copies its
// coverage, and Pixels exposes that copy until the next DrawChar overwrites it.
bool PlatformAddFontFile(const std::string& gamePath) {
    return AddFontResourceA(HostPath(gamePath).c_str()) != 0;
}

bool PlatformRemoveFontFile(const std::string& gamePath) {
    return RemoveFontResourceA(HostPath(gamePath).c_str()) != 0;
}

// Owns the GDI objects of one canvas. Create may give up halfway, so null members are normal.
struct PlatformGlyphCanvas::Impl {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HGDIOBJ oldFont = nullptr;
    const uint32_t* bits = nullptr;  // the DIB's pixels, B G R A bytes
    int cell = 0;
    std::vector<uint8_t> pixels;

    // GDI will not delete an object that is still selected into a context, so the original font
    // and bitmap are put back first.
    ~Impl() {
        if (dc) {
            if (oldFont) SelectObject(dc, oldFont);
            if (oldBitmap) SelectObject(dc, oldBitmap);
        }
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        if (font) DeleteObject(font);
    }
};

PlatformGlyphCanvas::PlatformGlyphCanvas(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PlatformGlyphCanvas::~PlatformGlyphCanvas() = default;

std::unique_ptr<PlatformGlyphCanvas> PlatformGlyphCanvas::Create(const std::string& face,
                                                                 int fontHeight, int cell) {
    // LF_FACESIZE is 32 with the closing zero, so a face name has at most 31 characters.
    if (fontHeight <= 0 || cell <= 0 || cell > 1024 || face.size() >= LF_FACESIZE) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->font = CreateFontA(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0,
                             face.c_str());
    if (!impl->font) return nullptr;

    // A memory context compatible with the screen's.
    HDC screen = GetDC(nullptr);
    impl->dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!impl->dc) return nullptr;

    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = cell;
    info.bmiHeader.biHeight = -cell;  // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row is exactly cell * 4 bytes with no padding, so DrawChar can treat the bitmap
    // as one run of cell * cell pixels.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    impl->bitmap = CreateDIBSection(impl->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!impl->bitmap || !bits) return nullptr;
    impl->bits = static_cast<const uint32_t*>(bits);

    impl->oldBitmap = SelectObject(impl->dc, impl->bitmap);
    impl->oldFont = SelectObject(impl->dc, impl->font);
    SetBkMode(impl->dc, OPAQUE);
    SetBkColor(impl->dc, RGB(0, 0, 0));
    SetTextColor(impl->dc, RGB(255, 255, 255));
    impl->cell = cell;
    impl->pixels.assign(static_cast<size_t>(cell) * cell, 0);
    return std::unique_ptr<PlatformGlyphCanvas>(new PlatformGlyphCanvas(std::move(impl)));
}

void PlatformGlyphCanvas::DrawChar(unsigned char code, int x, int y) {
    Impl& s = *m_impl;
    const size_t count = static_cast<size_t>(s.cell) * s.cell;
    // GDI may batch its drawing. Flushing here keeps earlier calls from landing after the memset,
    // and the second flush finishes the text before its pixels are read.
    GdiFlush();
    std::memset(const_cast<uint32_t*>(s.bits), 0, count * sizeof(uint32_t));
    // Control codes 0 to 31 are drawn as a space.
    const char text = static_cast<char>(code > 32 ? code : ' ');
    TextOutA(s.dc, x, y, &text, 1);
    GdiFlush();
    // White text: the blue byte is the coverage.
    for (size_t i = 0; i < count; ++i) s.pixels[i] = static_cast<uint8_t>(s.bits[i] & 0xFF);
}

// Holds cell * cell bytes, top row first, 0 for empty and 255 for full coverage. The pointer lasts
// as long as the canvas.
const uint8_t* PlatformGlyphCanvas::Pixels() const { return m_impl->pixels.data(); }
int PlatformGlyphCanvas::Cell() const { return m_impl->cell; }
