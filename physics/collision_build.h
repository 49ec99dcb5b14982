#pragma once
// Building collision models from mesh shapes: welding the triangles, the
// axis-aligned root box, and the oriented-box tree grown by splitting
// boxes at planes that balance the halves and cut few triangles.
#include <cstdint>
#include <vector>

#include "core/math/primitives.h"

struct BoxNode;

// Nodes with fewer triangles stay leaves.
constexpr int kMinTrianglesToSplit = 20;

// Appends the triangles to mesh: each corner takes the index of the first
// vertex so far within 0.00001 in every coordinate, or becomes a new one
// (the first triangle's corners always do); one normal per triangle.
void WeldTriangles(const std::vector<Triangle>& triangles, CollisionMesh* mesh);

// The triangles of a 16-bit index list with no repeated index in a triple,
// in order, with their unit face normals.
std::vector<Triangle> TrianglesWithoutRepeatedIndices(const std::vector<Vector3>& positions,
                                                      const std::vector<uint16_t>& indices);

// A root node with the axis-aligned box around mesh's vertices and every
// triangle; null without a pool or a triangle.
BoxNode* MakeRootBoxNode(const CollisionMesh& mesh);

// Grows the tree below a node that already holds its triangles.
void BuildBoxTree(const CollisionMesh& mesh, BoxNode* node);
// Fills the low and high halves of node along its axis (0 x, 1 y, 2 z)
// when a candidate plane splits it well enough; false otherwise (the
// halves are then untouched).
bool SplitBoxNode(const CollisionMesh& mesh, const BoxNode* node, int axis, BoxNode* low, BoxNode* high);
