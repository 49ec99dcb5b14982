/*
 * Sets the plain object's transform to identity and releases its collision body on destruction.
 */
#include "world/model_object.h"

#include "core/math/matrix.h"

namespace {
const Vector3 kOrigin{0.0f, 0.0f, 0.0f};
}  // namespace

ModelObject::ModelObject() { Matrix4Identity(&transform); }

ModelObject::~ModelObject() { collision.Release(); }

const Vector3* ModelObject::GetPosition() const { return &kOrigin; }
