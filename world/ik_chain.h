#pragma once
// Inverse kinematics for a chain of model nodes: turns the chain so that a
// point fixed to its last bone reaches a target in world space, by cyclic
// coordinate descent with joint types and angle limits, then moves the real
// nodes only part of the way (at most 12 radians a second) so that calling
// it every frame turns the bones smoothly.
#include <cstdint>
#include <vector>

#include "core/math/types.h"

class ModelNode;

struct IkLink {
    // 0, 1 or 2: a hinge about the link's local x, y or z axis; 3: a ball joint.
    int32_t jointType = 3;
    // Per local axis k: the largest angle, in radians, between the link's
    // axis -e_k and its parent's, both in world space.
    float limits[3] = {3.1415927f, 3.1415927f, 3.1415927f};
    // Per axis: 0 bends either way; s != 0 bends about axis k only toward
    // the side of -s e_z (k = x or y) or -s e_x (k = z).
    int32_t limitSigns[3] = {0, 0, 0};
    ModelNode* node = nullptr;
};

// chain runs from the root side to the tip; link i+1's node is a child of
// link i's. parentWorld is the first link's parent's world matrix (null:
// the node's own parent, or none); order lists the link indices in visiting
// order (null: 0 to n-1); tipOffset is the tip in the last link's frame.
void SolveIkChain(float dt, const std::vector<IkLink>& chain, const Matrix4* parentWorld, const Vector3* target,
                  const std::vector<int>* order, Vector3 tipOffset);
