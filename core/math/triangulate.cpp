/*
 * Walks from point to point by the smallest change of direction until an index repeats, then cuts
 * the closed loop into triangles. Vector3AngleBetween ranks the candidates. Triangles are appended
 * only once the loop has closed, so a failed walk leaves out untouched.
 */
#include "core/math/triangulate.h"

#include <algorithm>

#include "core/math/math_internal.h"
#include "core/math/vector.h"

bool TriangulateOutline(const std::vector<Vector3>& points, std::vector<Triangle>* out) {
    const size_t count = points.size();
    if (count < 2) return false;
    std::vector<size_t> chain{0};
    size_t previous = 0;
    size_t current = 1;
    for (;;) {
        const auto found = std::find(chain.begin(), chain.end(), current);
        if (found != chain.end()) {
            // Closed: the polygon is the chain from the first visit of current.
            std::vector<Vector3> polygon;
            // With chain 0, 1, 2, 3 and current back at 1, the polygon is 1, 2, 3 and point 0 is
            // dropped.
            for (auto it = found; it != chain.end(); ++it) polygon.push_back(points[*it]);
            const size_t n = polygon.size();
            const size_t before = out->size();
            size_t k = 0;
            // Each pass emits the corner after k and removes it, then k moves on. Four points give
            // (0, 2, 1), then (2, 0, 3).
            while (polygon.size() > 2) {
                const size_t m = polygon.size();
                out->push_back(Triangle(polygon[k], polygon[(k + 2) % m], polygon[(k + 1) % m]));
                polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>((k + 1) % m));
                k = (k + 1) % (m - 1);
            }
            return n >= 2 && out->size() - before == n - 2;
        }
        chain.push_back(current);
        const Vector3 heading = Sub3(points[current], points[previous]);
        float bestAngle = 3.1416028f;  // just above pi
        size_t best = count;
        for (size_t i = 0; i < count; ++i) {
            if (i == previous || i == current) continue;
            const float angle = Vector3AngleBetween(Sub3(points[i], points[current]), heading);
            // Of equal angles the lowest index wins, and a NaN angle is never chosen.
            if (angle < bestAngle) {
                bestAngle = angle;
                best = i;
            }
        }
        if (best == count || bestAngle > 3.1415927f) return false;
        previous = current;
        current = best;
    }
}
