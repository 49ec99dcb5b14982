#pragma once
// A read-back image and the region checks the visual tests make on it.
// The checks are deliberately coarse: a colour within a tolerance, a share
// of a region, the box that holds every pixel of a kind, so that filtering,
// rasterisation rules and font hinting of different back ends all pass
// while a missing, misplaced, flipped or wrongly coloured drawing fails.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    int Right() const { return x + w; }   // one past the last column
    int Bottom() const { return y + h; }  // one past the last row
    Rect Inset(int n) const { return Rect{x + n, y + n, w - 2 * n, h - 2 * n}; }
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

using PixelTest = std::function<bool(const Rgb&)>;

// Rows from the top, 8-bit RGBA.
class Frame {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Rgb At(int x, int y) const;
    bool Valid() const { return width > 0 && height > 0 && rgba.size() == size_t(width) * height * 4; }
    // Clipped to the image.
    Rect Clip(const Rect& r) const;
    // Binary PPM, for looking at a failure.
    bool SavePpm(const std::string& path) const;
};

std::string ToString(const Rgb& c);
std::string ToString(const Rect& r);

// Every channel within tolerance.
bool Near(const Rgb& a, const Rgb& b, int tolerance);
PixelTest NearTo(const Rgb& colour, int tolerance);
// Differs from colour by more than tolerance in some channel.
PixelTest Differs(const Rgb& colour, int tolerance);
int Luma(const Rgb& c);

int Count(const Frame& f, const Rect& area, const PixelTest& test);
// Share of the area's pixels that pass (0 for an empty area).
double Share(const Frame& f, const Rect& area, const PixelTest& test);
// The smallest box holding every passing pixel of the area; empty when none.
Rect Bounds(const Frame& f, const Rect& area, const PixelTest& test);
// Passing pixels of the area that lie outside `allowed`.
int CountOutside(const Frame& f, const Rect& area, const Rect& allowed, const PixelTest& test);
// Separate runs of passing pixels along one row (x0 <= x < x1).
int RunsAlongRow(const Frame& f, int y, int x0, int x1, const PixelTest& test);
// Rows of the area holding at least one passing pixel, grouped into bands
// of consecutive rows; returns the number of bands.
int RowBands(const Frame& f, const Rect& area, const PixelTest& test);
// Pixels of the area (clipped to both frames) whose colours in the two
// frames differ by more than tolerance in some channel.
int CountDiffering(const Frame& a, const Frame& b, const Rect& area, int tolerance);
// Mean colour of the area.
Rgb Mean(const Frame& f, const Rect& area);

// The cursor crosshair (a 32 x 32 ring with four arms and a centre dot)
// inside the area: true with its centre when exactly that shape is there.
// why explains a failure.
bool FindCrosshair(const Frame& f, const Rect& area, const Rgb& background, int* cx, int* cy,
                   std::string* why);
