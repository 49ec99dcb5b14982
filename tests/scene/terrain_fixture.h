#pragma once
// Terrains made in code for the tests: a height field over a square, cut
// into segments with their collision instances, grids and collision grid,
// as a load would leave them (without render buffers).
#include "scene/terrain.h"

using HeightFunction = float (*)(float x, float y);

// quads x quads over [x0, x0 + size] x [y0, y0 + size], cells x cells
// segments; every vertex gets the ground material value.
void MakeHeightFieldTerrain(Terrain& terrain, float x0, float y0, float size, int quads, int cells,
                            HeightFunction height, float material);

inline float FlatGround(float, float) { return 0.0f; }
