#pragma once
// The soldiers near a point, for the soldier pass: a grid of square cells
// over the soldiers' body-sphere centres, built once a pass (the centres
// stay put during it), so that a soldier meets only those it could touch
// instead of every soldier of the world.
#include <cstdint>
#include <unordered_map>
#include <vector>

class Soldier;

class SoldierNeighbours {
public:
    // Cells as wide as the largest body diameter (at least 1).
    void Build(const std::vector<Soldier*>& soldiers);
    // The list indices of the soldiers whose centres lie within radius of
    // (x, y) on the grid (a superset: whole cells), ascending, without
    // duplicates, into out (cleared first).
    void Gather(float x, float y, float radius, std::vector<int>* out) const;
    float LargestRadius() const { return largestRadius; }

private:
    static uint64_t Key(int32_t cx, int32_t cy) {
        return static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32 | static_cast<uint32_t>(cy);
    }
    int32_t Cell(float v) const;

    float cellSize = 1.0f;
    float largestRadius = 0.0f;
    std::unordered_map<uint64_t, std::vector<int>> cells;
};
