/*
 * Measures rectangles of a read-back RGBA image so that a test can assert on a picture without
 * matching it exactly. Area checks clip their rectangle to the image first, then pass pixels
 * fetched through At to a caller-supplied predicate and reduce the answers to a count, a share, a
 * box or a number of runs. The crosshair finder builds on those reductions: it locates the shape
 * by its bounding box, then probes small patches around the centre. Nothing here changes a frame,
 * so checks can run in any order.
 */
#include "visual/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

Rgb Frame::At(int x, int y) const {
    // Out-of-range reads return a colour no 8-bit pixel can have, so a Near comparison with a real
    // colour fails at ordinary tolerances.
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgb{-1000, -1000, -1000};
    // Widening to size_t before multiplying keeps the offset out of int arithmetic. With width 4,
    // pixel (2,1) starts at byte (1 * 4 + 2) * 4 = 24.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return Rgb{p[0], p[1], p[2]};
}

Rect Frame::Clip(const Rect& r) const {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.Right(), width), y1 = std::min(r.Bottom(), height);
    // An area wholly outside gives a negative extent, which becomes 0 so that loops over it do
    // nothing. At the left edge, x = -5 with w = 20 becomes x = 0 with w = 15.
    return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Frame::SavePpm(const std::string& path) const {
    // The loops below index rgba directly, without At's range check, so the buffer size must match
    // the dimensions first.
    if (!Valid()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // PPM holds three bytes a pixel, so alpha is dropped while packing.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = rgba[(size_t(y) * width + x) * 4 + c];
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

std::string ToString(const Rgb& c) {
    std::ostringstream s;
    s << "(" << c.r << "," << c.g << "," << c.b << ")";
    return s.str();
}

std::string ToString(const Rect& r) {
    std::ostringstream s;
    s << "[" << r.x << "," << r.y << " " << r.w << "x" << r.h << "]";
    return s.str();
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

PixelTest NearTo(const Rgb& colour, int tolerance) {
    // The colour is captured by copy because the returned test can outlive the argument, which may
    // be a temporary.
    return [colour, tolerance](const Rgb& p) { return Near(p, colour, tolerance); };
}

PixelTest Differs(const Rgb& colour, int tolerance) {
    return [colour, tolerance](const Rgb& p) { return !Near(p, colour, tolerance); };
}

// The weights add up to 1000, so a grey keeps its own value, while pure green gives 255 * 587 /
// 1000 = 149.
int Luma(const Rgb& c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

int Count(const Frame& f, const Rect& area, const PixelTest& test) {
    const Rect a = f.Clip(area);
    int n = 0;
    for (int y = a.y; y < a.Bottom(); ++y)
        for (int x = a.x; x < a.Right(); ++x) n += test(f.At(x, y)) ? 1 : 0;
    return n;
}

double Share(const Frame& f, const Rect& area, const PixelTest& test) {
    const Rect a = f.Clip(area);
    if (a.Empty()) return 0.0;
    // The divisor is the clipped area, so parts of the rectangle off the image don't dilute the
    // share.
    return double(Count(f, a, test)) / (double(a.w) * a.h);
}

int CountDiffering(const Frame& a, const Frame& b, const Rect& area, int tolerance) {
    // Clipping to one frame and then the other leaves their overlap; pixels present in only one
    // frame are not counted as differing.
    const Rect r = b.Clip(a.Clip(area));
    int n = 0;
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x) n += Near(a.At(x, y), b.At(x, y), tolerance) ? 0 : 1;
    return n;
}

Rect Bounds(const Frame& f, const Rect& area, const PixelTest& test) {
    const Rect a = f.Clip(area);
    // The box starts inside out so the first hit sets all four edges. Clipped x is never negative,
    // so x1 still at -1 means nothing passed.
    int x0 = a.Right(), y0 = a.Bottom(), x1 = -1, y1 = -1;
    for (int y = a.y; y < a.Bottom(); ++y)
        for (int x = a.x; x < a.Right(); ++x)
            if (test(f.At(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect{};
    // Both edges are inclusive, hence the + 1: hits in columns 10 to 12 give a width of 3.
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

int CountOutside(const Frame& f, const Rect& area, const Rect& allowed, const PixelTest& test) {
    const Rect a = f.Clip(area);
    int n = 0;
    for (int y = a.y; y < a.Bottom(); ++y)
        for (int x = a.x; x < a.Right(); ++x)
            if (!allowed.Contains(x, y) && test(f.At(x, y))) ++n;
    return n;
}

int RunsAlongRow(const Frame& f, int y, int x0, int x1, const PixelTest& test) {
    int runs = 0;
    bool inside = false;
    for (int x = std::max(x0, 0); x < std::min(x1, f.width); ++x) {
        const bool hit = test(f.At(x, y));
        // Only the step from miss to hit counts, so the pattern 0110100 is two runs.
        if (hit && !inside) ++runs;
        inside = hit;
    }
    return runs;
}

int RowBands(const Frame& f, const Rect& area, const PixelTest& test) {
    const Rect a = f.Clip(area);
    int bands = 0;
    bool inside = false;
    for (int y = a.y; y < a.Bottom(); ++y) {
        // One passing pixel marks the whole row, so shapes side by side on the same rows merge
        // into one band.
        const bool hit = Count(f, Rect{a.x, y, a.w, 1}, test) > 0;
        if (hit && !inside) ++bands;
        inside = hit;
    }
    return bands;
}

Rgb Mean(const Frame& f, const Rect& area) {
    const Rect a = f.Clip(area);
    // Returning black here also avoids dividing by zero below.
    if (a.Empty()) return Rgb{};
    long r = 0, g = 0, b = 0;
    for (int y = a.y; y < a.Bottom(); ++y)
        for (int x = a.x; x < a.Right(); ++x) {
            const Rgb p = f.At(x, y);
            r += p.r;
            g += p.g;
            b += p.b;
        }
    const long n = long(a.w) * a.h;
    return Rgb{int(r / n), int(g / n), int(b / n)};
}

// Stages run from coarse to fine and stop at the first failure. cx and cy are written only on
// success, why only on failure.
bool FindCrosshair(const Frame& f, const Rect& area, const Rgb& background, int* cx, int* cy, std::string* why) {
    // The background test keeps a light backdrop from counting as part of the shape.
    const PixelTest bright = [background](const Rgb& p) { return Luma(p) > 170 && !Near(p, background, 60); };
    const Rect box = Bounds(f, area, bright);
    std::ostringstream s;
    if (box.Empty()) {
        *why = "no bright pixel in " + ToString(area);
        return false;
    }
    // The span may stray from 32 by 6 below or 4 above, which leaves room for filtered edges.
    if (box.w < 26 || box.w > 36 || box.h < 26 || box.h > 36) {
        s << "the bright pixels span " << ToString(box) << ", not a 32 x 32 crosshair";
        *why = s.str();
        return false;
    }
    // Lit rather than bright pixels: where pixel centres fall between texels
    // (Direct3D 9 with the projection as given) the thin ring is filtered
    // down to half brightness.
    const PixelTest lit = [](const Rgb& p) { return Luma(p) > 100; };
    const int n = Count(f, box, lit);
    if (n < 60 || n > 320) {
        s << n << " lit pixels in " << ToString(box) << " (a crosshair has about 100-200)";
        *why = s.str();
        return false;
    }
    // A 32-wide box starting at x = 100 puts the centre at 116; the probes below are offsets from
    // this point.
    const int x = box.x + box.w / 2, y = box.y + box.h / 2;
    // A 3 x 3 patch absorbs a pixel of rounding in the centre. Count clips it, so probing past the
    // image edge is harmless.
    auto anyBright = [&](int px, int py) { return Count(f, Rect{px - 1, py - 1, 3, 3}, bright) > 0; };
    // The four arms.
    const int arms[4][2] = {{-8, 0}, {8, 0}, {0, -8}, {0, 8}};
    for (const auto& a : arms)
        if (!anyBright(x + a[0], y + a[1])) {
            s << "no arm at offset (" << a[0] << "," << a[1] << ") from " << x << "," << y;
            *why = s.str();
            return false;
        }
    // Hollow between the arms inside the ring, empty corners outside it.
    const int holes[8][2] = {{-4, -4}, {4, -4}, {-4, 4}, {4, 4}, {-13, -13}, {13, -13}, {-13, 13}, {13, 13}};
    // Even one bright pixel in a patch fails here, which rejects a filled square or disc that has
    // passed the size and arm checks.
    for (const auto& h : holes)
        if (anyBright(x + h[0], y + h[1])) {
            s << "filled at offset (" << h[0] << "," << h[1] << ") from " << x << "," << y
              << ": not the crosshair's shape";
            *why = s.str();
            return false;
        }
    // The ring crosses the diagonals about 8 pixels out.
    const int ring[4][2] = {{-8, -8}, {8, -8}, {-8, 8}, {8, 8}};
    // The patch is wider than for the arms, covering 6 to 10 pixels out on each axis, and uses the
    // lower threshold because the ring may be dimmed.
    for (const auto& r : ring)
        if (Count(f, Rect{x + r[0] - 2, y + r[1] - 2, 5, 5}, lit) == 0) {
            s << "no ring at offset (" << r[0] << "," << r[1] << ") from " << x << "," << y;
            *why = s.str();
            return false;
        }
    *cx = x;
    *cy = y;
    return true;
}
