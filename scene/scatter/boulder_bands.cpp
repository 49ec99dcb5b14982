/*
 * Tests a ground material value against bands for each model, some of them open only on a lucky
 * draw, to decide whether a boulder may stand there.
 */
#include "scene/scatter/boulder_bands.h"

namespace {

bool Within(float m, float low, float high) { return m >= low && m <= high; }

}  // namespace

bool IsBoulderMaterial(int k, float m, const std::function<int()>& draw) {
    // The || chains draw only while no earlier test held.
    switch (k) {
    case 0:
        // The draw comes before the band test, so m = 0.7 uses up two numbers and then holds
        // without a third.
        return (draw() % 2 == 0 && Within(m, 0.125f, 0.25f)) || (draw() % 3 == 0 && Within(m, 0.0f, 0.125f)) ||
               Within(m, 0.625f, 0.875f) || (draw() % 2 == 0 && Within(m, 0.5f, 0.625f));
    case 1:
        return (draw() % 2 == 0 && Within(m, 0.125f, 0.25f)) || (draw() % 2 == 0 && Within(m, 0.0f, 0.125f)) ||
               Within(m, 0.5f, 0.875f) || (draw() % 3 == 0 && Within(m, 0.875f, 1.0f));
    case 2:
        return draw() % 3 == 0 || (draw() % 2 == 0 && Within(m, 0.0f, 0.25f)) || Within(m, 0.5f, 0.875f);
    default:
        return false;
    }
}
