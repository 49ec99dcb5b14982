// Stand-in until the world subsystem lands: only checks that the list can be
// opened; no animation is registered.
#include "world/animation_registry.h"

#include <cstdio>

#include "platform/files.h"

bool AnimationRegistry::LoadList() {
    FILE* file = OpenGameFile("data\\animations\\list.txt", "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}
