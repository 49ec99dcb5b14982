#pragma once
// Terrains made in code for the tests: a height field over a square, cut
// into segments with their collision instances, grids and collision grid,
// as a load would leave them (without render buffers).
#include <cmath>
#include <string>
#include <vector>

#include "scene/terrain.h"

using HeightFunction = float (*)(float x, float y);

using MaterialFunction = float (*)(float x, float y);

// quads x quads over [x0, x0 + size] x [y0, y0 + size], cells x cells
// segments; every vertex gets the ground material value. Each level gets
// meshes of its own with drawable buffers.
void MakeHeightFieldTerrain(Terrain& terrain, float x0, float y0, float size, int quads, int cells,
                            HeightFunction height, float material);

// A terrain model file (root "Root" over "Land", one PNT2 chunk) at a game
// path below the working folder: quads x quads over the square centred on
// the origin, u of each vertex from material.
// keep, when given, drops the quads whose middle it refuses.
void WriteTerrainModel(const std::string& gamePath, float size, int quads, HeightFunction height,
                       MaterialFunction material, bool (*keep)(float x, float y) = nullptr, float randomId = 0.375f);
// The same model with PNC vertices: the wrong format for a terrain.
void WriteColouredModel(const std::string& gamePath, float size, int quads);

// Every triangle a mesh draws, as corner positions (its first part).
std::vector<Triangle> MeshTriangles(const Mesh& mesh);
// The same with all seven floats of each corner.
std::vector<TerrainVertex> MeshCorners(const Mesh& mesh);

inline float FlatGround(float, float) { return 0.0f; }
inline float Hills(float x, float y) { return 6.0f * std::sin(x * 0.07f) * std::cos(y * 0.05f) + 0.04f * x; }
inline float GrassEverywhere(float, float) { return 0.375f; }
// Grass west of x = 0, rock east of it.
inline float GrassWestRockEast(float x, float) { return x < 0.0f ? 0.375f : 0.875f; }
