#pragma once
// What weapons and grenades share: their model with its collision body,
// its hidden flags and the inertia of its collision geometry.
#include <string>

#include "core/math/types.h"

class CollisionBody;
class Model;
struct RigidBody;

// The model (normal maps, welded) and the collision body named after the
// model's file; false when the model does not load (no collision then).
bool LoadItemModel(Model* model, CollisionBody* collision, const std::string& path);
// Every node of the tree; nothing without a model.
void SetModelHidden(Model* model, bool hidden);
// From the vertices of the root collision geometry about its centre;
// nothing without one.
void ComputeItemInertia(RigidBody* body, const CollisionBody& collision);
// The root's world matrix, identity without a root.
const Matrix4* GetModelRootTransform(const Model& model);
// The root's transform, when there is a root.
void SetModelRootTransform(const Model& model, const Matrix4* m);
// Keeps the root's rotation, moves it to position.
void PlaceModelRoot(const Model& model, const Vector3& position);
