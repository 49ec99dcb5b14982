// libFuzzer target: body sphere caches (.sph). A text either parses into a
// finite sphere whose written text reads back the same, or fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_collision_support.h"
#include "physics/collision_cache_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    float id = 0, radius = -1;
    Vector3 centre{};
    if (!ParseSphFile(text, &id, &radius, &centre)) return 0;
    if (!(radius >= 0) || !std::isfinite(radius) || !std::isfinite(id) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y) || !std::isfinite(centre.z))
        FuzzCollisionFail("a sphere that is not finite");
    const std::string again = FormatSphFile(id, radius, centre);
    float id2 = 0, radius2 = 0;
    Vector3 centre2{};
    if (!ParseSphFile(again, &id2, &radius2, &centre2) || id2 != id || radius2 != radius || centre2.x != centre.x ||
        centre2.y != centre.y || centre2.z != centre.z)
        FuzzCollisionFail("a written sphere reads back differently");
    return 0;
}
