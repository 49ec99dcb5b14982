#pragma once
// Small HUD icons painted from shapes: polygons, discs, rings and thick
// strokes in pixel units, each with its colour, smoothed by 4 x 4
// supersampling, lit from above, then given a dark rim so they read over
// sky and grass alike. The background stays fully transparent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/common/canvas.h"

namespace icons {

struct Point {
    double x, y;
};

class IconPainter {
public:
    IconPainter(int width, int height)
        : m_w(width), m_h(height), m_cover(size_t(width) * height, 0.0), m_colour(size_t(width) * height, Rgba{0, 0, 0, 0}) {}

    // A convex or concave polygon (even-odd rule), corners in order.
    void Polygon(const std::vector<Point>& corners, Rgba colour) {
        Paint(colour, [&](double x, double y) { return Inside(corners, x, y); });
    }
    void Rect(double x0, double y0, double x1, double y1, Rgba colour) {
        Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
    }
    void Disc(double cx, double cy, double r, Rgba colour) {
        Paint(colour, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    void Ellipse(double cx, double cy, double rx, double ry, Rgba colour) {
        Paint(colour, [&](double x, double y) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0;
        });
    }
    void Ring(double cx, double cy, double r, double width, Rgba colour) {
        Paint(colour, [&](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) <= width * 0.5; });
    }
    // A segment with round ends.
    void Stroke(Point a, Point b, double width, Rgba colour) {
        Paint(colour, [&](double x, double y) {
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
            return std::hypot(x - a.x - t * dx, y - a.y - t * dy) <= width * 0.5;
        });
    }

    // The picture: shapes lit brighter at the top of each column of paint,
    // a one-pixel dark rim around everything, a soft drop shadow below.
    Canvas Done() const {
        Canvas c(m_w, m_h);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const double cover = m_cover[Index(x, y)];
                // The rim: paint nearby but not here.
                double near = 0.0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) near = std::max(near, CoverAt(x + dx, y + dy));
                const double shadow = CoverAt(x - 1, y - 2) * 0.45;
                const double rim = std::max(0.0, near - cover);
                Rgba out{0, 0, 0, 0};
                if (cover > 0.0) {
                    Rgba base = m_colour[Index(x, y)];
                    // Light from above: the upper edge of a shape is brighter.
                    const double above = CoverAt(x, y - 1);
                    const double lift = above < 0.5 ? 1.25 : (CoverAt(x, y + 1) < 0.5 ? 0.8 : 1.0);
                    base = {int(base.r * lift), int(base.g * lift), int(base.b * lift), base.a};
                    out = Blend(Rgba{22, 24, 22, 255}, base, cover);
                    out.a = int(255 * std::max(cover, rim));
                } else if (rim > 0.0) {
                    out = Rgba{22, 24, 22, int(255 * rim * 0.9)};
                } else if (shadow > 0.0) {
                    out = Rgba{10, 12, 10, int(255 * shadow * 0.5)};
                }
                c.Put(x, y, out);
            }
        return c;
    }

private:
    template <class Test>
    void Paint(Rgba colour, Test inside) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
                if (hits == 0) continue;
                const double a = hits / 16.0;
                const size_t i = Index(x, y);
                const double old = m_cover[i];
                m_colour[i] = old > 0.0 ? Blend(m_colour[i], colour, a) : colour;
                m_cover[i] = std::min(1.0, old + a * (1.0 - old));
            }
    }
    static bool Inside(const std::vector<Point>& p, double x, double y) {
        bool in = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
        return in;
    }
    static Rgba Blend(Rgba under, Rgba over, double a) {
        return {int(under.r + (over.r - under.r) * a), int(under.g + (over.g - under.g) * a),
                int(under.b + (over.b - under.b) * a), 255};
    }
    size_t Index(int x, int y) const { return size_t(y) * m_w + x; }
    double CoverAt(int x, int y) const {
        return x < 0 || y < 0 || x >= m_w || y >= m_h ? 0.0 : m_cover[Index(x, y)];
    }

    int m_w, m_h;
    std::vector<double> m_cover;
    std::vector<Rgba> m_colour;
};

}  // namespace icons
